# Installs the headers, a CMake package that needs no architecture (tavo is headers only) and a
# pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TAVO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_DATADIR}/cmake/tavo CACHE STRING "Where tavo's CMake package is installed")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/tavo/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavo FILES_MATCHING PATTERN "*.hpp")
install(TARGETS tavo EXPORT tavoTargets)
install(EXPORT tavoTargets NAMESPACE tavo:: DESTINATION ${TAVO_INSTALL_CMAKEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tavoConfig.cmake.in ${PROJECT_BINARY_DIR}/tavoConfig.cmake
                              INSTALL_DESTINATION ${TAVO_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavoConfigVersion.cmake COMPATIBILITY SameMajorVersion
                                 ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/tavoConfig.cmake ${PROJECT_BINARY_DIR}/tavoConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/TavoBracket.cmake ${PROJECT_SOURCE_DIR}/cmake/TavoAddTest.cmake
              ${PROJECT_SOURCE_DIR}/cmake/TavoCheckReport.cmake ${PROJECT_SOURCE_DIR}/cmake/TavoDiscoverTests.cmake
              ${PROJECT_SOURCE_DIR}/cmake/TavoDiscoverTestsScript.cmake
        DESTINATION ${TAVO_INSTALL_CMAKEDIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/tavo.pc.in ${PROJECT_BINARY_DIR}/tavo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavo.pc DESTINATION ${CMAKE_INSTALL_DATADIR}/pkgconfig)
