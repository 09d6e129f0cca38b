// A workspace over a scratch user folder and a models folder of two small models, with a
// scripted prompt and a recording editor.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../core_data/DataTestSupport.h"
#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "core/workspace/Workspace.h"

namespace quillon::test {

// Answers questions from a script, in order; a question the script does not expect fails the
// test and is answered No. Records every question and message.
class ScriptedPrompt : public IPrompt {
public:
    // Every question is recorded in asked and log before the script is consulted, so even
    // unexpected questions are counted. An expected question's text is checked against the
    // script's next entry, and that entry's answer is returned whether or not it matched.
    PromptAnswer Ask(const std::string& text, QuestionIcon, PromptButtons) override {
        asked.push_back(text);
        log.push_back("ask: " + text);
        if (script.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return PromptAnswer::No;
        }
        auto [expected, answer] = script.front();
        script.pop_front();
        EXPECT_EQ(text, expected);
        return answer;
    }
    using IPrompt::Tell;
    // Records the icon and text for checks on told.back(), and adds the text to the shared log
    // between questions and editor calls.
    void Tell(const std::string& text, MessageIcon icon, const std::string&) override {
        told.emplace_back(icon, text);
        log.push_back("tell: " + text);
    }
    // Queues one answer. Questions must come in the order Expect was called, and a test checks
    // script.empty() to see all were asked.
    void Expect(const std::string& question, PromptAnswer answer) {
        script.emplace_back(question, answer);
    }

    // Pending questions with their answers, consumed from the front by Ask.
    std::deque<std::pair<std::string, PromptAnswer>> script;
    std::vector<std::string> asked;
    std::vector<std::pair<MessageIcon, std::string>> told;
    // Shared with each RecordingEditor, so one list shows questions, messages and editor calls in
    // their true order.
    std::vector<std::string> log;  // questions and messages in order, shared with the editor
};

// Writes every call into a log; the modified flag is set by the test.
class RecordingEditor : public ITicketEditor {
public:
    // The log is held by reference and must outlive the editor; in the fixture it is prompt_.log.
    // page is what PageIndex reports back.
    explicit RecordingEditor(std::vector<std::string>& log, int page) : log_(log), page_(page) {}
    void CommitToRecord() override { log_.push_back("commit"); }
    bool RefreshFromRecord() override {
        log_.push_back("refresh");
        return true;
    }
    void EvaluateAllConstraints() override { log_.push_back("evaluate"); }
    bool IsModified() const override { return modified; }
    // Every call is logged, even one that leaves the flag as it was, so tests can see the
    // workspace clear it.
    void SetModified(bool m) override {
        modified = m;
        log_.push_back(m ? "modified" : "unmodified");
    }
    void SetLoading(bool loading) override { log_.push_back(loading ? "loading" : "loaded"); }
    int PageIndex() const override { return page_; }

    // Only the test sets this; field changes never do, so a test decides whether the ticket counts
    // as changed.
    bool modified = false;

private:
    std::vector<std::string>& log_;
    int page_;
};

// Model Mini with two version ranges. JTCopies defaults to 1 in 3.0 to 3.9 and to 2 in 2.0 to 2.9,
// so Copies tells which version's record is loaded.
inline constexpr char kMiniModel[] =
    R"(<JTDescription xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<Miscellaneous><Model>Mini</Model></Miscellaneous>
<Version MinVersion="3.0" MaxVersion="3.9" ReleasedVersions="3.0,3.1"><Data><JTData><DataItem name="JobTicket"><Field name="JTCopies" xsi:type="WordField" length="2" defaultValue="1"/></DataItem></JTData></Data></Version>
<Version MinVersion="2.0" MaxVersion="2.9" ReleasedVersions="2.0"><Data><JTData><DataItem name="JobTicket"><Field name="JTCopies" xsi:type="WordField" length="2" defaultValue="2"/></DataItem></JTData></Data></Version>
</JTDescription>)";

