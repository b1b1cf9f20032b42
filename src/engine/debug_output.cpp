// Formatted text for the debugger output.
#include "engine/debug_output.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "engine/owned_array.h"

namespace {

// Formats into buf, doubling it from 256 bytes until the text and its zero fit.
// A formatter error (negative result) ends the loop with what it wrote so far.
void FormatInto(TOwnedArray<char>& buf, const char* format, va_list args) {
    size_t size = 256;
    for (;;) {
        delete[] buf.data;
        buf.data = nullptr;
        buf.data = new char[size];
        buf.count = size;
        buf.data[0] = '\0';
        va_list copy;
        va_copy(copy, args);
        const int n = std::vsnprintf(buf.data, size, format, copy);
        va_end(copy);
        if (n < 0 || static_cast<size_t>(n) < size) return;
        size *= 2;
    }
}

}  // namespace

namespace {

std::string FormatV(const char* format, va_list args) {
    TOwnedArray<char> buf;
    FormatInto(buf, format, args);
    return std::string(buf.data);
}

// Ends the argument list whichever way formatting ends, a failed allocation included.
struct TVaListGuard {
    va_list& args;
    ~TVaListGuard() { va_end(args); }
};

}  // namespace

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    TVaListGuard end{args};
    return FormatV(format, args);
}

void DebugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    TVaListGuard end{args};
    OutputDebugStringA(FormatV(format, args).c_str());
}
