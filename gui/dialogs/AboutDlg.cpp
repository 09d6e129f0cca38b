#include "gui/dialogs/AboutDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "core/platform/Settings.h"
#include "gui/dialogs/DialogIds.h"
#include "gui/dialogs/Naming.h"

namespace quillon {

AboutDlg::AboutDlg(const std::filesystem::path& quillonIni, QWidget* parent) : QDialog(parent) {
    Named(this, "aboutBox", "About Quillon");
    setWindowTitle("About Quillon");
    QIcon icon = QApplication::windowIcon();
    // Without an application icon the style's computer icon stands in, so the picture is never
    // empty.
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    auto* bitmap = Named(new QLabel, ids::kAboutBitmap, "Quillon");
    bitmap->setPixmap(icon.pixmap(48, 48));
    bitmap->setAlignment(Qt::AlignTop);
    auto* version = Named(new QLabel("Quillon Version 1.1"), "version", "Quillon Version 1.1");
    const QString notice = QString::fromStdString(ReadInstallSettings(quillonIni).copyright);
    auto* copyright = Named(new QLabel(notice), ids::kCopyright, notice);
    // Plain text, so any markup in the notice from the settings file is shown as written.
    copyright->setTextFormat(Qt::PlainText);
    copyright->setWordWrap(true);
    copyright->setMinimumWidth(280);
    auto* ok = Named(new QPushButton("OK"), ids::kOk, "OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The picture spans both rows in column 0; column 1 takes the extra width.
    grid->addWidget(bitmap, 0, 0, 2, 1);
    grid->addWidget(version, 0, 1);
    grid->addWidget(copyright, 1, 1);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    grid->setHorizontalSpacing(16);
    grid->setColumnStretch(1, 1);
}

void ShowAboutBox(QWidget* parent, const std::filesystem::path& quillonIni) {
    AboutDlg(quillonIni, parent).exec();
}

}  // namespace quillon
