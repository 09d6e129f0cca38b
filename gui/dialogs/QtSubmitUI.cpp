/*
 * Implements the submit UI with Qt. Questions and messages become message boxes over the main
 * window, or over the progress window while it shows. File progress is forwarded to one
 * CProgressDialog made with the main window as its parent. The dialog's Cancel and Abort signals
 * feed RequestCancel and RequestAbort, which PumpMessages checks before letting Qt handle pending
 * events. The hooks addQueue, addTicket and onBusy are optional and skipped when unset.
 */
#include "gui/dialogs/QtSubmitUI.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "gui/dialogs/MessageBoxPrompt.h"
#include "gui/dialogs/Naming.h"
#include "gui/dialogs/NotProcessedDlg.h"

namespace quillon {

CQtSubmitUI::CQtSubmitUI(QWidget* mainWindow, IFileChooser& chooser)
    : mainWindow_(mainWindow), chooser_(chooser), progress_(new CProgressDialog(mainWindow)) {
    // Using progress_ as the context object drops both connections when the dialog is destroyed.
    QObject::connect(progress_, &CProgressDialog::cancelPressed, progress_,
                     [this] { RequestCancel(); });
    QObject::connect(progress_, &CProgressDialog::abortPressed, progress_,
                     [this] { RequestAbort(); });
}

CQtSubmitUI::~CQtSubmitUI() {
    delete progress_.data();
}

Answer CQtSubmitUI::Ask(const std::string& text) {
    QMessageBox box(QMessageBox::Question, kProgramCaption, QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, mainWindow_);
    Named(&box, "question", QString::fromStdString(text));
    // Escape and the close button come back through the default case as Cancel.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

void CQtSubmitUI::ShowMessage(const std::string& text, const std::string& caption,
                              MessageIcon icon) {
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

void CQtSubmitUI::AddQueue(SubmitState& state) {
    if (addQueue) addQueue(state);
}

std::string CQtSubmitUI::AddTicket(SubmitState& state) {
    // Returns an empty string when no ticket hook is set.
    return addTicket ? addTicket(state) : std::string();
}

void CQtSubmitUI::OnShowProgress(int fileCount) {
    progress_->Open(fileCount, mainWindow_);
    if (onBusy) onBusy(true);
}

void CQtSubmitUI::OnHideProgress() {
    // Busy is cleared before the window hides, the reverse of the order in OnShowProgress.
    if (onBusy) onBusy(false);
    progress_->Close();
}

}  // namespace quillon
