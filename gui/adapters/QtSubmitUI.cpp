#include "gui/adapters/QtSubmitUI.h"

#include <QCoreApplication>

#include "gui/adapters/MessageBoxPrompt.h"
#include "gui/dialogs/NotProcessedDlg.h"

namespace quillon {

QtSubmitUI::QtSubmitUI(QWidget* mainWindow, IFileChooser& chooser)
    : mainWindow_(mainWindow), chooser_(chooser), progress_(new CProgressDialog(mainWindow)) {
    QObject::connect(progress_, &CProgressDialog::cancelPressed, progress_,
                     [this] { RequestCancel(); });
    QObject::connect(progress_, &CProgressDialog::abortPressed, progress_,
                     [this] { RequestAbort(); });
}

QtSubmitUI::~QtSubmitUI() {
    delete progress_.data();
}

PromptAnswer QtSubmitUI::Ask(const std::string& text, QuestionIcon icon, PromptButtons buttons) {
    return AskMessageBox(mainWindow_, text, icon, buttons);
}

void QtSubmitUI::Tell(const std::string& text, MessageIcon icon, const std::string& caption) {
    // Over the progress window while it is open, so the message is not hidden behind it.
    QWidget* parent = progress_->isVisible() ? progress_.data() : mainWindow_.data();
    ShowMessageBox(parent, text, caption, icon);
}

void QtSubmitUI::NextFile(const std::string& fileName) {
    progress_->NextFile(QString::fromStdString(fileName));
}

void QtSubmitUI::SetFileRange(std::int64_t blockCount) {
    progress_->SetFileRange(blockCount);
}

void QtSubmitUI::NextBlock() {
    progress_->NextBlock();
}

void QtSubmitUI::PumpMessages() {
    if (CancelRequested() && AbortRequested()) return;
    QCoreApplication::processEvents();
}

bool QtSubmitUI::ShowNotProcessed(const std::vector<std::string>& list, bool dontShowErrors) {
    return ShowNotProcessedWindow(mainWindow_, list, dontShowErrors);
}

bool QtSubmitUI::ChooseFiles(std::vector<std::string>& paths) {
    return chooser_.ChooseFiles(mainWindow_, paths);
}

void QtSubmitUI::OnShowProgress(int fileCount) {
    progress_->Open(fileCount, mainWindow_);
}

void QtSubmitUI::OnHideProgress() {
    progress_->Close();
}

}  // namespace quillon
