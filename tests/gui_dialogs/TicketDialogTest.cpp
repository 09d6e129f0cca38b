// The ticket description dialog: the workspace's checks, shown in order, and the runner.
#include <QLineEdit>
#include <QPushButton>

#include "DialogSupport.h"
#include "gui/dialogs/DialogIds.h"
#include "gui/dialogs/JTDescriptionDlg.h"

namespace quillon::test {
namespace {

// One row: the name typed, the message expected on OK, and that message's icon.
struct NameCase {
    const char* name;
    const char* message;  // "" when OK closes the dialog
    MessageIcon icon;
};

class TicketNameChecks : public ::testing::TestWithParam<NameCase> {};

TEST_P(TicketNameChecks, GiveTheirMessageAndKeepTheDialogOpen) {
    const NameCase& c = GetParam();
    RecordingPrompt prompt;
    // The check refuses names already used, here Letter and Poster; the description is never
    // checked.
    CJTDescriptionDlg dialog(
        [](const std::string& name) {
            return CheckNewTicketName(name, {"Letter", "Poster"});
        },
        prompt);
    dialog.show();
    QTest::keyClicks(Find<QLineEdit>(&dialog, ids::kTicketName), QString::fromUtf8(c.name));
    QTest::keyClicks(Find<QLineEdit>(&dialog, ids::kTicketDescription), "for the fair");
    Click(Find<QPushButton>(&dialog, ids::kOk));
    // An empty message means OK must pass.
    if (*c.message == '\0') {
        // gtest evaluates the streamed text only when the check fails, so told[0] then exists.
        EXPECT_TRUE(prompt.told.empty()) << prompt.told[0].text;
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.name, c.name);
        EXPECT_EQ(dialog.description, "for the fair");
        return;
    }
    ASSERT_EQ(prompt.told.size(), 1u);
    EXPECT_EQ(prompt.told[0].text, c.message);
    EXPECT_EQ(prompt.told[0].icon, c.icon);
    EXPECT_TRUE(dialog.isVisible());
}

const char kBadCharacters[] = "The job Ticket name should not contain characters : \\/:*?\"<>| ";

// Slash and bar give the bad-character warning, and a duplicate gives an error rather than a
// warning. Matching is case-sensitive, so letter passes, and a name with non-ASCII letters passes
// too. The icon of a passing row is not read.
INSTANTIATE_TEST_SUITE_P(
    Table, TicketNameChecks,
    ::testing::Values(NameCase{"", "The Job ticket name cannot be empty !", MessageIcon::Warning},
                      NameCase{"a/b", kBadCharacters, MessageIcon::Warning},
                      NameCase{"a|b", kBadCharacters, MessageIcon::Warning},
                      NameCase{"Letter", "A job ticket with this name already exists !",
                               MessageIcon::Error},
                      NameCase{"letter", "", MessageIcon::Warning},
                      NameCase{"Épreuve 2", "", MessageIcon::Warning}));

TEST(TicketDialog, FieldsTakeAtMost255CharactersAndCancelChecksNothing) {
    RecordingPrompt prompt;
    const TicketDialogRunner run = MakeTicketDialogRunner(nullptr, prompt);
    std::vector<std::string> checked;
    const TicketNameCheck check = [&](const std::string& name) {
        checked.push_back(name);
        return std::optional<TicketNameProblem>();
    };
    WhenModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Job Ticket Description");
        auto* name = Find<QLineEdit>(w, ids::kTicketName);
        // The field keeps the first 255 of the 300 characters.
        name->setText(QString(300, 'n'));
        EXPECT_EQ(name->text().size(), 255);
        ExpectAccessKeysOnEveryField(w, "ticket dialog");
        Screenshot(w, "ticket-dialog");
        Click(Find<QPushButton>(w, ids::kOk));
    });
    // The runner calls the check once on OK and returns the entry; the check gets the name already
    // cut to 255.
    const auto entry = run(check);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, std::string(255, 'n'));
    EXPECT_EQ(checked, std::vector<std::string>{entry->name});

    WhenModal([](QWidget* w) { Click(Find<QPushButton>(w, ids::kCancel)); });
    // Cancel gives an empty result without calling the check.
    EXPECT_FALSE(run(check));
    EXPECT_EQ(checked.size(), 1u);
    EXPECT_TRUE(prompt.told.empty());
}

}  // namespace
}  // namespace quillon::test
