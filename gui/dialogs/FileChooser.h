// Where the Print commands get their files from. The window uses Qt's file dialog; tests put a
// list of their own in its place.
#pragma once

#include <string>
#include <vector>

#include <QPointer>

class QFileDialog;
class QWidget;

namespace quillon {

class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // Full paths of the chosen files in order; false when the person does not confirm.
    virtual bool ChooseFiles(QWidget* parent, std::vector<std::string>& paths) = 0;
};

// The "Print Dialog": several existing files at once, PDF, TIFF or all files. One dialog is
// made on first use and reused, so it opens where the last submission's files were.
class PrintFileChooser : public IFileChooser {
public:
    ~PrintFileChooser() override;
    bool ChooseFiles(QWidget* parent, std::vector<std::string>& paths) override;
    // The dialog as it will open (made on first call).
    QFileDialog& Dialog(QWidget* parent);

private:
    QPointer<QFileDialog> dialog_;
};

}  // namespace quillon
