/*
 * Checks that a ring unroll whose writes all fail ends as Failed, names the destination in its
 * error text and leaves the source file unchanged.
 */
#include "recordings/RingUnrollJob.h"

#include "RecordingFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace rovik {
namespace {

TEST(UnrollRingFile, WriteErrorReportsTheDestination) {
    // /dev/full accepts the open and refuses every write, like a full disk.
    test::TempDir dir;
    fixture::RecordingRecipe recipe;
    recipe.metadata = fixture::MakeMetadata(2024, 1, 1, 0, 0, 0, 1, 0, 1, 0);
    // Ring start 580 with 500 mono 16-bit frames gives a valid ring source whose ring start lies
    // inside the audio area.
    recipe.ringStart = 580;
    recipe.frames = 500;
    const std::string source = fixture::BuildRecording(recipe);
    const auto sourcePath = dir.WriteFile(L"ring.rng", source);
    Progress progress;
    RingUnrollJob job(sourcePath, L"/dev/full", false);
    job.Work(progress);
    EXPECT_EQ(job.Result(), RingUnrollJob::Outcome::Failed);
    EXPECT_NE(progress.ErrorText().find(L"/dev/full"), std::wstring::npos);
    EXPECT_EQ(test::TempDir::ReadAll(sourcePath), source);
}

} // namespace
} // namespace rovik