// A model whose version has no record.
inline constexpr char kBareModel[] = R"(<JTDescription>
<Miscellaneous><Model>Bare</Model></Miscellaneous>
<Version MinVersion="1.0" MaxVersion="1.9" ReleasedVersions="1.0"/>
</JTDescription>)";

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered before any workspace is built, so the component the model uses can be
        // created.
        RegisterBuiltComponent();
        folders_.installFolder = dir_ / "install";
        folders_.modelsFolder = dir_ / "install" / "Models";
        folders_.sniffersFolder = dir_ / "install" / "Sniffers";
        folders_.userFolder = dir_ / "user";
        folders_.ticketRoot = dir_ / "user" / "JobTickets";
        folders_.queueFolder = dir_ / "user" / "Queues";
        fs::create_directories(folders_.ticketRoot);
        fs::create_directories(folders_.queueFolder);
        // The models folder is created by writing the two model files into it; the ticket and
        // queue folders start empty.
        WriteBytes(folders_.modelsFolder / "Mini.xml", kMiniModel);
        WriteBytes(folders_.modelsFolder / "Bare.xml", kBareModel);
    }

    // The fixed ipAddress only fills the field, and the ticket name defaults to none.
    static CPrintQueue Queue(const std::string& name, const std::string& model = "Mini",
                             const std::string& version = "3.0", const std::string& ticket = "") {
        CPrintQueue q;
        q.name = name;
        q.model = model;
        q.version = version;
        q.ticketName = ticket;
        q.ipAddress = 0x0A000007;
        return q;
    }

    void WriteQueues(const std::vector<CPrintQueue>& queues) {
        WriteBytes(folders_.QueueListFile(), WriteQueueList(queues));
    }

    // Files live under the ticket root in a folder named after the model, as <name>.jt2. Only Mini
    // is used here.
    fs::path TicketFile(const std::string& name, const std::string& model = "Mini") {
        return folders_.ticketRoot / model / (name + ".jt2");
    }

    // The same layout the workspace itself writes, so tests can compare a saved file byte for byte
    // with it.
    static std::string TicketText(const std::string& name, int copies,
                                  const std::string& version = "3.0",
                                  const std::string& description = "") {
        return "Name=" + name + "\nDescription=" + description +
               "\nModel=Mini\nVersion=" + version + "\nJTCopies=" + std::to_string(copies) + "\n";
    }

    void WriteTicket(const std::string& name, int copies, const std::string& version = "3.0",
                     const std::string& description = "") {
        WriteBytes(TicketFile(name), TicketText(name, copies, version, description));
    }

    // A started workspace, as the window starts it.
    Workspace& Start() {
        // The factory records each source it is given and builds a RecordingEditor on the shared
        // log. editor_ points at the newest, while the workspace owns it through the returned
        // pointer.
        ws_ = std::make_unique<Workspace>(folders_, prompt_, [this](const TicketEditorSource& s) {
            sources_.push_back(s);
            auto e = std::make_unique<RecordingEditor>(prompt_.log, s.pageIndex);
            editor_ = e.get();
            return e;
        });
        // Settings are loaded before the queues, then Initialise builds the first editor. Tests
        // rely on this order, and on an empty settings argument here.
        ws_->LoadSettings({});
        ws_->LoadQueues();
        ws_->Initialise();
        return *ws_;
    }

    int Copies() {
        armat::Variant v;
        // Reads element 0 of JTCopies from the model's component, failing the test unless the call
        // returns S_OK.
        EXPECT_EQ(ws_->Model().Component()->get_FieldValue(armat::Bstr("JTCopies"), 0, &v),
                  armat::S_OK);
        return static_cast<int>(armat::detail::IntegerValue(v));
    }

    void SetCopies(int copies) {
        // ASSERT inside a void helper only ends this helper on failure, not the calling test.
        ASSERT_EQ(ws_->Model().Component()->put_FieldValue(armat::Bstr("JTCopies"), 0,
                                                           armat::Variant::I4(copies)),
                  armat::S_OK);
    }

    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (const TicketRow& r : ws_->TicketRows())
            names.push_back(r.name);
        return names;
    }

    // Scratch folder holding both install and user trees for one test.
    TempDir dir_;
    Folders folders_;
    ScriptedPrompt prompt_;
    std::unique_ptr<Workspace> ws_;
    // Not owned: points at the newest editor the workspace's factory built.
    RecordingEditor* editor_ = nullptr;
    // One entry per editor built, in order, so tests can see how many were built and from what.
    std::vector<TicketEditorSource> sources_;
};

}  // namespace quillon::test
