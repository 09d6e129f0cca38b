// The message boxes behind IPrompt and the submission's questions: buttons, answers, icons and
// captions.
#include <QAbstractButton>
#include <QMessageBox>

#include "../gui_dialogs/DialogSupport.h"
#include "gui/adapters/MessageBoxPrompt.h"
#include "gui/adapters/QtSubmitUI.h"

namespace quillon::test {
namespace {

// What a message box showed, recorded before the press closes it.
struct Shown {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool hasCancel = false;
};

// Presses button on the next message box and notes what it showed.
void Press(Shown& shown, QMessageBox::StandardButton button) {
    // Press is called before the call that opens the box, because that call does not return until
    // the box is answered.
    WhenModal([&shown, button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        // hasCancel is true only when the box has a Cancel button.
        shown = {box->windowTitle(), box->text(), box->icon(),
                 box->button(QMessageBox::Cancel) != nullptr};
        Click(box->button(button));
    });
}

TEST(MessageBoxPrompt, AnswersAndIcons) {
    MessageBoxPrompt prompt(nullptr);
    Shown shown;
    // Each row gives the buttons offered, the button pressed and the answer Ask must return.
    const std::tuple<PromptButtons, QMessageBox::StandardButton, PromptAnswer> asks[] = {
        {PromptButtons::YesNo, QMessageBox::Yes, PromptAnswer::Yes},
        {PromptButtons::YesNo, QMessageBox::No, PromptAnswer::No},
        {PromptButtons::YesNoCancel, QMessageBox::Cancel, PromptAnswer::Cancel}};
    for (const auto& [buttons, press, answer] : asks) {
        Press(shown, press);
        EXPECT_EQ(prompt.Ask("Save it ?", QuestionIcon::Question, buttons), answer);
        // Every box gets the caption Quillon and a question icon; only YesNoCancel adds a Cancel
        // button.
        EXPECT_EQ(shown.title, "Quillon");
        EXPECT_EQ(shown.text, "Save it ?");
        EXPECT_EQ(shown.icon, QMessageBox::Question);
        EXPECT_EQ(shown.hasCancel, buttons == PromptButtons::YesNoCancel);
    }
    // Error maps to the Critical icon; Information and Warning keep their own names.
    const std::pair<MessageIcon, QMessageBox::Icon> icons[] = {
        {MessageIcon::Information, QMessageBox::Information},
        {MessageIcon::Warning, QMessageBox::Warning},
        {MessageIcon::Error, QMessageBox::Critical}};
    for (const auto& [icon, boxIcon] : icons) {
        Press(shown, QMessageBox::Ok);
        prompt.Tell("The Queue name cannot be empty !", icon);
        EXPECT_EQ(shown.icon, boxIcon);
    }
}

// Esc must never be read as No where No drops unsaved work.
TEST(MessageBoxPrompt, EscapeAnswersCancelWhenOfferedElseNo) {
    MessageBoxPrompt prompt(nullptr);
    for (const auto& [buttons, answer] :
         {std::pair{PromptButtons::YesNoCancel, PromptAnswer::Cancel},
          std::pair{PromptButtons::YesNo, PromptAnswer::No}}) {
        // Escape is sent to the box itself, not to one of its buttons.
        WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(prompt.Ask("Save it ?", QuestionIcon::Question, buttons), answer);
    }
}

TEST(SubmitUIMessages, AskHasYesNoCancelAndMessagesKeepTheirCaption) {
    class NoFiles : public IFileChooser {
        // Present only because QtSubmitUI needs a file chooser; no file is chosen in this test.
        bool ChooseFiles(QWidget*, std::vector<std::string>&) override { return false; }
    } chooser;
    QWidget main;
    QtSubmitUI ui(&main, chooser);
    Shown shown;
    Press(shown, QMessageBox::No);
    EXPECT_EQ(ui.Ask("The Ticket list is empty. Do you want to add a new ticket now ?",
                     QuestionIcon::Question, PromptButtons::YesNoCancel),
              PromptAnswer::No);
    EXPECT_TRUE(shown.hasCancel);
    Press(shown, QMessageBox::Ok);
    // The third argument becomes the window title and the first becomes the text.
    ui.Tell("sniff.so", MessageIcon::Error, "Error ! A required library can not be loaded !");
    EXPECT_EQ(shown.title, "Error ! A required library can not be loaded !");
    EXPECT_EQ(shown.text, "sniff.so");
    Press(shown, QMessageBox::Ok);
    // Without a caption the title falls back to Quillon.
    ui.Tell("An error has occured while attempting connection !", MessageIcon::Warning);
    EXPECT_EQ(shown.title, "Quillon");
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
}

}  // namespace
}  // namespace quillon::test
