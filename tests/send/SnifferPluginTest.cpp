/*
 * Checks the sniffer plugins and the list of refused files. A plugin library is loaded by a plain
 * file name from the Sniffers folder beside the test binaries, and its Sniff runs on files written
 * to a temporary folder, against signature lists built here. Other tests check which names and
 * libraries Load turns away, how refused files become the not-processed text, and which reason
 * RefusalReason gives for each kind of file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/submit/NotProcessed.h"
#include "core/submit/SnifferPlugin.h"
#include "send/Peers.h"

namespace quillon {
namespace {

using test::PlainTempDir;
using test::WriteBytes;

const std::string kSniffers = std::string(QUILLON_BIN_DIR) + "/Sniffers";

// A signature as the model description gives it: 16-bit big-endian length, then the bytes.
std::vector<unsigned char> Signature(const std::string& bytes) {
    // Built in one piece: GCC 12 warns wrongly about inserting into a two-byte vector.
    std::vector<unsigned char> s(2 + bytes.size());
    // High byte of the length first: "%PDF" gives 0, 4 and then the four bytes, and a 300-byte
    // signature would start with 1, 44.
    s[0] = static_cast<unsigned char>(bytes.size() >> 8);
    s[1] = static_cast<unsigned char>(bytes.size() & 0xFF);
    std::copy(bytes.begin(), bytes.end(), s.begin() + 2);
    return s;
}

TEST(SnifferPlugin, SignaturePluginAcceptsFilesThatBeginWithASignature) {
    SnifferPlugin plugin;
    std::string reason;
    ASSERT_EQ(plugin.Load(kSniffers, "signature.so", &reason), SnifferPlugin::LoadResult::Loaded)
        << reason;
    PlainTempDir dir;
    WriteBytes(dir / "a.pdf", "%PDF-1.7\n...");
    WriteBytes(dir / "b.tif", std::string("II*\0rest", 8));
    WriteBytes(dir / "c.txt", "hello");
    WriteBytes(dir / "short", "%P");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: an open would wait

    const auto pdfAndTiff = SnifferPlugin::Flatten(std::vector<std::vector<unsigned char>>{
        Signature("%PDF"), Signature(std::string("II*\0", 4))});
    std::vector<unsigned char> damaged = Signature("%PDF");
    // The length now says 200 but only four bytes follow, and the test expects no match at all,
    // not a match on the "%PDF" that is there.
    damaged[1] = 200;  // longer than what follows

    // The cases cover a match on either signature, a file shorter than any signature, a missing
    // file, an empty list, an empty signature, a broken length, and a FIFO and a directory, which
    // stay refused even where the empty signature would match.
    struct Case {
        std::string file;
        std::vector<unsigned char> signatures;
        bool accepted;
    } cases[] = {
        {"a.pdf", pdfAndTiff, true},    {"b.tif", pdfAndTiff, true},
        {"c.txt", pdfAndTiff, false},   {"short", pdfAndTiff, false},
        {"missing", pdfAndTiff, false}, {"a.pdf", {}, false},  // no signature: nothing matches
        {"c.txt", Signature(""), true},  // an empty signature matches every file
        {"a.pdf", damaged, false},      {"fifo", Signature(""), false},
        {".", Signature(""), false},
    };
    // Any nonzero Sniff result counts as accepted, and the file name tells which case failed,
    // though a.pdf and c.txt appear more than once.
    for (const Case& c : cases)
        EXPECT_EQ(plugin.Sniff(dir / c.file, c.signatures) != 0, c.accepted) << c.file;
}

TEST(SnifferPlugin, OnlyPlainFileNamesInsideTheSniffersFolderAreLoaded) {
    // The empty name, the dot names and any name with a slash are refused, while dots inside a
    // name such as a..b.so are allowed.
    for (const char* bad : {"", ".", "..", "../Sniffers/signature.so", "/tmp/x.so", "a/b.so"})
        EXPECT_FALSE(SnifferPlugin::IsPlainFileName(bad)) << bad;
    EXPECT_TRUE(SnifferPlugin::IsPlainFileName("signature.so"));
    EXPECT_TRUE(SnifferPlugin::IsPlainFileName("a..b.so"));

    SnifferPlugin plugin;
    // The library exists, but the name leaves the folder.
    EXPECT_EQ(plugin.Load(kSniffers, "../Sniffers/signature.so"),
              SnifferPlugin::LoadResult::NotLoadable);
    // A library that does not exist gives the same result as a name that leaves the folder, and
    // neither leaves the plugin loaded.
    EXPECT_EQ(plugin.Load(kSniffers, "missing.so"), SnifferPlugin::LoadResult::NotLoadable);
    EXPECT_FALSE(plugin.IsLoaded());
}

TEST(SnifferPlugin, LibraryWithoutSniffIsReportedWithItsName) {
    SnifferPlugin plugin;
    // This library is loaded from the binary folder, not from Sniffers, and the test expects it to
    // open but to lack the Sniff entry point.
    EXPECT_EQ(plugin.Load(QUILLON_BIN_DIR, "libarmat.so"), SnifferPlugin::LoadResult::NoEntryPoint);
    EXPECT_FALSE(plugin.IsLoaded());
    EXPECT_EQ(SnifferPlugin::EntryPointMissingMessage("pdf.so"),
              "SniffEntry point cannot be found in library pdf.so!");
}

TEST(NotProcessedList, EachFileWithItsReasonThenBlankElementThenSummary) {
    const std::vector<RefusedFile> refused = {
        {"/a/1.pdf", "one"}, {"/a/2.pdf", "two"}, {"/a/3\tx.pdf", "three"}};
    // Each entry is the path, the separator and the reason, followed by a "\r\n" element and a
    // summary with two spaces before the count.
    const std::vector<std::string> list = MakeNotProcessedList(refused, " - ");
    EXPECT_EQ(list,
              (std::vector<std::string>{"/a/1.pdf - one", "/a/2.pdf - two", "/a/3\tx.pdf - three",
                                        "\r\n", "Files not processed :  3"}));
    // Every element is followed by "\r\n", so the blank element gives three in a row: the end of
    // the last file line, the element itself and its own ending.
    EXPECT_EQ(NotProcessedText(list),
              "/a/1.pdf - one\r\n/a/2.pdf - two\r\n/a/3\tx.pdf - three"
              "\r\n\r\n\r\nFiles not processed :  3\r\n");
    // Each part goes through shown on its own; the separator and the summary do not.
    const auto shown = MakeNotProcessedList(refused, "\t", [](const std::string& s) {
        std::string out = s;
        std::replace(out.begin(), out.end(), '\t', '~');
        return "[" + out + "]";
    });
    // The tab in the path becomes '~' inside its brackets, while the tab given as the separator is
    // left as it is.
    EXPECT_EQ(shown[2], "[/a/3~x.pdf]\t[three]");
    EXPECT_EQ(shown[4], "Files not processed :  3");
}

TEST(NotProcessedList, TheReasonSaysWhyTheSnifferCouldRefuseTheFile) {
    PlainTempDir dir;
    WriteBytes(dir / "notes.txt", "plain text");
    WriteBytes(dir / "empty.pdf", "");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The emulation appears in parentheses only when one is given. Open errors carry the system's
    // text, so notes.txt/x.pdf fails with Not a directory, because a plain file stands where a
    // folder should be.
    const struct {
        std::string path;
        std::string emulation;
        std::string reason;
    } cases[] = {
        {dir / "notes.txt", "PDF", "Not a file of the ticket's emulation (PDF)"},
        {dir / "notes.txt", "", "Not a file of the ticket's emulation"},
        {dir / "empty.pdf", "PDF", "The file is empty: there is nothing to print."},
        {dir / "missing.pdf", "PDF", "Cannot be opened: No such file or directory"},
        {dir / "notes.txt/x.pdf", "PDF", "Cannot be opened: Not a directory"},
        {dir / "fifo", "PDF", "This is not a file that can be sent."},
        {dir.Path(), "PDF", "This is not a file that can be sent."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefusalReason(c.path, c.emulation), c.reason) << c.path;
}

}  // namespace
}  // namespace quillon
