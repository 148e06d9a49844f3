// The string class's own tests, reported to the IDE's test-result view.
#include <string.h> // NOLINT(modernize-deprecated-headers): the checks call strcmp unqualified

#include <MyString.hpp>
#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_runner.hpp>

void thisIsATest()
{
    MyString s("test");
    TAVO_CHECK(strcmp("test", s.getData()) == 0);
}

void twoInstancesTest()
{
    MyString a("one");
    MyString b("two");
    TAVO_CHECK(strcmp("one", a.getData()) == 0);
    TAVO_CHECK(strcmp("two", b.getData()) == 0);
}

void AssignmentTest()
{
    MyString a("one");
    MyString b("two");
    TAVO_CHECK(strcmp("one", a.getData()) == 0);
    TAVO_CHECK(strcmp("two", b.getData()) == 0);
    b = a;
    TAVO_CHECK(strcmp("one", a.getData()) == 0);
    TAVO_CHECK(strcmp("one", b.getData()) == 0);
}

void runSuite()
{
    tavo::suite s;
    s.push_back(TAVO(thisIsATest));
    s.push_back(TAVO(twoInstancesTest));
    s.push_back(TAVO(AssignmentTest));
    tavo::ide_listener lis;
    tavo::makeRunner(lis)(s, "The Suite");
}

// The outcome travels in the report, which the IDE reads; the status says only that the run ended.
int main()
{
    runSuite();
    return 0;
}
