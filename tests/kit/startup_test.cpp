// The engine's kit start-up and the processor-class names, with the kit's calls replaced to
// control what they report, and once with the real kit.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/kit_startup.h"
#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

// Tests the kit start-up without depending on the machine's processor: fake calls return statuses
// and a processor class set by the test, and count how often they run. The fakes and the tests
// share one global record, so a test sets it first, starts the engine through the fixture's
// helper, then checks the log text, the returned flag, the reported class and the recorded calls.
// The record must be reset before each new scenario, or counts and arguments from the last one
// remain. The last two tests use the real calls and check the class-to-name table.
struct Fake {
    int initStatus = 0, cpuType = 0x25, initCpuStatus = 0;
    int initCalls = 0, queryCalls = 0;
    // Keeps the arguments in call order, so comparing it with a one-element list proves both the
    // class passed and that there was a single call.
    std::vector<int> initCpuCalls;
};
Fake g_fake;

// Entries are matched by position: start-up, class query, start-up for a given class. The lambdas
// capture nothing and reach their state through the global record.
const TKitStartupCalls kFakeCalls = {
    [] {
        ++g_fake.initCalls;
        return g_fake.initStatus;
    },
    [] {
        ++g_fake.queryCalls;
        return g_fake.cpuType;
    },
    [](int type) {
        g_fake.initCpuCalls.push_back(type);
        return g_fake.initCpuStatus;
    },
};

class KitStartup : public ::testing::Test {
protected:
    void SetUp() override { g_fake = Fake(); }
    // Runs InitProcessing with the fakes and returns what the log received.
    std::string Run(int32_t requested, bool withOut = true) {
        std::ostringstream log;
        // A marker no test expects, so a start-up that leaves the output unwritten fails the check
        // on it instead of passing on an old value.
        out_ = 0xDEADBEEF;
        result_ = InitProcessing(requested, withOut ? &out_ : nullptr, &log, kFakeCalls);
        return log.str();
    }
    uint32_t out_ = 0;
    bool result_ = false;
};

TEST_F(KitStartup, AutomaticReportsTheClass) {
    EXPECT_EQ(Run(-1), "CPU type = Intel(R) Core(TM) i7 processor. ");
    // The fake's default class 0x25 is 37, the code named in the log line above.
    EXPECT_EQ(out_, 37u);
    EXPECT_TRUE(result_);
    EXPECT_EQ(g_fake.initCalls, 1);
    EXPECT_TRUE(g_fake.initCpuCalls.empty());

    // SetUp runs once per test, so a second scenario within the same test has to reset the record
    // itself.
    g_fake = Fake();
    g_fake.cpuType = 0;
    EXPECT_EQ(Run(-1), "CPU type = Unknown CPU type. ");
    EXPECT_EQ(out_, 0u);
}

TEST_F(KitStartup, ForcedClassStartsItAndReportsFailures) {
    EXPECT_EQ(Run(5, false), "");
    EXPECT_TRUE(result_);
    EXPECT_EQ(g_fake.initCpuCalls, std::vector<int>{5});
    // A forced class is used as given, without asking the kit for the detected one.
    EXPECT_EQ(g_fake.queryCalls, 0);

    g_fake = Fake();
    // Both statuses must reach the message: 2 and 5 share no bits, so adding or OR-ing them gives
    // 7, while reporting just one would not.
    g_fake.initStatus = 2;
    g_fake.initCpuStatus = 5;
    EXPECT_EQ(Run(5),
              "Failed to correctly init internal processing for detected CPU (error code: 7).");
    EXPECT_FALSE(result_);
    // The requested class is reported even on failure; the fake query would have given 37.
    EXPECT_EQ(out_, 5u);

    g_fake = Fake();
    g_fake.initCpuStatus = kit::kStatusCpuNotSupported;
    EXPECT_EQ(Run(0x11),
              "Failed to correctly init internal processing for detected CPU (error code: -1001).");
    EXPECT_FALSE(result_);
}

TEST_F(KitStartup, ClassZeroRequest) {
    // A known class of 4 or more: only the automatic start-up, whose status is the result.
    g_fake.cpuType = 4;
    g_fake.initStatus = -3;
    EXPECT_EQ(Run(0),
              "Failed to correctly init internal processing for detected CPU (error code: -3).");
    EXPECT_FALSE(result_);
    EXPECT_TRUE(g_fake.initCpuCalls.empty());
    EXPECT_EQ(out_, 4u);

    for (int query : {0, 1, 3}) {
        // Without this reset the second round would find two recorded calls, {0, 0}, instead of
        // {0}.
        g_fake = Fake();
        g_fake.cpuType = query;
        EXPECT_EQ(Run(0), "Failed to query CPU type. ") << query;
        EXPECT_EQ(g_fake.initCpuCalls, std::vector<int>{0}) << query;
        // A detected class of 1 or 3 is reported as 0 too. The result stays true because both
        // statuses are 0, although the log holds a failure line.
        EXPECT_EQ(out_, 0u);
        EXPECT_TRUE(result_);
    }
}

