// The dialog in which the person names a new job ticket. OK runs CheckNewTicketName.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "core/platform/Prompt.h"
#include "core/workspace/Workspace.h"

class QLineEdit;

namespace quillon {

inline constexpr char kTicketDialogCaption[] = "Job Ticket Description";

class CJTDescriptionDlg : public QDialog {
    Q_OBJECT
public:
    CJTDescriptionDlg(std::vector<std::string> existingNames, IPrompt& prompt,
                      QWidget* parent = nullptr);

    // After OK: the person's entries.
    std::string name;
    std::string description;

    void accept() override;

private:
    std::vector<std::string> existingNames_;
    IPrompt& prompt_;
    QLineEdit* name_ = nullptr;
    QLineEdit* description_ = nullptr;
};

// The workspace's ticket dialog runner over Qt.
TicketDialogRunner MakeTicketDialogRunner(QWidget* parent, IPrompt& prompt);

}  // namespace quillon
