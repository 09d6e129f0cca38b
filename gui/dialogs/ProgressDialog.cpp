/*
 * Drives the modeless submission progress window. ScaledBar maps 64-bit counts onto QProgressBar's
 * int range, and CProgressDialog owns two of them: one stepped per file and one per block of the
 * current file. The caller calls Open with the file count, then NextFile, SetFileRange and
 * NextBlock for each file, ShowTexts for the labels, and finally Close. Cancel and Abort only emit
 * signals. The window stays up until Close, because reject and closeEvent turn Escape and the
 * window system's close into a Cancel press.
 */
#include "gui/dialogs/ProgressDialog.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/submit/SubmitMessages.h"
#include "gui/dialogs/DialogIds.h"
#include "gui/dialogs/Naming.h"

namespace quillon {

void ScaledBar::SetRange(std::int64_t total) {
    total_ = std::max<std::int64_t>(total, 0);
    done_ = 0;
    // Ceiling division keeps total_ / scale_ at most kMaxBarSteps: for 3,000,000 blocks, scale_ is
    // (3,000,000 + 1,048,575) / 1,048,576 = 3 and the bar runs 0 .. 1,000,000.
    scale_ = (total_ + kMaxBarSteps - 1) / kMaxBarSteps;
    // A total of 0 gives a scale of 0 above; this floor of 1 keeps Step and the range from
    // dividing by it.
    scale_ = std::max<std::int64_t>(scale_, 1);
    // A range of 0 .. 0 would make Qt draw a busy bar.
    bar_->setRange(0, static_cast<int>(std::max<std::int64_t>(total_ / scale_, 1)));
    bar_->setValue(0);
}

void ScaledBar::Step() {
    ++done_;
    // Capped at the bar's maximum, so steps past the total leave the bar full; with scale_ 3 the
    // bar moves once every three steps.
    const auto value = std::min<std::int64_t>(done_ / scale_, bar_->maximum());
    bar_->setValue(static_cast<int>(value));
}

namespace {

QProgressBar* Bar(int id, const QString& name) {
    auto* bar = Named(new QProgressBar, id, name);
    bar->setTextVisible(false);
    bar->setMinimumWidth(320);
    return bar;
}

// Two texts on one line: one at the left, one at the right.
QHBoxLayout* Row(QLabel* left, QLabel* right) {
    auto* row = new QHBoxLayout;
    row->addWidget(left);
    row->addStretch();
    row->addWidget(right);
    return row;
}

}  // namespace

CProgressDialog::CProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog),
      files_(Bar(ids::kFilesBar, "Total progress")),
      blocks_(Bar(ids::kBlocksBar, "File progress")) {
    Named(this, "progressWindow", "Progress");
    setModal(false);
    auto* frame = new QFrame;
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(2);
    auto* total = Named(new QLabel("Total progress"), ids::kTotalLabel, "Total progress");
    processing_ = Named(new QLabel("Processing"), ids::kProcessingLabel, "Processing");
    processing_->setTextFormat(Qt::PlainText);
    processing_->setMinimumWidth(320);
    fileOf_ = Named(new QLabel, "fileOf", "File of files");
    bytes_ = Named(new QLabel, "bytesSent", "Bytes sent");
    rate_ = Named(new QLabel, "rate", "Rate");
    fileOf_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rate_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cancel_ = Named(new QPushButton("Cancel"), ids::kCancel, "Cancel");
    auto* abort = Named(new QPushButton("&Abort"), ids::kAbort, "Abort");
    cancel_->setAutoDefault(false);
    abort->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Grey at once: the transfer only looks at the request before the next file.
        cancel_->setEnabled(false);
        cancel_->repaint();
        emit cancelPressed();
    });
    connect(abort, &QPushButton::clicked, this, &CProgressDialog::abortPressed);

    auto* bars = new QVBoxLayout(frame);
    bars->addLayout(Row(total, fileOf_));
    bars->addWidget(files_.Widget());
    bars->addSpacing(6);
    bars->addWidget(processing_);
    bars->addWidget(blocks_.Widget());
    bars->addLayout(Row(bytes_, rate_));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(abort);
    bars->addSpacing(6);
    bars->addLayout(buttons);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(frame);
}

void CProgressDialog::Open(int fileCount, const QString& title, QWidget* over) {
    setWindowTitle(title);
    files_.SetRange(fileCount);
    // A block count of 0 leaves the file bar empty at 0 of 1 until SetFileRange gives the first
    // file's blocks.
    blocks_.SetRange(0);
    processing_->setText("Processing");
    ShowTexts({});
    cancel_->setEnabled(true);
    // Reset so that a close request during this run presses Cancel again instead of closing the
    // window.
    closing_ = false;
    adjustSize();
    if (over) {
        const QPoint centre = over->mapToGlobal(over->rect().center());
        // Puts the window's centre on over's centre in global coordinates; with no over, the
        // window keeps its last position.
        move(centre - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void CProgressDialog::NextFile(const QString& fileName) {
    files_.Step();
    processing_->setText(submit_text::kProcessingFile + fileName);
    // Paints at once instead of waiting for the event loop, which only runs when the transfer
    // pumps messages.
    repaint();
}

void CProgressDialog::SetFileRange(std::int64_t blockCount) {
    blocks_.SetRange(blockCount);
}

void CProgressDialog::NextBlock() {
    blocks_.Step();
}

void CProgressDialog::ShowTexts(const TransferTexts& texts) {
    fileOf_->setText(QString::fromStdString(texts.file));
    bytes_->setText(QString::fromStdString(texts.bytes));
    rate_->setText(QString::fromStdString(texts.rate));
}

void CProgressDialog::Close() {
    // Set before hiding so that a closeEvent from now on is let through instead of being turned
    // into Cancel.
    closing_ = true;
    hide();
}

void CProgressDialog::reject() {
    // Once Cancel is greyed, a second Escape does nothing, so cancelPressed is emitted at most
    // once per Open.
    if (cancel_->isEnabled()) cancel_->click();
}

void CProgressDialog::closeEvent(QCloseEvent* event) {
    if (closing_) return QDialog::closeEvent(event);
    // Ignoring the event keeps the window shown; only Close ends it.
    event->ignore();
    reject();
}

}  // namespace quillon
