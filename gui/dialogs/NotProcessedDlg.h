// The "Files not processed" window: the files the sniffer refused, and the box that turns the
// window off for later submissions.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;

namespace quillon {

class NotProcessedDlg : public QDialog {
    Q_OBJECT
public:
    NotProcessedDlg(const std::vector<std::string>& list, bool dontShowErrors,
                    QWidget* parent = nullptr);
    // The box's state after OK; the state it was opened with otherwise.
    bool DontShowErrors() const { return dontShowErrors_; }

    void accept() override;

private:
    QCheckBox* box_ = nullptr;
    bool dontShowErrors_;
};

bool ShowNotProcessedWindow(QWidget* parent, const std::vector<std::string>& list,
                            bool dontShowErrors);

}  // namespace quillon