TEST_F(KitStartup, WithoutALogNothingIsWritten) {
    for (int32_t requested : {-1, 0, 7}) {
        g_fake = Fake();
        // With a log, class 0 would produce text for requests -1 and 0, and status 1 makes all
        // three requests fail, so there is something to suppress each time.
        g_fake.cpuType = 0;
        g_fake.initStatus = 1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(InitProcessing(requested, nullptr, nullptr, kFakeCalls));
        // Fetching the text also ends the capture, which must happen before the next round can
        // start another.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(KitStartupReal, StartsTheKit) {
    kittest::PathGuard guard;
    std::ostringstream log;
    uint32_t type = 0;
    // Leaving out the fourth argument selects the real kit calls.
    EXPECT_TRUE(InitProcessing(-1, &type, &log));
    EXPECT_EQ(type, static_cast<uint32_t>(kit::GetCpuType()));
    EXPECT_EQ(log.str(), std::string("CPU type = ") + CpuTypeName(type) + ". ");
    EXPECT_TRUE(InitProcessing(-1, nullptr, nullptr));

    // The baseline class forces the SSE2 path; an Itanium class cannot run here.
    EXPECT_TRUE(InitProcessing(0x41, &type, nullptr));
    EXPECT_EQ(kit::SelectedCodePath(), kit::CodePath::kSse2);
    std::ostringstream failed;
    // 0x10 is 16, an Itanium code in the name table below.
    EXPECT_FALSE(InitProcessing(0x10, nullptr, &failed));
    EXPECT_EQ(failed.str(),
              "Failed to correctly init internal processing for detected CPU (error code: -1001).");
}

TEST(CpuTypeName, Table) {
    const std::pair<uint32_t, const char*> named[] = {
        {0, "Unknown CPU type"},
        {1, "Intel(R) Pentium(R) processor"},
        {2, "Pentium(R) processor with MMX(TM) technology"},
        {3, "Pentium(R) Pro processor"},
        {4, "Pentium(R) II processor"},
        {5, "Pentium(R) III processor or Pentium(R) III Xeon(R) processor"},
        {6, "Pentium(R) 4 processor or Intel(R) Xeon(R) processor"},
        {7, "Pentium(R) 4 Processor with HT Technology"},
        {8, "Pentium(R) 4 processor with Streaming SIMD Extensions 3"},
        {9, "Intel(R) Centrino(TM) mobile technology"},
        {10, "Intel(R) Core(TM) Solo processor"},
        {11, "Intel(R) Core(TM) Duo processor"},
        {16, "Intel(R) Itanium(R) processor"},
        {17, "Intel(R) Itanium(R) 2 processor"},
        {32, "Intel(R) 64 Instruction Set Architecture (ISA)"},
        {33, "Intel(R) Core(TM) 2 Duo processor"},
        {34, "Intel(R) Core(TM) 2 Quad processor"},
        {35, "Intel(R) Core(TM) 2 processor with Intel(R) SSE4.1"},
        {36, "Intel(R) Atom(TM) processor"},
        {37, "Intel(R) Core(TM) i7 processor"},
        {38, "An unspecified processor"},
        {64, "A processor that supports the Streaming SIMD Extensions instruction set"},
        {65, "A processor that supports the Streaming SIMD Extensions 2 instruction set"},
        {66, "A processor that supports the Streaming SIMD Extensions 3 instruction set"},
        {67,
         "A processor that supports the Supplemental Streaming SIMD Extension 3 instruction set"},
        {68, "A processor that supports the Streaming SIMD Extensions 4.1 instruction set"},
        {69, "A processor that supports the Streaming SIMD Extensions 4.2 instruction set"},
        {70, "A processor that supports the Advanced Vector Extensions instruction set"},
        {71, "A processor that supports the AES New Instructions"},
        {96, "A processor that supports 64 bit extensions"},
    };
    for (const auto& [code, text] : named) EXPECT_STREQ(CpuTypeName(code), text) << code;
    // The cast of -37 wraps to 4294967259, so a negated known code must not be taken for 37.
    std::vector<uint32_t> unhandled = {97, 128, 1000, 0xFFFFFFFFu, static_cast<uint32_t>(-37)};
    // These four ranges fill the gaps between the named codes, so with the table every code from 0
    // to 96 is checked once.
    for (uint32_t c = 12; c <= 15; ++c) unhandled.push_back(c);
    for (uint32_t c = 18; c <= 31; ++c) unhandled.push_back(c);
    for (uint32_t c = 39; c <= 63; ++c) unhandled.push_back(c);
    for (uint32_t c = 72; c <= 95; ++c) unhandled.push_back(c);
    for (uint32_t c : unhandled) EXPECT_STREQ(CpuTypeName(c), "Unhandled CPU Type") << c;
}

}  // namespace
