// Test-only fault: a fixed four-byte buffer keeps at most three characters, so "test" reads "tes".
#ifndef MYSTRING_HPP
#define MYSTRING_HPP

class MyString {
    char data[4] = {};

public:
    MyString(char const* value)
    {
        for (int i = 0; i < 3 && value != nullptr && value[i] != '\0'; ++i)
            data[i] = value[i];
    }
    char const* getData() { return data; }
};

#endif
