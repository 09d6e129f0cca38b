// Stopping the window's hot folders: the file being sent may finish, but the window does not
// hang silently while it does.
#pragma once

#include <QDialog>

namespace quillon {

class HotFolderRunner;

// Asks the runner to end after the file being sent; when that takes more than a moment, shows a
// small modal with an Abort button (and Escape) that aborts the file. Returns once the runner
// has ended.
void StopHotFolders(QWidget* parent, HotFolderRunner& runner);

class HotFolderStopDlg : public QDialog {
    Q_OBJECT
public:
    HotFolderStopDlg(HotFolderRunner& runner, QWidget* parent);
    // Escape and the close button abort the file; the dialog goes when the runner has ended.
    void reject() override;

private:
    HotFolderRunner& runner_;
};

}  // namespace quillon
