// Test-only fault: every object shares one buffer, so building a second object overwrites the first.
#ifndef MYSTRING_HPP
#define MYSTRING_HPP

#include <cstring>

class MyString {
    static char* shared()
    {
        static char buffer[64];
        return buffer;
    }

public:
    MyString(char const* value) { std::strcpy(shared(), value != nullptr ? value : ""); }
    MyString& operator=(MyString const&) { return *this; }
    char const* getData() { return shared(); }
};

#endif
