// The About box: the program's name and version and the notice from Quillon.ini.
#pragma once

#include <filesystem>

#include <QDialog>

namespace quillon {

class AboutDlg : public QDialog {
    Q_OBJECT
public:
    // Reads Copyright from quillonIni now, so a changed notice shows at the next opening.
    explicit AboutDlg(const std::filesystem::path& quillonIni, QWidget* parent = nullptr);
};

void ShowAboutBox(QWidget* parent, const std::filesystem::path& quillonIni);

}  // namespace quillon
