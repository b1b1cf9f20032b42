// Processor-class query and start-ups: which code path each class selects.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit_test_util.h"

namespace {

using kit::CodePath;

bool Runs(CodePath p) {
    const CodePath before = kit::SelectedCodePath();
    const bool ok = kit::SelectCodePath(p) == kit::kStatusOk;
    kit::SelectCodePath(before);
    return ok;
}

CodePath BestRunnable(CodePath upTo) {
    while (!Runs(upTo)) upTo = static_cast<CodePath>(static_cast<int>(upTo) - 1);
    return upTo;
}

TEST(KitCpu, QueryNamesAnInstructionSetClassThisProcessorRuns) {
    kittest::PathGuard guard;
    const int type = kit::GetCpuType();
    // On x86-64 SSE2 is always there, so the query answers one of the SSE2..AVX classes.
    EXPECT_GE(type, 0x41);
    EXPECT_LE(type, 0x46);
    EXPECT_EQ(kit::InitCpu(type), kit::kStatusOk);
    EXPECT_EQ(kit::Init(), kit::kStatusOk);
    EXPECT_EQ(kit::SelectedCodePath(), BestRunnable(CodePath::kAvx2));
    EXPECT_TRUE(Runs(CodePath::kScalar));
    EXPECT_TRUE(Runs(CodePath::kSse2));
}

// Each class selects the best path it allows that the processor has.
TEST(KitCpu, ClassesSelectTheirPaths) {
    kittest::PathGuard guard;
    const struct {
        int type;
        CodePath allows;
    } classes[] = {
        {0x00, CodePath::kScalar}, {0x01, CodePath::kScalar}, {0x05, CodePath::kScalar},
        {0x26, CodePath::kScalar}, {0x40, CodePath::kScalar}, {0x06, CodePath::kSse2},
        {0x20, CodePath::kSse2},   {0x41, CodePath::kSse2},   {0x42, CodePath::kSse2},
        {0x60, CodePath::kSse2},   {0x0B, CodePath::kSse2},   {0x21, CodePath::kSsse3},
        {0x24, CodePath::kSsse3},  {0x43, CodePath::kSsse3},  {0x44, CodePath::kSsse3},
        {0x25, CodePath::kSsse3},  {0x45, CodePath::kSsse3},  {0x46, CodePath::kAvx2},
    };
    for (const auto& c : classes) {
        kit::SelectCodePath(CodePath::kScalar);
        const int status = kit::InitCpu(c.type);
        if (status != kit::kStatusOk) {
            // Only a class needing more than this processor has may fail.
            EXPECT_FALSE(Runs(c.allows)) << "class " << c.type;
            EXPECT_EQ(kit::SelectedCodePath(), CodePath::kScalar);
            continue;
        }
        EXPECT_EQ(kit::SelectedCodePath(), BestRunnable(c.allows)) << "class " << c.type;
    }
}

TEST(KitCpu, ClassesThisProcessorCannotRunFailAndChangeNothing) {
    kittest::PathGuard guard;
    ASSERT_EQ(kit::SelectCodePath(CodePath::kSse2), kit::kStatusOk);
    for (int type : {0x10, 0x11, 0x0C, 0x27, 0x48, 0x61, 1000, -1}) {
        EXPECT_EQ(kit::InitCpu(type), kit::kStatusCpuNotSupported) << type;
        EXPECT_EQ(kit::SelectedCodePath(), CodePath::kSse2) << type;
    }
}

}  // namespace
