// A submission's person-facing side in the window: message boxes, the progress window, the
// event pump, the "Files not processed" window and the file chooser.
#pragma once

#include <string>

#include <QPointer>

#include "core/submit/SubmitUI.h"
#include "core/submit/TransferMeter.h"
#include "gui/dialogs/FileChooser.h"
#include "gui/dialogs/ProgressDialog.h"

namespace quillon {

class QtSubmitUI : public ISubmitUI {
public:
    // mainWindow owns the progress window and is what it centres on; chooser outlives this.
    QtSubmitUI(QWidget* mainWindow, IFileChooser& chooser);
    ~QtSubmitUI() override;
    QtSubmitUI(const QtSubmitUI&) = delete;
    QtSubmitUI& operator=(const QtSubmitUI&) = delete;

    using IPrompt::Tell;
    PromptAnswer Ask(const std::string& text, QuestionIcon icon, PromptButtons buttons) override;
    void Tell(const std::string& text, MessageIcon icon, const std::string& caption) override;
    void NextFile(const std::string& fileName) override;
    void SetFileRange(std::int64_t blockCount, std::uint64_t length) override;
    void NextBlock() override;
    void PumpMessages() override;
    bool ShowNotProcessed(const std::vector<RefusedFile>& refused, bool dontShowErrors) override;
    bool ChooseFiles(std::vector<std::string>& paths) override;

    CProgressDialog& Progress() { return *progress_; }

protected:
    void OnShowProgress(int fileCount, const std::string& queueName) override;
    void OnHideProgress() override;

private:
    QPointer<QWidget> mainWindow_;
    IFileChooser& chooser_;
    QPointer<CProgressDialog> progress_;  // a child of the main window
    TransferMeter meter_;
};

}  // namespace quillon
