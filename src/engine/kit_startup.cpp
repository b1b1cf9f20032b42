/*
 * Runs the imaging kit's start-up sequence and turns processor-class codes into text. The short
 * overload passes the kit's own functions to the long one, which first calls the automatic
 * start-up, then either queries the class, starts a given class, or does both, depending on the
 * sign of the request. Statuses are merged into one value that decides the result, while messages
 * go to the optional log. No state is kept between calls.
 */
#include "engine/kit_startup.h"

#include <ostream>

#include "kit/kit.h"

namespace {

// Filled by position: the first two members have the same function type, so swapping them would
// still compile and would use a processor class as a status.
const TKitStartupCalls kKitCalls = {kit::Init, kit::GetCpuType, kit::InitCpu};

}  // namespace

bool InitProcessing(int32_t requestedType, uint32_t* outType, std::ostream* log) {
    return InitProcessing(requestedType, outType, log, kKitCalls);
}

bool InitProcessing(int32_t requestedType, uint32_t* outType, std::ostream* log,
                    const TKitStartupCalls& calls) {
    // Runs before the query and any class start-up; a nonzero status here doesn't stop the later
    // calls, but it makes the result false.
    int32_t status = calls.init();
    int32_t type = 0;
    if (requestedType < 0) {
        type = calls.getCpuType();
        if (log) *log << "CPU type = " << CpuTypeName(static_cast<uint32_t>(type)) << ". ";
    } else if (requestedType == 0) {
        type = calls.getCpuType();
        // An answer of 3, or a negative one, is replaced by 0 and starts class 0; an answer of 4
        // is kept and makes no further start-up call.
        if (type < 4) {
            type = 0;
            // OR keeps any earlier failure, but two failures can blend into a code neither call
            // returned: -6 | -9 gives -1.
            status |= calls.initCpu(0);
        }
    } else {
        type = requestedType;
        status |= calls.initCpu(requestedType);
    }
    // Only the fallback to class 0 gets here, since a positive request keeps its own nonzero type.
    if (requestedType >= 0 && type == 0 && log) *log << "Failed to query CPU type. ";
    // Written on failure too, so a filled outType doesn't mean success.
    if (outType) *outType = static_cast<uint32_t>(type);
    if (status != 0 && log)
        *log << "Failed to correctly init internal processing for detected CPU (error code: "
             << status << ").";
    return status == 0;
}

// Returns string literals, which the caller must not free.
const char* CpuTypeName(uint32_t code) {
    switch (code) {
        case 0x00:
            return "Unknown CPU type";
        case 0x01:
            return "Intel(R) Pentium(R) processor";
        case 0x02:
            return "Pentium(R) processor with MMX(TM) technology";
        case 0x03:
            return "Pentium(R) Pro processor";
        case 0x04:
            return "Pentium(R) II processor";
        case 0x05:
            return "Pentium(R) III processor or Pentium(R) III Xeon(R) processor";
        case 0x06:
            return "Pentium(R) 4 processor or Intel(R) Xeon(R) processor";
        case 0x07:
            return "Pentium(R) 4 Processor with HT Technology";
        case 0x08:
            return "Pentium(R) 4 processor with Streaming SIMD Extensions 3";
        case 0x09:
            return "Intel(R) Centrino(TM) mobile technology";
        case 0x0A:
            return "Intel(R) Core(TM) Solo processor";
        case 0x0B:
            return "Intel(R) Core(TM) Duo processor";
        case 0x10:
            return "Intel(R) Itanium(R) processor";
        case 0x11:
            return "Intel(R) Itanium(R) 2 processor";
        case 0x20:
            return "Intel(R) 64 Instruction Set Architecture (ISA)";
        case 0x21:
            return "Intel(R) Core(TM) 2 Duo processor";
        case 0x22:
            return "Intel(R) Core(TM) 2 Quad processor";
        case 0x23:
            return "Intel(R) Core(TM) 2 processor with Intel(R) SSE4.1";
        case 0x24:
            return "Intel(R) Atom(TM) processor";
        case 0x25:
            return "Intel(R) Core(TM) i7 processor";
        case 0x26:
            return "An unspecified processor";
        case 0x40:
            return "A processor that supports the Streaming SIMD Extensions instruction set";
        case 0x41:
            return "A processor that supports the Streaming SIMD Extensions 2 instruction set";
        case 0x42:
            return "A processor that supports the Streaming SIMD Extensions 3 instruction set";
        case 0x43:
            return "A processor that supports the Supplemental Streaming SIMD Extension 3 "
                   "instruction set";
        case 0x44:
            return "A processor that supports the Streaming SIMD Extensions 4.1 instruction set";
        case 0x45:
            return "A processor that supports the Streaming SIMD Extensions 4.2 instruction set";
        case 0x46:
            return "A processor that supports the Advanced Vector Extensions instruction set";
        case 0x47:
            return "A processor that supports the AES New Instructions";
        case 0x60:
            return "A processor that supports 64 bit extensions";
        // Takes the gaps between codes, such as 0x0C, and negative query answers: -1 arrives as
        // 0xFFFFFFFF.
        default:
            return "Unhandled CPU Type";
    }
}
