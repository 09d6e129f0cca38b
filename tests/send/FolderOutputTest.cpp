/*
 * Tests the folder output path: names built from a base, a time stamp, a copy number and an
 * extension, and an OutputFile that is written under a hidden part name and only renamed on
 * Commit. Discard, or dropping the object without Commit, removes the part file, and Commit takes
 * the next free copy number rather than overwriting. CopyFileBlocks moves an InputFile into a
 * descriptor block by block, reporting blocks to the UI and stopping on abort or on a read or
 * write failure. The order the tests keep is Create, then Write or copies into Fd, then Commit or
 * Discard.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/submit/BlockTransfer.h"
#include "core/submit/FolderOutput.h"
#include "send/Peers.h"
#include "send/ScriptedSubmitUI.h"

namespace quillon {
namespace {

using test::PlainTempDir;
using test::ReadBytes;
using test::ScriptedSubmitUI;
using test::WriteBytes;

// 7 February 2008 12:22:17 in the time zone the test sets.
std::time_t ExampleTime() {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // TZ is set before the stamp is formatted so the expected text does not depend on the
    // machine's zone; tm_year counts from 1900 and tm_mon from 0, as in the C standard.
    std::tm t{};
    t.tm_year = 108;
    t.tm_mon = 1;
    t.tm_mday = 7;
    t.tm_hour = 12;
    t.tm_min = 22;
    t.tm_sec = 17;
    return ::timegm(&t);
}

// The name splits at its last dot: base, a space, the stamp, " (n)" only when copy is above 1,
// then the extension with its dot. With no dot the whole name sits after the stamp and the base is
// empty; a leading dot leaves the base empty; a trailing dot keeps "." as the extension.
TEST(FolderOutputNames, NameIsBaseStampAndExtension) {
    const std::string stamp = OutputTimeStamp(ExampleTime());
    EXPECT_EQ(stamp, "2008 - 02 - 07 12.22.17");
    struct Case {
        const char* file;
        int copy;
        const char* expected;
    } cases[] = {
        {"report.final.pdf", 1, "report.final 2008 - 02 - 07 12.22.17.pdf"},
        {"report.final.pdf", 2, "report.final 2008 - 02 - 07 12.22.17 (2).pdf"},
        {"README", 1, " 2008 - 02 - 07 12.22.17README"},
        {"README", 3, " 2008 - 02 - 07 12.22.17 (3)README"},
        {".profile", 1, " 2008 - 02 - 07 12.22.17.profile"},
        {"scan.", 1, "scan 2008 - 02 - 07 12.22.17."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputFileName(SplitOutputName(c.file), stamp, c.copy), c.expected) << c.file;
}

// All three files share one time, so each Commit finds the previous names taken and moves on: the
// first has no suffix, then (2), then (3); the contents show no commit overwrote an earlier file.
TEST(FolderOutputFiles, LaterFileOfTheSameNameGetsTheNextCopyNumber) {
    PlainTempDir out;
    const std::time_t when = ExampleTime();
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        OutputFile file;
        ASSERT_TRUE(file.Create(out.Path(), "report.pdf", when));
        ASSERT_TRUE(file.Write("copy " + std::to_string(i)));
        ASSERT_TRUE(file.Commit());
        paths.push_back(file.Path());
    }
    EXPECT_EQ(paths[0], out / "report 2008 - 02 - 07 12.22.17.pdf");
    EXPECT_EQ(paths[1], out / "report 2008 - 02 - 07 12.22.17 (2).pdf");
    EXPECT_EQ(paths[2], out / "report 2008 - 02 - 07 12.22.17 (3).pdf");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadBytes(paths[i]), "copy " + std::to_string(i));
}

// The part file is a dot, the final name and ".part", in the same folder, so readers of the folder
// do not see half-written output.
TEST(FolderOutputFiles, WrittenUnderAHiddenNameAndNamedOnlyWhenWhole) {
    PlainTempDir out;
    const std::string final = out / "report 2008 - 02 - 07 12.22.17.pdf";
    const std::string part = out / ".report 2008 - 02 - 07 12.22.17.pdf.part";
    {
        OutputFile file;
        ASSERT_TRUE(file.Create(out.Path(), "report.pdf", ExampleTime()));
        EXPECT_EQ(file.PartPath(), part);
        ASSERT_TRUE(file.Write("partial"));
        EXPECT_TRUE(std::filesystem::exists(part));
        EXPECT_FALSE(std::filesystem::exists(final));
        file.Discard();
        EXPECT_FALSE(std::filesystem::exists(part));
    }
    {
        // A file that is dropped without Commit leaves nothing either.
        OutputFile file;
        ASSERT_TRUE(file.Create(out.Path(), "report.pdf", ExampleTime()));
    }
    // Both the discarded file and the one dropped without Commit left the folder empty.
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));

    // A file that takes the planned name while the copy runs is kept; ours takes the next.
    OutputFile file;
    ASSERT_TRUE(file.Create(out.Path(), "report.pdf", ExampleTime()));
    // Another writer takes the planned name after Create; Commit neither overwrites it nor fails,
    // but renames the part to copy (2) and leaves no part behind.
    WriteBytes(final, "someone else's");
    ASSERT_TRUE(file.Write("ours"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(file.Path(), out / "report 2008 - 02 - 07 12.22.17 (2).pdf");
    EXPECT_EQ(ReadBytes(final), "someone else's");
    EXPECT_EQ(ReadBytes(file.Path()), "ours");
    EXPECT_FALSE(std::filesystem::exists(part));
}

TEST(FolderOutputFiles, FolderWithTrailingSlashIsAccepted) {
    PlainTempDir out;
    OutputFile file;
    ASSERT_TRUE(file.Create(out.Path() + "/", "a.pdf", ExampleTime()));
    // Path is joined as text, so the slash appears twice, yet the file lands where expected
    // because POSIX treats repeated slashes as one.
    EXPECT_EQ(file.Path(), out.Path() + "//a 2008 - 02 - 07 12.22.17.pdf");
    EXPECT_TRUE(file.Commit());
    EXPECT_TRUE(std::filesystem::exists(out / "a 2008 - 02 - 07 12.22.17.pdf"));
}

TEST(FolderOutputFiles, MissingFolderFailsNamingTheOutputFile) {
    PlainTempDir out;
    OutputFile file;
    // Create fails with the errno of the missing folder, but Path is still filled so a message can
    // name the file that could not be made.
    NetResult r = file.Create(out / "missing", "a.pdf", ExampleTime());
    EXPECT_FALSE(r);
    EXPECT_EQ(r.code, ENOENT);
    EXPECT_EQ(file.Path(), out / "missing/a 2008 - 02 - 07 12.22.17.pdf");
}

TEST(FolderOutputCopy, HeaderDataAndTrailerArriveExactly) {
    PlainTempDir dir;
    std::string data;
    // Three full blocks plus 17 bytes makes the last block short, so four blocks are reported;
    // multiplying by 13 wraps through every byte value.
    for (std::size_t i = 0; i < 3 * kTransferBlockSize + 17; ++i)
        data += static_cast<char>(i * 13);
    WriteBytes(dir / "in.pdf", data);
    OutputFile out;
    ASSERT_TRUE(out.Create(dir.Path(), "in.pdf", ExampleTime()));
    ASSERT_TRUE(out.Write("HEAD\n"));
    InputFile in;
    ASSERT_TRUE(in.Open(dir / "in.pdf"));
    TransferBuffer buffer;
    ScriptedSubmitUI ui;
    BlockResult r = CopyFileBlocks(in, out.Fd(), buffer, ui);
    ASSERT_TRUE(r.Done());
    EXPECT_EQ(r.moved, data.size());
    EXPECT_EQ(ui.blocks, 4);
    // One range entry of 3 is logged while the block count reaches 4.
    EXPECT_EQ(ui.log, std::vector<std::string>{"range: 3"});
    ASSERT_TRUE(out.Write("TAIL"));
    ASSERT_TRUE(out.Commit());
    // The header written before the copy and the trailer after it land in order around the data
    // because all go through the same descriptor.
    EXPECT_TRUE(test::SameBytes(ReadBytes(out.Path()), "HEAD\n" + data + "TAIL"));
}

TEST(FolderOutputCopy, AbortStopsAtTheNextBlock) {
    PlainTempDir dir;
    WriteBytes(dir / "in", std::string(10 * kTransferBlockSize, 'z'));
    InputFile in;
    ASSERT_TRUE(in.Open(dir / "in"));
    OutputFile out;
    ASSERT_TRUE(out.Create(dir.Path(), "in", ExampleTime()));
    TransferBuffer buffer;
    ScriptedSubmitUI ui;
    // After two blocks the abort is seen before the third is written, so the part holds exactly
    // two blocks and the final name never appears.
    ui.abortAfterBlocks = 2;
    BlockResult r = CopyFileBlocks(in, out.Fd(), buffer, ui);
    EXPECT_EQ(r.outcome, BlockResult::Outcome::Aborted);
    EXPECT_EQ(std::filesystem::file_size(out.PartPath()), 2 * kTransferBlockSize);
    EXPECT_FALSE(std::filesystem::exists(out.Path()));
}

TEST(FolderOutputCopy, ReadAndWriteFailuresAreToldApart) {
    PlainTempDir dir;
    WriteBytes(dir / "in", std::string(5 * kTransferBlockSize, 'q'));
    TransferBuffer buffer;
    ScriptedSubmitUI ui;
    {
        InputFile in;
        ASSERT_TRUE(in.Open(dir / "in"));
        // Writes to /dev/full always fail with ENOSPC, which must come back as WriteFailed, not
        // ReadFailed.
        int full = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        BlockResult r = CopyFileBlocks(in, full, buffer, ui);
        ::close(full);
        EXPECT_EQ(r.outcome, BlockResult::Outcome::WriteFailed);
        EXPECT_EQ(r.error.code, ENOSPC);
    }
    {
        InputFile in;
        ASSERT_TRUE(in.Open(dir / "in"));
        // The input shrinks to one block after Open, so the copy moves that block and then fails
        // reading the rest.
        ASSERT_EQ(::truncate((dir / "in").c_str(), kTransferBlockSize), 0);
        OutputFile out;
        ASSERT_TRUE(out.Create(dir.Path(), "in", ExampleTime()));
        BlockResult r = CopyFileBlocks(in, out.Fd(), buffer, ui);
        EXPECT_EQ(r.outcome, BlockResult::Outcome::ReadFailed);
        EXPECT_EQ(r.moved, kTransferBlockSize);
        out.Discard();
        EXPECT_FALSE(std::filesystem::exists(out.Path()));
    }
}

// Open refuses a folder and a missing path; FileLengthOf gives -1 for a missing file;
// FileNameOfPath keeps what follows the last slash, or the whole string when there is none.
TEST(FolderOutputCopy, InputThatIsNotAFileIsRefused) {
    PlainTempDir dir;
    InputFile in;
    EXPECT_FALSE(in.Open(dir.Path()));
    EXPECT_FALSE(in.Open(dir / "missing"));
    EXPECT_EQ(FileLengthOf(dir / "missing"), -1);
    WriteBytes(dir / "five", "12345");
    EXPECT_EQ(FileLengthOf(dir / "five"), 5);
    EXPECT_EQ(FileNameOfPath("/home/anna/docs/a.pdf"), "a.pdf");
    EXPECT_EQ(FileNameOfPath("a.pdf"), "a.pdf");
}

}  // namespace
}  // namespace quillon
