/*
 * Checks that the atomic writer stages new contents in a temporary file beside the target and
 * replaces the target only on Commit. The tests cover a writer dropped without Commit, bytes
 * appended to the temporary file by another stream, injected disk-full faults and a missing
 * folder. They also cover very long names, chains of symbolic links, dangling links, and keeping a
 * file's mode and owner. Most tests end by counting a folder's entries to show that no temporary
 * file is left behind.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "core/platform/AtomicFileWriter.h"

namespace quillon::test {
namespace {

// Counts every entry directly in the folder, links included, without descending into subfolders.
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
    // Only the original file remains, so destroying an uncommitted writer also removes its
    // temporary file.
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
    // Commit must keep what was appended outside the writer, so the target becomes head followed
    // by tail.
    ASSERT_TRUE(w.Commit()) << w.Error();
    EXPECT_EQ(ReadBytes(target), "head\ntail\n");
    EXPECT_EQ(FileCount(dir.path()), 1u);
}

TEST(AtomicFileWriter, FaultAfterNBytesFailsOnceAndKeepsTheOldFile) {
    TempDir dir;
    const fs::path target = dir / "f.txt";
    WriteBytes(target, "old");
    // With a fault after n bytes, the first five-byte write passes only when n is at least 5. The
    // second write fails for each n, since even n = 9 is below the 10 bytes both writes need.
    // Commit then fails, and its error names the target and the ENOSPC text.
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
    // The missing folder comes back as an error string naming the intended file. An empty string
    // means success, as the next write into the existing folder shows.
    EXPECT_NE(error.find("missing/f.txt"), std::string::npos) << error;
    EXPECT_TRUE(WriteFileAtomically(dir / "f.txt", "x").empty());
    EXPECT_EQ(ReadBytes(dir / "f.txt"), "x");
}

TEST(AtomicFileWriter, LongTargetNamesStillGetATemporaryFile) {
    TempDir dir;
    // 251 characters plus ".jt2" make a 255-character name, so a temporary name formed by
    // lengthening it would pass the usual 255-byte name limit; the write must still succeed.
    const fs::path target = dir / (std::string(251, 'n') + ".jt2");
    EXPECT_EQ(WriteFileAtomically(target, "x"), "");
    EXPECT_EQ(ReadBytes(target), "x");
}

// A list kept elsewhere behind a link: the save replaces the file the link points at, by way of
// a relative link and a link to a link, and keeps its mode.
TEST(AtomicFileWriter, WritesThroughLinksAndKeepsTheTargetsMode) {
    TempDir dir;
    const fs::path real = dir / "store" / "real.que";
    WriteBytes(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(dir / "Queues");
    // hop is relative to the Queues folder, so it resolves to store/real.que. Ferrule.que points
    // at hop, giving a chain of two links.
    fs::create_symlink("../store/real.que", dir / "Queues" / "hop");
    fs::create_symlink("hop", dir / "Queues" / "Ferrule.que");

    ASSERT_EQ(WriteFileAtomically(dir / "Queues" / "Ferrule.que", "new"), "");
    EXPECT_TRUE(fs::is_symlink(dir / "Queues" / "Ferrule.que"));
    EXPECT_TRUE(fs::is_symlink(dir / "Queues" / "hop"));
    // Both links survive, and the new bytes land in the real file, which keeps its owner-only
    // mode.
    EXPECT_EQ(ReadBytes(real), "new");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The temporary file was made beside the target and is gone.
    EXPECT_EQ(FileCount(dir / "store"), 1u);
    // Queues holds just the two links, so no temporary file was left beside them either.
    EXPECT_EQ(FileCount(dir / "Queues"), 2u);
}

TEST(AtomicFileWriter, KeepsModeAndOwnerOfAPlainFile) {
    TempDir dir;
    const fs::path file = dir / "f.txt";
    WriteBytes(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Changing the owner needs root, so the owner is set and checked only when running as root;
    // 1234 and 5678 are arbitrary ids.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), 1234, 5678), 0);
    }
    ASSERT_EQ(WriteFileAtomically(file, "new"), "");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // 0640 is the owner read and write plus group read bits set above, masked to the permission
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (::geteuid() == 0) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }
}

// A link that points nowhere yet: the file is made where it points.
TEST(AtomicFileWriter, DanglingLinkGetsItsTargetMade) {
    TempDir dir;
    // The link is absolute and points at later.txt, which does not exist yet.
    fs::create_symlink(dir / "later.txt", dir / "f.txt");
    ASSERT_EQ(WriteFileAtomically(dir / "f.txt", "x"), "");
    EXPECT_TRUE(fs::is_symlink(dir / "f.txt"));
    // The link itself is kept, and the file is created at the place it points to.
    EXPECT_EQ(ReadBytes(dir / "later.txt"), "x");
}

}  // namespace
}  // namespace quillon::test
