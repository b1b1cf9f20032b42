// Each host here is run as a process of its own, many times, and every run must end on its
// own within a time-out with the exit code 0: hazards of process exit show only there.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int kRuns = 30;
const DWORD kTimeoutMs = 20000;

std::string BinDir() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of("\\/") + 1);
}

struct TRun {
    PROCESS_INFORMATION pi;
    DWORD started;
};

// Runs the command line `runs` times, `atOnce` at a time; returns one line per bad run.
std::vector<std::string> RunMany(const std::string& commandLine, int runs, int atOnce,
                                 DWORD expectedCode) {
    std::vector<std::string> bad;
    std::vector<TRun> running;
    int started = 0;
    while (started < runs || !running.empty()) {
        while (started < runs && static_cast<int>(running.size()) < atOnce) {
            STARTUPINFOA si = {};
            si.cb = sizeof si;
            TRun run = {};
            // Under load the platform now and then refuses a start; that is not the host's
            // fault, so a start is tried a few times.
            bool created = false;
            for (int attempt = 0; attempt < 5 && !created; ++attempt) {
                if (attempt > 0) Sleep(200);
                std::string cmd = commandLine;
                created = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                                         nullptr, &si, &run.pi) != FALSE;
            }
            if (!created) {
                bad.push_back("could not start (error " + std::to_string(GetLastError()) +
                              "): " + commandLine);
                return bad;
            }
            run.started = GetTickCount();
            running.push_back(run);
            ++started;
        }
        std::vector<HANDLE> handles;
        for (const TRun& r : running) handles.push_back(r.pi.hProcess);
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, 100);
        for (size_t i = 0; i < running.size();) {
            TRun& r = running[i];
            DWORD code = STILL_ACTIVE;
            const bool ended = WaitForSingleObject(r.pi.hProcess, 0) == WAIT_OBJECT_0;
            if (ended) {
                GetExitCodeProcess(r.pi.hProcess, &code);
                if (code != expectedCode) {
                    bad.push_back(commandLine + ": exit code " + std::to_string(code));
                }
            } else if (GetTickCount() - r.started > kTimeoutMs) {
                bad.push_back(commandLine + ": still running after the time-out (hung)");
                TerminateProcess(r.pi.hProcess, 99);
                WaitForSingleObject(r.pi.hProcess, 5000);
            } else {
                ++i;
                continue;
            }
            CloseHandle(r.pi.hProcess);
            CloseHandle(r.pi.hThread);
            running.erase(running.begin() + static_cast<ptrdiff_t>(i));
        }
    }
    return bad;
}

void ExpectCleanRuns(const std::string& program, const std::string& args, int runs = kRuns,
                     int atOnce = 5, DWORD expectedCode = 0) {
    const std::string cmd = "\"" + BinDir() + program + "\" " + args;
    const std::vector<std::string> bad = RunMany(cmd, runs, atOnce, expectedCode);
    std::string all;
    for (const std::string& line : bad) all += line + "\n";
    EXPECT_TRUE(bad.empty()) << bad.size() << " of " << runs << " runs were bad:\n" << all;
}

TEST(ProcessExit, DisplayWindowDestroyedAfterPacked12Conversion) {
    ExpectCleanRuns("exit_host.exe", "destroyed-window");
}

TEST(ProcessExit, DisplayWindowLeftOpenAfterPacked12Conversion) {
    ExpectCleanRuns("exit_host.exe", "open-window", kRuns, 5, 9);
}

TEST(ProcessExit, HostThreadEndsAsProcessExitsAfterRowParallelConversions) {
    ExpectCleanRuns("exit_host.exe", "ending-thread");
}

// Exit while the library's thread pool is being started, keeping the host's exit code.
TEST(ProcessExit, ExitWhileThePoolStartsKeepsTheExitCode) {
    ExpectCleanRuns("exit_host.exe", "exit-while-pool-starts", 60, 5, 7);
}

TEST(ProcessExit, FeederSeesNoWindowAfterUserClosesIt) {
    ExpectCleanRuns("exit_host.exe", "closed-while-fed");
}

TEST(ProcessExit, LibraryFreedWhileWindowsRun) { ExpectCleanRuns("unload_host.exe", "windows"); }

TEST(ProcessExit, LibraryFreedWhileWindowsRunAfterConversionOnHostThread) {
    ExpectCleanRuns("unload_host.exe", "windows-converted");
}

TEST(ProcessExit, LibraryFreedAfterHostEngineConverted) {
    ExpectCleanRuns("unload_host.exe", "engine");
}

// The demo's screenshot mode, both of its programs as scripts/demo runs them, one run
// after another.
TEST(ProcessExit, DemoScreenshotRuns) {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    for (const char* demo : {"window_demo", "demo_host"}) {
        const std::string shot = std::string(temp) + "rz_exit_test_" + demo + ".png";
        ExpectCleanRuns(std::string(demo) + ".exe", "--screenshot \"" + shot + "\"", 20, 1);
        DeleteFileA(shot.c_str());
    }
}

}  // namespace
