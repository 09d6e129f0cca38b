// The progress window of a submission: modeless, centred on the main window, titled with the
// queue, with a bar for the files and one for the blocks of the current file, which file of how
// many, the bytes sent and the rate. Cancel stops before the next file, Abort stops the current
// file; Escape presses Cancel and keeps the window open.
#pragma once

#include <cstdint>

#include <QDialog>

#include "core/submit/TransferMeter.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillon {

// A bar over a count of any size: the bar's int range is scaled down when the count is large.
class ScaledBar {
public:
    explicit ScaledBar(QProgressBar* bar) : bar_(bar) {}
    void SetRange(std::int64_t total);
    void Step();
    std::int64_t Done() const { return done_; }
    std::int64_t Total() const { return total_; }
    QProgressBar* Widget() const { return bar_; }

    static constexpr std::int64_t kMaxBarSteps = 1 << 20;

private:
    QProgressBar* bar_;
    std::int64_t total_ = 0;
    std::int64_t done_ = 0;
    std::int64_t scale_ = 1;
};

class CProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDialog(QWidget* parent = nullptr);

    // Clears the bars and texts, enables Cancel and shows the window with title centred on over.
    void Open(int fileCount, const QString& title, QWidget* over);
    void NextFile(const QString& fileName);
    void SetFileRange(std::int64_t blockCount);
    void NextBlock();
    // Which file of how many, the bytes sent and the rate.
    void ShowTexts(const TransferTexts& texts);
    void Close();

    const ScaledBar& FilesBar() const { return files_; }
    const ScaledBar& BlocksBar() const { return blocks_; }

    // Escape and closing by the window system press Cancel; only Close hides the window.
    void reject() override;

signals:
    void cancelPressed();
    void abortPressed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* processing_ = nullptr;
    QLabel* fileOf_ = nullptr;
    QLabel* bytes_ = nullptr;
    QLabel* rate_ = nullptr;
    QPushButton* cancel_ = nullptr;
    ScaledBar files_;
    ScaledBar blocks_;
    bool closing_ = false;
};

}  // namespace quillon
