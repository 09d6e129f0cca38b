/*
 * Stops a HotFolderRunner in two steps. StopHotFolders asks it to end and waits a moment, and only
 * if it is still running opens a modal HotFolderStopDlg. The dialog checks the runner every 100 ms
 * and accepts itself once it has ended, while Abort and Escape call RequestStop(2).
 */
#include "gui/dialogs/HotFolderStopDlg.h"

#include <chrono>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/hotfolders/HotFolderRunner.h"
#include "gui/dialogs/Naming.h"

namespace quillon {

namespace {

// An idle watcher ends within a quarter of a second; longer means a file is being sent.
constexpr std::chrono::milliseconds kMoment{700};

}  // namespace

HotFolderStopDlg::HotFolderStopDlg(HotFolderRunner& runner, QWidget* parent)
    : QDialog(parent), runner_(runner) {
    Named(this, "hotFolderStopDialog", "Stopping the hot folders");
    setWindowTitle("Quillon");
    setModal(true);
    const QString text = QStringLiteral("Waiting for the hot folder's file being sent to finish…");
    auto* label = Named(new QLabel(text), "hotFolderStopText", text);
    auto* abort = Named(new QPushButton("Abort"), "abort", "Abort");
    connect(abort, &QPushButton::clicked, this, [this, abort] {
        // Disabled after the first click, so the request goes out once.
        abort->setEnabled(false);
        runner_.RequestStop(2);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(abort);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(buttons);

    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this] {
        // A zero wait checks without blocking the event loop.
        if (runner_.WaitEnded(std::chrono::milliseconds(0))) accept();
    });
    poll->start(100);
}

void HotFolderStopDlg::reject() {
    // QDialog::reject is not called, so Escape never closes the dialog; only the poll's accept
    // does.
    runner_.RequestStop(2);
}

void StopHotFolders(QWidget* parent, HotFolderRunner& runner) {
    runner.RequestStop(1);
    if (!runner.WaitEnded(kMoment)) {
        HotFolderStopDlg dialog(runner, parent);
        dialog.exec();
    }
    // Reached after the runner ended, whether within the moment or while the dialog was shown.
    runner.Stop(1);
}

}  // namespace quillon
