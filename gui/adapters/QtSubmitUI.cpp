#include "gui/adapters/QtSubmitUI.h"

#include <QCoreApplication>

#include "gui/adapters/MessageBoxPrompt.h"
#include "gui/dialogs/NotProcessedDlg.h"

namespace quillon {

CQtSubmitUI::CQtSubmitUI(QWidget* mainWindow, IFileChooser& chooser)
    : mainWindow_(mainWindow), chooser_(chooser), progress_(new CProgressDialog(mainWindow)) {
    QObject::connect(progress_, &CProgressDialog::cancelPressed, progress_,
                     [this] { RequestCancel(); });
    QObject::connect(progress_, &CProgressDialog::abortPressed, progress_,
                     [this] { RequestAbort(); });
}

CQtSubmitUI::~CQtSubmitUI() {
    delete progress_.data();
}

PromptAnswer CQtSubmitUI::Ask(const std::string& text, QuestionIcon icon, PromptButtons buttons) {
    return AskMessageBox(mainWindow_, text, icon, buttons);
}

void CQtSubmitUI::Tell(const std::string& text, MessageIcon icon, const std::string& caption) {
    // Over the progress window while it is open, so the message is not hidden behind it.
    QWidget* parent = progress_->isVisible() ? progress_.data() : mainWindow_.data();
    ShowMessageBox(parent, text, caption, icon);
}

void CQtSubmitUI::NextFile(const std::string& fileName) {
    progress_->NextFile(QString::fromStdString(fileName));
}

void CQtSubmitUI::SetFileRange(std::int64_t blockCount) {
    progress_->SetFileRange(blockCount);
}

void CQtSubmitUI::NextBlock() {
    progress_->NextBlock();
}

void CQtSubmitUI::PumpMessages() {
    if (CancelRequested() && AbortRequested()) return;
    QCoreApplication::processEvents();
}

bool CQtSubmitUI::ShowNotProcessed(const std::vector<std::string>& list, bool dontShowErrors) {
    return ShowNotProcessedWindow(mainWindow_, list, dontShowErrors);
}

bool CQtSubmitUI::ChooseFiles(std::vector<std::string>& paths) {
    return chooser_.ChooseFiles(mainWindow_, paths);
}

void CQtSubmitUI::OnShowProgress(int fileCount) {
    progress_->Open(fileCount, mainWindow_);
    if (onBusy) onBusy(true);
}

void CQtSubmitUI::OnHideProgress() {
    if (onBusy) onBusy(false);
    progress_->Close();
}

}  // namespace quillon
