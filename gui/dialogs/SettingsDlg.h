// The Options command's "Settings Dialog": whether the files not processed are listed after a
// submission, how long the transports wait on a printer, how long and how many jobs the job
// history keeps, whether a send waits for each IPP job to end, and whether the window runs the
// hot folders.
#pragma once

#include <QDialog>

#include "core/platform/Settings.h"

class QCheckBox;
class QSpinBox;

namespace quillon {

class SettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDlg(const WindowSettings& settings, QWidget* parent = nullptr);
    // The dialog's values written into settings (after OK).
    void Apply(WindowSettings& settings) const;

private:
    QCheckBox* display_ = nullptr;
    QSpinBox* connect_ = nullptr;
    QSpinBox* idle_ = nullptr;
    QSpinBox* historyDays_ = nullptr;
    QSpinBox* historyJobs_ = nullptr;
    QCheckBox* ippWait_ = nullptr;
    QSpinBox* ippWaitTimeout_ = nullptr;
    QCheckBox* runHotFolders_ = nullptr;
};

// Shows the dialog modally; OK changes DontShowErrors, the two timeouts, the history's two
// limits, the IPP wait and RunHotFolders, Cancel nothing.
bool RunSettingsDialog(QWidget* parent, WindowSettings& settings);

}  // namespace quillon
