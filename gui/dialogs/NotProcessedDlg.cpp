/*
 * Shows the files a submission refused in a read-only, unwrapped text list with a "do not show
 * again" box and an OK button, and reports the box's state back. The constructor builds the list
 * from the refused files and seeds the box from the caller's flag. accept copies the box into
 * dontShowErrors_, so only OK changes the flag; Escape or the close button keep the value the
 * dialog opened with. ShowNotProcessedWindow runs the dialog modally and returns that flag.
 */
#include "gui/dialogs/NotProcessedDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/submit/NotProcessed.h"
#include "core/submit/SubmitMessages.h"
#include "gui/dialogs/DialogIds.h"
#include "gui/dialogs/Naming.h"

namespace quillon {

NotProcessedDlg::NotProcessedDlg(const std::vector<RefusedFile>& refused, bool dontShowErrors,
                                 QWidget* parent)
    : QDialog(parent), dontShowErrors_(dontShowErrors) {
    Named(this, "notProcessedWindow", submit_text::kFilesNotProcessedCaption);
    setWindowTitle(submit_text::kFilesNotProcessedCaption);
    auto* text = Named(new QPlainTextEdit, ids::kNotProcessedList, "Files not processed");
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The edit control takes \n as its line break.
    const std::vector<std::string> list = MakeNotProcessedList(refused, " — ");
    text->setPlainText(QString::fromStdString(NotProcessedText(list)).replace("\r\n", "\n"));
    box_ = Named(new QCheckBox("Do not show this dialog again"), ids::kDontShowAgain,
                 "Do not show this dialog again");
    box_->setChecked(dontShowErrors);
    auto* ok = Named(new QPushButton("OK"), ids::kOk, "OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &NotProcessedDlg::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(box_);
    bottom->addStretch();
    bottom->addWidget(ok);
    auto* top = new QVBoxLayout(this);
    top->addWidget(text);
    top->addLayout(bottom);
    resize(680, 300);  // wide enough for a path and its reason
}

void NotProcessedDlg::accept() {
    // The box is read only here, not on each toggle, so a change followed by Escape or the close
    // button is discarded.
    dontShowErrors_ = box_->isChecked();
    QDialog::accept();
}

bool ShowNotProcessedWindow(QWidget* parent, const std::vector<RefusedFile>& refused,
                            bool dontShowErrors) {
    NotProcessedDlg dialog(refused, dontShowErrors, parent);
    dialog.exec();
    // Returns the caller's own flag unless OK was pressed.
    return dialog.DontShowErrors();
}

}  // namespace quillon
