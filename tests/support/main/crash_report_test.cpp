// A test program that crashes must end within seconds, say what happened on stderr and exit
// with the exception code, in whichever thread the crash happens.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

namespace {

struct TRunResult {
    bool ended = false;
    DWORD exitCode = 0;
    std::string stderrText;
};

// The crashing program lies beside this one.
std::wstring CrasherPath() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1) + L"crash_on_purpose.exe";
}

// Runs the crashing program with one of its tests; kills it if it outlives timeoutMs.
TRunResult RunCrasher(const wchar_t* test, DWORD timeoutMs) {
    TRunResult result;
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // Room for all the child writes, so it never blocks on a full pipe before it ends.
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 1 << 16)) return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi = {};
    std::wstring cmd = L"\"" + CrasherPath() + L"\" --gtest_filter=" + test;
    const BOOL started =
        CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(writeEnd);  // the pipe ends when the child's copy closes
    if (started) {
        result.ended = WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0;
        if (!result.ended) TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
        GetExitCodeProcess(pi.hProcess, &result.exitCode);
        // Only what is there: a crash debugger the child started may hold the pipe open.
        char buf[512];
        DWORD avail = 0;
        DWORD got = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &avail, nullptr) && avail > 0 &&
               ReadFile(readEnd, buf, sizeof buf, &got, nullptr) && got > 0)
            result.stderrText.append(buf, got);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(readEnd);
    return result;
}

class CrashReport : public testing::TestWithParam<const wchar_t*> {};

TEST_P(CrashReport, EndsAtOnceWithTheExceptionCodeAndSaysWhere) {
    // A crash debugger would hold the program far longer than this.
    const TRunResult run = RunCrasher(GetParam(), 20000);
    ASSERT_TRUE(run.ended) << "the crashing program was still running; output:\n" << run.stderrText;
    EXPECT_EQ(run.exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_NE(run.stderrText.find("unhandled exception 0xC0000005 at "), std::string::npos)
        << run.stderrText;
    EXPECT_NE(run.stderrText.find("(write of 0x0000000000000000)"), std::string::npos)
        << run.stderrText;
}

INSTANTIATE_TEST_SUITE_P(Threads, CrashReport,
                         testing::Values(L"CrashOnPurpose.InMainThread",
                                         L"CrashOnPurpose.InOtherThread"));

}  // namespace
