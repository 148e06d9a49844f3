// Test-only fault: assignment swaps the two texts, so the source loses its own.
#ifndef MYSTRING_HPP
#define MYSTRING_HPP

#include <string>

class MyString {
    mutable std::string data;

public:
    MyString(char const* value) : data(value != nullptr ? value : "") {}
    MyString& operator=(MyString const& rhs)
    {
        data.swap(rhs.data);
        return *this;
    }
    char const* getData() { return data.c_str(); }
};

#endif
