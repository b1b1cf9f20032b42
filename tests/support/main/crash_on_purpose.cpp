// A test program that crashes on purpose, for crash_report_test, which picks one test at a
// time with --gtest_filter: a write through a null pointer in the main thread or in another.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

void WriteNull() {
    volatile int* p = nullptr;
    *p = 1;
}

DWORD WINAPI CrashingThread(void*) {
    WriteNull();
    return 0;
}

TEST(CrashOnPurpose, InMainThread) {
    WriteNull();
    FAIL() << "the write through null returned";
}

TEST(CrashOnPurpose, InOtherThread) {
    HANDLE thread = CreateThread(nullptr, 0, CrashingThread, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The crash ends the process long before this wait does.
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    FAIL() << "the thread that writes through null did not end the process";
}

}  // namespace
