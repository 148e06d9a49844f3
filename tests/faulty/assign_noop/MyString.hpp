// Test-only fault: assignment leaves the target as it was; only the last check can notice.
#ifndef MYSTRING_HPP
#define MYSTRING_HPP

#include <string>

class MyString {
    std::string data;

public:
    MyString(char const* value) : data(value != nullptr ? value : "") {}
    MyString& operator=(MyString const&) { return *this; }
    char const* getData() { return data.c_str(); }
};

#endif
