// The "Files not processed" window: the files the sniffer refused, each with its reason, and the
// box that turns the window off for later submissions.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "core/submit/NotProcessed.h"

class QCheckBox;

namespace quillon {

class NotProcessedDlg : public QDialog {
    Q_OBJECT
public:
    NotProcessedDlg(const std::vector<RefusedFile>& refused, bool dontShowErrors,
                    QWidget* parent = nullptr);
    // The box's state after OK; the state it was opened with otherwise.
    bool DontShowErrors() const { return dontShowErrors_; }

    void accept() override;

private:
    QCheckBox* box_ = nullptr;
    bool dontShowErrors_;
};

bool ShowNotProcessedWindow(QWidget* parent, const std::vector<RefusedFile>& refused,
                            bool dontShowErrors);

}  // namespace quillon
