#include <cerrno>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "core/platform/AtomicFileWriter.h"

namespace quillon::test {
namespace {

std::size_t FileCount(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(AtomicFileWriter, NothingChangesBeforeCommit) {
    TempDir dir;
    const fs::path target = dir / "f.txt";
    WriteBytes(target, "old");
    {
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.Open());
        ASSERT_TRUE(w.Write("new contents"));
        EXPECT_EQ(ReadBytes(target), "old");
        EXPECT_TRUE(fs::exists(w.TempPath()));
        EXPECT_EQ(w.TempPath().parent_path(), dir.path());
        // Dropped without Commit, as by a crash before the rename.
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(FileCount(dir.path()), 1u);
}

TEST(AtomicFileWriter, CommitReplacesAndKeepsAppendedBytes) {
    TempDir dir;
    const fs::path target = dir / "f.txt";
    WriteBytes(target, "old");
    AtomicFileWriter w(target);
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.Write("head\n"));
    {
        // Another writer appends to the temporary file, as the component does for tickets.
        std::ofstream more(w.TempPath(), std::ios::app | std::ios::binary);
        more << "tail\n";
    }
    ASSERT_TRUE(w.Commit()) << w.Error();
    EXPECT_EQ(ReadBytes(target), "head\ntail\n");
    EXPECT_EQ(FileCount(dir.path()), 1u);
}

TEST(AtomicFileWriter, FaultAfterNBytesFailsOnceAndKeepsTheOldFile) {
    TempDir dir;
    const fs::path target = dir / "f.txt";
    WriteBytes(target, "old");
    for (std::size_t n : {std::size_t{0}, std::size_t{3}, std::size_t{9}}) {
        ScopedWriteFault fault(n, ENOSPC);
        AtomicFileWriter w(target);
        ASSERT_TRUE(w.Open());
        const bool first = w.Write("12345");
        const bool second = w.Write("67890");
        EXPECT_EQ(first, n >= 5) << n;
        EXPECT_FALSE(second) << n;
        EXPECT_FALSE(w.Commit());
        EXPECT_NE(w.Error().find(target.string()), std::string::npos) << w.Error();
        EXPECT_NE(w.Error().find("No space left"), std::string::npos) << w.Error();
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(FileCount(dir.path()), 1u);
}

TEST(AtomicFileWriter, UnwritableFolderGivesOneErrorNamingTheFile) {
    TempDir dir;
    const std::string error = WriteFileAtomically(dir / "missing" / "f.txt", "x");
    EXPECT_NE(error.find("missing/f.txt"), std::string::npos) << error;
    EXPECT_TRUE(WriteFileAtomically(dir / "f.txt", "x").empty());
    EXPECT_EQ(ReadBytes(dir / "f.txt"), "x");
}

TEST(AtomicFileWriter, LongTargetNamesStillGetATemporaryFile) {
    TempDir dir;
    const fs::path target = dir / (std::string(251, 'n') + ".jt2");
    EXPECT_EQ(WriteFileAtomically(target, "x"), "");
    EXPECT_EQ(ReadBytes(target), "x");
}

}  // namespace
}  // namespace quillon::test
