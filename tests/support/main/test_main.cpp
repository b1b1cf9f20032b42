// The main of every Windows test program. A crash (in any thread) reports its exception on
// stderr and ends the program at once with the exception code as exit code: left alone, an
// unhandled exception under Wine starts the crash debugger, which waits for someone to answer
// it until ctest's time-out.
#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

LONG WINAPI ReportAndExit(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* rec = info->ExceptionRecord;
    // A fixed buffer and WriteFile: the heap or the C runtime may be what failed.
    char text[192];
    int n = std::snprintf(
        text, sizeof text, "unhandled exception 0x%08lX at 0x%016llX",
        static_cast<unsigned long>(rec->ExceptionCode),
        static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(rec->ExceptionAddress)));
    if (rec->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && rec->NumberParameters >= 2 && n > 0) {
        const ULONG_PTR kind = rec->ExceptionInformation[0];
        n += std::snprintf(text + n, sizeof text - n, " (%s of 0x%016llX)",
                           kind == 0   ? "read"
                           : kind == 1 ? "write"
                                       : "execution",
                           static_cast<unsigned long long>(rec->ExceptionInformation[1]));
    }
    if (n > 0 && n < static_cast<int>(sizeof text) - 1) {
        text[n++] = '\n';
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(n), &written, nullptr);
    }
    // No DLL detach and no static destructors: the process state is not to be trusted.
    TerminateProcess(GetCurrentProcess(), rec->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
    // No message boxes for failed drive access or faults: nobody is there to close them.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(ReportAndExit);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
