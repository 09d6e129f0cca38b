// What a submission checks before any file is chosen, and the sniffer's selection.
#include <filesystem>

#include "DriverFixture.h"
#include "core/submit/SubmitMessages.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;
namespace text = submit_text;

// A folder queue whose sends can be counted as files in its output folder.
class CheckTest : public FolderDriverTest {
protected:
    // Counts every entry, hidden ones too, so a part file left behind by a failed send would also
    // be counted.
    std::size_t OutputCount() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(queue.queueOrFolder))
            ++n;
        return n;
    }
};

// Nothing is logged, not even "choose", so the queue check comes before the file chooser.
TEST_F(CheckTest, NoQueueShownEndsWithoutAWord) {
    state.currentQueue = nullptr;
    ui.files = {File("a.pdf", Pdf("a"))};
    EXPECT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::NotStarted);
    EXPECT_TRUE(ui.log.empty());
}

// Both sends share one output folder, so the count goes from 0 to 1: the model is needed only when
// a ticket is sent.
TEST_F(CheckTest, WithoutAModelATicketSendSaysSoAndSendsNothingWhileAPlainSendGoesOn) {
    binding.DetachModel(nullptr);
    state.model = nullptr;
    ui.files = {File("a.txt", "plain")};

    EXPECT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::Failed);
    EXPECT_EQ(ui.log, std::vector<std::string>{std::string("message: ") + text::kNoModelForTicket});
    EXPECT_EQ(OutputCount(), 0u);

    EXPECT_EQ(SendFilesWithoutTicket(state, ui).end, SubmitOutcome::End::Completed);
    EXPECT_EQ(OutputCount(), 1u);
}

// The log holds only "choose", so no progress or message was written; the result is NotStarted
// rather than Failed.
TEST_F(CheckTest, TheChooserNotConfirmedEndsBeforeAnyProgress) {
    ui.files = {File("a.pdf", Pdf("a"))};
    ui.confirm = false;
    EXPECT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::NotStarted);
    EXPECT_EQ(ui.log, std::vector<std::string>{"choose"});
}

// Each bad library ends both commands with one message and no output; a name stepping out with
// ".." is refused as not loaded even though it reaches the same symlink that loads under its plain
// name.
TEST_F(CheckTest, ASnifferThatCannotBeLoadedStopsBothCommands) {
    struct Case {
        const char* dll;
        std::string message;
    };
    const fs::path sniffers = dir / "Sniffers";
    fs::create_directory(sniffers);
    // A library that loads but has no Sniff.
    fs::create_symlink(fs::path(QUILLON_BIN_DIR) / "libarmat.so", sniffers / "nosniff.so");
    state.sniffersFolder = sniffers;
    for (const Case& c :
         {Case{"missing.so",
               std::string("message: missing.so | ") + text::kLibraryNotLoadedCaption},
          Case{"../Sniffers/nosniff.so",
               std::string("message: ../Sniffers/nosniff.so | ") + text::kLibraryNotLoadedCaption},
          Case{"nosniff.so", "message: SniffEntry point cannot be found in library nosniff.so!"}}) {
        SCOPED_TRACE(c.dll);
        AttachModel(DriverModelXml(c.dll));
        for (bool withTicket : {true, false}) {
            // The log is cleared per command so each is compared with exactly one message.
            ui.log.clear();
            ui.files = {File("a.pdf", Pdf("a"))};
            const SubmitOutcome out =
                withTicket ? SendFilesWithTicket(state, ui) : SendFilesWithoutTicket(state, ui);
            EXPECT_EQ(out.end, SubmitOutcome::End::Failed);
            EXPECT_EQ(ui.log, std::vector<std::string>{c.message});
        }
    }
    EXPECT_EQ(OutputCount(), 0u);
}

TEST_F(CheckTest, AnEmulationWithoutASnifferSendsEveryFile) {
    // Emulation 5 matches neither sniffer entry (1 and 2), so the library is never loaded and both
    // non-PDF files go out.
    AttachModel(DriverModelXml("missing.so"));  // never loaded: no entry has value 5
    SetEmulation(5);
    ui.files = {File("a.txt", "not a pdf"), File("b.txt", "nor this")};
    const SubmitOutcome out = SendFilesWithTicket(state, ui);
    EXPECT_EQ(out.end, SubmitOutcome::End::Completed);
    EXPECT_EQ(out.sent, 2);
    EXPECT_TRUE(out.refused.empty());
    EXPECT_EQ(OutputCount(), 2u);
}

// The editor's commit runs during the send, and the JTIPAddress field then holds this host's own
// IPv4 text.
TEST_F(CheckTest, TheTicketEditorCommitsAndTheSenderAddressIsWrittenBeforeRendering) {
    bool committed = false;
    state.commitToRecord = [&] { committed = true; };
    ui.files = {File("a.pdf", Pdf("a"))};
    EXPECT_EQ(SendFilesWithTicket(state, ui).end, SubmitOutcome::End::Completed);
    EXPECT_TRUE(committed);
    EXPECT_EQ(FieldText("JTIPAddress"), OwnIPv4Address());
}

}  // namespace
}  // namespace quillon::test
