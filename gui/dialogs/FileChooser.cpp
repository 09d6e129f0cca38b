/*
 * Builds the Print Dialog once and runs it for each Print command. Dialog makes and sets up the
 * QFileDialog on its first call, and ChooseFiles runs it modally and copies its selected files
 * into paths as standard strings.
 */
#include "gui/dialogs/FileChooser.h"

#include <QFileDialog>

#include "gui/dialogs/Naming.h"

namespace quillon {

PrintFileChooser::~PrintFileChooser() {
    // QPointer reads null once a parent has already destroyed the dialog, and deleting a null
    // pointer does nothing, so this is sound whether or not a parent was given.
    delete dialog_.data();
}

QFileDialog& PrintFileChooser::Dialog(QWidget* parent) {
    // Later calls ignore parent, so the dialog keeps its first parent and the folder it was last
    // left in.
    if (dialog_) return *dialog_;
    // Qt's own dialog: the native ones ignore custom labels.
    dialog_ = new QFileDialog(parent, QStringLiteral("Print Dialog"));
    Named(dialog_.data(), "printFileDialog", QStringLiteral("Print Dialog"));
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    dialog_->setFileMode(QFileDialog::ExistingFiles);
    dialog_->setAcceptMode(QFileDialog::AcceptOpen);
    dialog_->setLabelText(QFileDialog::Accept, QStringLiteral("Print"));
    dialog_->setLabelText(QFileDialog::Reject, QStringLiteral("Cancel"));
    dialog_->setLabelText(QFileDialog::LookIn, QStringLiteral("Look in:"));
    dialog_->setLabelText(QFileDialog::FileName, QStringLiteral("File name:"));
    dialog_->setLabelText(QFileDialog::FileType, QStringLiteral("Files of type:"));
    dialog_->setNameFilters({QStringLiteral("PDF Files (*.pdf)"),
                             QStringLiteral("TIFF Files(*.tif *.tiff)"),
                             QStringLiteral("All Files (*)")});
    return *dialog_;
}

bool PrintFileChooser::ChooseFiles(QWidget* parent, std::vector<std::string>& paths) {
    // Cleared first, so a cancelled dialog leaves the caller an empty vector.
    paths.clear();
    QFileDialog& dialog = Dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    for (const QString& f : dialog.selectedFiles())
        paths.push_back(f.toStdString());
    // An accepted dialog with no selected files still counts as no choice.
    return !paths.empty();
}

}  // namespace quillon
