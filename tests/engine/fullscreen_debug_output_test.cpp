// The debugger-output formatting of the full-screen mode, and the process-wide surface
// toggle under engines that draw on several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/ddraw_context.h"
#include "engine/debug_output.h"
#include "fake_ddraw.h"
#include "support/test_support.h"

namespace {

using Lines = std::vector<std::string>;

TEST(DebugOutput, FormatStringFormatsPrintfStyle) {
    EXPECT_EQ(
        FormatString("%s(%s) FAILED: %d(0x%08x)", "Call", "( a, b )",
                     static_cast<int>(DDERR_SURFACELOST), static_cast<unsigned>(DDERR_SURFACELOST)),
        "Call(( a, b )) FAILED: -2005532222(0x887601c2)");
    EXPECT_EQ(FormatString("%d(0x%08x)", 7, 7u), "7(0x00000007)");
    EXPECT_EQ(FormatString("no arguments"), "no arguments");
    EXPECT_EQ(FormatString(""), "");
}

// The buffer grows from 256 bytes by doubling; the text around each boundary is kept whole.
TEST(DebugOutput, LongTextIsNeverCut) {
    for (size_t length : {254u, 255u, 256u, 257u, 511u, 512u, 1000u, 70000u}) {
        SCOPED_TRACE(length);
        std::string text(length, 'x');
        text.back() = 'E';
        EXPECT_EQ(FormatString("%s", text.c_str()), text);
        EXPECT_EQ(FormatString("<%s>", text.c_str()), "<" + text + ">");

        rztest::DebugOutputCapture capture;
        DebugPrintf("%s|%d", text.c_str(), 42);
        EXPECT_EQ(capture.Lines(), Lines({text + "|42"}));
    }
}

// Text handed in as an argument is data: its % signs are printed, not interpreted.
TEST(DebugOutput, ArgumentTextIsNotAFormat) {
    rztest::DebugOutputCapture capture;
    DebugPrintf("rzDisplay(DirectX mode): %s\n", "100%s %d %n done");
    EXPECT_EQ(capture.Lines(), Lines({"rzDisplay(DirectX mode): 100%s %d %n done\n"}));
    EXPECT_EQ(FormatString("%s", "%08x%s"), "%08x%s");
}

// Frames drawn at once on several threads each flip the toggle exactly once, so the two
// surfaces are chosen equally often over all engines.
TEST(OffscreenToggle, EveryFrameOnEveryThreadFlipsItOnce) {
    fakedd::TScenario scenario;
    fakedd::TFakeInstall install(scenario);
    const int kThreads = 4;
    const int kFrames = 50000;
    std::vector<TDDrawContext*> contexts;
    for (int i = 0; i < kThreads; ++i) {
        contexts.push_back(new TDDrawContext(nullptr));
        ASSERT_EQ(contexts.back()->Init(), DD_OK);
    }
    const uint8_t before = TDDrawContext::s_offscreenToggle;
    std::vector<int> firstSurface(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            TDDrawContext& dd = *contexts[t];
            for (int i = 0; i < kFrames; ++i) {
                dd.SwapOffscreenSurfaces();
                firstSurface[t] += dd.pDDSCurrent_ == dd.pDDSOffscreen1_.get();
            }
        });
    }
    for (std::thread& th : threads) th.join();

    int total = 0;
    for (int n : firstSurface) total += n;
    EXPECT_EQ(total, kThreads * kFrames / 2);
    EXPECT_EQ(int{TDDrawContext::s_offscreenToggle}, int{before});  // an even number of frames
    for (TDDrawContext* dd : contexts) delete dd;
    EXPECT_EQ(scenario.live, 0);
}

}  // namespace
