// MyString: owns a heap copy of a zero-terminated string.
#ifndef MYSTRING_HPP
#define MYSTRING_HPP

#include <cstring>
#include <iostream>

class MyString {
    char* data;

    // A null text reads as the empty one, so every object holds a readable buffer.
    static char* copyOf(char const* value)
    {
        if (value == nullptr) {
            char* empty = new char[1];
            empty[0] = '\0';
            return empty;
        }
        char* copy = new char[std::strlen(value) + 1];
        std::strcpy(copy, value);
        return copy;
    }

public:
    MyString(char const* value) : data(copyOf(value)) {}

    ~MyString()
    {
        if (data != nullptr)
            delete[] data;
    }

    // Each object frees its own buffer, so a copy must never share its source's.
    MyString(MyString const& other) : data(copyOf(other.data)) {}

    // The new buffer is filled before the old one is released: when allocation fails the target
    // keeps its text and nothing is released twice.
    MyString& operator=(MyString const& rhs)
    {
        if (this == &rhs)
            return *this;
        char* fresh = copyOf(rhs.data);
        delete[] data;
        data = fresh;
        return *this;
    }

    char const* getData() { return data; }

    void printData() { std::cout << data << std::endl; }
};

#endif
