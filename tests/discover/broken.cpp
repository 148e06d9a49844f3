// A program whose listing goes wrong: it fails (BROKEN_FAILS) or never ends (BROKEN_HANGS).
#include <chrono>
#include <iostream>
#include <thread>

int main()
{
    std::cout << "half a listing\n" << std::flush;
    std::cerr << "cannot read the test table\n";
#if defined(BROKEN_HANGS)
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
#else
    return 3;
#endif
}
