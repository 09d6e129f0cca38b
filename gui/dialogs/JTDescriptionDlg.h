// The dialog in which the person names a new job ticket. OK runs the check the workspace gives.
#pragma once

#include <string>

#include <QDialog>

#include "core/platform/Prompt.h"
#include "core/workspace/Workspace.h"

class QLineEdit;

namespace quillon {

inline constexpr char kTicketDialogCaption[] = "Job Ticket Description";

class CJTDescriptionDlg : public QDialog {
    Q_OBJECT
public:
    CJTDescriptionDlg(TicketNameCheck check, IPrompt& prompt, QWidget* parent = nullptr);

    // After OK: the person's entries.
    std::string name;
    std::string description;

    void accept() override;

private:
    TicketNameCheck check_;
    IPrompt& prompt_;
    QLineEdit* name_ = nullptr;
    QLineEdit* description_ = nullptr;
};

// The workspace's ticket dialog runner over Qt.
TicketDialogRunner MakeTicketDialogRunner(QWidget* parent, IPrompt& prompt);

}  // namespace quillon
