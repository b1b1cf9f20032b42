#pragma once

#include <string>

// printf-style formatting that grows its buffer until the whole text fits.
std::string FormatString(const char* format, ...);
// Writes the formatted text to the debugger output.
void DebugPrintf(const char* format, ...);
