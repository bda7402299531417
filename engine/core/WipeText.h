#pragma once

#include <string>

// Overwrites a secret's bytes (a password) before its memory is let go: the writes go through a
// volatile pointer, so the compiler cannot drop them as dead stores.
inline void WipeText(std::string& text)
{
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}
