// Imaging kit start-up for the engine, and the names of the kit's processor classes.
#pragma once

#include <cstdint>
#include <iosfwd>

// The three kit calls the start-up makes. Tests pass their own to control the statuses and
// the class the query reports; the engine always uses the kit's.
struct TKitStartupCalls {
    int (*init)();             // automatic start-up
    int (*getCpuType)();       // processor-class query
    int (*initCpu)(int type);  // start-up for a class
};

// requestedType < 0: automatic start-up only; 0: also the class-0 start-up when the query
// answers below 4; > 0: also the start-up for that class. True when every start-up made
// returned 0. outType and log may be null.
bool InitProcessing(int32_t requestedType, uint32_t* outType, std::ostream* log);
bool InitProcessing(int32_t requestedType, uint32_t* outType, std::ostream* log,
                    const TKitStartupCalls& calls);

// The text for a processor-class code; never null.
const char* CpuTypeName(uint32_t code);
