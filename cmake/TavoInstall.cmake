# Installs the headers, the prebuilt main, a CMake package with both (tavo::tavo, tavo::main) and
# pkg-config files for each (tavo, tavo-main).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TAVO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_DATADIR}/cmake/tavo CACHE STRING "Where tavo's CMake package is installed")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/tavo/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavo FILES_MATCHING PATTERN "*.hpp")
# The prebuilt main goes with the headers when tavo is built on its own, which builds it.
if(PROJECT_IS_TOP_LEVEL)
  install(TARGETS tavo tavo_main EXPORT tavoTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
else()
  install(TARGETS tavo EXPORT tavoTargets)
endif()
install(EXPORT tavoTargets NAMESPACE tavo:: DESTINATION ${TAVO_INSTALL_CMAKEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tavoConfig.cmake.in ${PROJECT_BINARY_DIR}/tavoConfig.cmake
                              INSTALL_DESTINATION ${TAVO_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavoConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tavoConfig.cmake ${PROJECT_BINARY_DIR}/tavoConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/TavoBracket.cmake ${PROJECT_SOURCE_DIR}/cmake/TavoAddTest.cmake
              ${PROJECT_SOURCE_DIR}/cmake/TavoCheckReport.cmake ${PROJECT_SOURCE_DIR}/cmake/TavoDiscoverTests.cmake
              ${PROJECT_SOURCE_DIR}/cmake/TavoDiscoverTestsScript.cmake
        DESTINATION ${TAVO_INSTALL_CMAKEDIR})

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/tavo.pc.in ${PROJECT_BINARY_DIR}/tavo.pc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/tavo-main.pc.in ${PROJECT_BINARY_DIR}/tavo-main.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavo.pc ${PROJECT_BINARY_DIR}/tavo-main.pc
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pkgconfig)
