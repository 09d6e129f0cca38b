/*
 * Drives a submission's Qt side: message boxes, a progress dialog held through a QPointer, and a
 * TransferMeter whose texts the dialog shows. OnShowProgress starts the meter and opens the
 * dialog. NextFile, SetFileRange and NextBlock then move the dialog and the meter forward
 * together. PumpMessages refreshes the texts when the meter says they are due and lets Qt process
 * events, which is when the dialog's cancel and abort buttons raise their requests.
 */
#include "gui/adapters/QtSubmitUI.h"

#include <QCoreApplication>

#include "core/submit/BlockTransfer.h"
#include "gui/adapters/MessageBoxPrompt.h"
#include "gui/dialogs/NotProcessedDlg.h"

namespace quillon {

QtSubmitUI::QtSubmitUI(QWidget* mainWindow, IFileChooser& chooser)
    : mainWindow_(mainWindow), chooser_(chooser), progress_(new CProgressDialog(mainWindow)) {
    // The dialog is both sender and context, so these connections end with it and cannot call back
    // after it is deleted.
    QObject::connect(progress_, &CProgressDialog::cancelPressed, progress_,
                     [this] { RequestCancel(); });
    QObject::connect(progress_, &CProgressDialog::abortPressed, progress_,
                     [this] { RequestAbort(); });
}

QtSubmitUI::~QtSubmitUI() {
    // Deleted here rather than left to the main window; the QPointer is null if the window already
    // destroyed it.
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
    meter_.NextFile();
    progress_->ShowTexts(meter_.Texts(TransferMeter::Clock::now()));
}

void QtSubmitUI::SetFileRange(std::int64_t blockCount, std::uint64_t length) {
    progress_->SetFileRange(blockCount);
    meter_.StartData(length, kTransferBlockSize);
    progress_->ShowTexts(meter_.Texts(TransferMeter::Clock::now()));
}

void QtSubmitUI::NextBlock() {
    progress_->NextBlock();
    meter_.Block();
}

void QtSubmitUI::PumpMessages() {
    // After every block and in every wait on a printer, so the rate falls while it holds.
    if (const auto now = TransferMeter::Clock::now(); ProgressShown() && meter_.Due(now))
        progress_->ShowTexts(meter_.Texts(now));
    // Once both a cancel and an abort have been requested, events are no longer processed.
    if (CancelRequested() && AbortRequested()) return;
    QCoreApplication::processEvents();
}

bool QtSubmitUI::ShowNotProcessed(const std::vector<RefusedFile>& refused, bool dontShowErrors) {
    return ShowNotProcessedWindow(mainWindow_, refused, dontShowErrors);
}

bool QtSubmitUI::ChooseFiles(std::vector<std::string>& paths) {
    return chooser_.ChooseFiles(mainWindow_, paths);
}

void QtSubmitUI::OnShowProgress(int fileCount, const std::string& queueName) {
    meter_.Start(fileCount, TransferMeter::Clock::now());
    progress_->Open(fileCount, QString::fromStdString(ProgressTitle(queueName)), mainWindow_);
}

void QtSubmitUI::OnHideProgress() {
    progress_->Close();
}

}  // namespace quillon
