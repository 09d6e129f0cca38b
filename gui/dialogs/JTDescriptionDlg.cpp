/*
 * Builds the modal dialog that names a new job ticket and wraps it in the workspace's runner.
 * accept copies both fields into the public members before the name check, so the runner reads
 * them only after a check has passed and the dialog closed with OK.
 */
#include "gui/dialogs/JTDescriptionDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dialogs/DialogIds.h"
#include "gui/dialogs/Naming.h"

namespace quillon {

inline constexpr int kMaxTicketFieldChars = 255;

CJTDescriptionDlg::CJTDescriptionDlg(TicketNameCheck check, IPrompt& prompt, QWidget* parent)
    : QDialog(parent), check_(std::move(check)), prompt_(prompt) {
    Named(this, "ticketDialog", kTicketDialogCaption);
    setWindowTitle(kTicketDialogCaption);
    name_ = Named(new QLineEdit, ids::kTicketName, "Name");
    description_ = Named(new QLineEdit, ids::kTicketDescription, "Description");
    for (QLineEdit* e : {name_, description_})
        e->setMaxLength(kMaxTicketFieldChars);

    auto* grid = new QGridLayout;
    const std::pair<const char*, QLineEdit*> rows[] = {{"&Name", name_},
                                                       {"&Description", description_}};
    int row = 0;
    for (const auto& [text, edit] : rows) {
        const QString plain = Plain(text);
        // Each label's object name is "label." followed by Plain of its caption; setBuddy makes
        // the ampersand shortcut move focus to the field beside it.
        auto* label = Named(new QLabel(text), QStringLiteral("label.") + plain, plain);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
    }
    grid->setColumnStretch(1, 1);

    auto* ok = Named(new QPushButton("OK"), ids::kOk, "OK");
    auto* cancel = Named(new QPushButton("Cancel"), ids::kCancel, "Cancel");
    ok->setDefault(true);
    // Only OK is the default, so Enter in either field presses OK rather than Cancel.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CJTDescriptionDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CJTDescriptionDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    setMinimumWidth(380);
}

void CJTDescriptionDlg::accept() {
    name = name_->text().toStdString();
    description = description_->text().toStdString();
    // A refused name shows the check's text and icon and returns without closing, keeping what was
    // typed so the person can change it and try again.
    if (const auto problem = check_(name)) {
        prompt_.Tell(problem->text, problem->icon);
        return;
    }
    QDialog::accept();
}

TicketDialogRunner MakeTicketDialogRunner(QWidget* parent, IPrompt& prompt) {
    // The prompt is captured by reference and must outlive the runner; each call builds a fresh
    // dialog and gives nothing unless it ends with OK.
    return [parent, &prompt](const TicketNameCheck& check) -> std::optional<TicketEntry> {
        CJTDescriptionDlg dialog(check, prompt, parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return TicketEntry{dialog.name, dialog.description};
    };
}

}  // namespace quillon
