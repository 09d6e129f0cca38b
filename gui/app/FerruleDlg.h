// The main window: the queue and ticket lists, the menu, the expand/collapse button and the
// ticket editor's area. A view over the Workspace, which holds the state and the rules: every
// command and selection goes there, and Sync() shows what it then holds.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include "core/workspace/Workspace.h"
#include "gui/app/MainMenu.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace quillon {
class HistoryWindow;
class HotFolderRunner;
}  // namespace quillon

namespace quillon::app {

// What the window asks of the world outside: tests replace each part.
struct WindowSeams {
    IPrompt* prompt = nullptr;  // questions and messages; required
    QueueDialogRunner queueDialog;
    TicketDialogRunner ticketDialog;
    // The progress window, file chooser and "Files not processed" window of one submission.
    std::function<std::unique_ptr<ISubmitUI>(QWidget* window)> submitUI;
    // Shows a help file (the help viewer).
    std::function<void(const std::filesystem::path&)> openHelp;
    // The Settings dialog on the held settings; true when confirmed.
    std::function<bool(WindowSettings&)> options;
    // The Hot Folders dialog, choosing among the workspace's queues and tickets.
    std::function<void(const Workspace&)> hotFolders;
    // The About box with the Copyright text of Quillon.ini.
    std::function<void(const std::filesystem::path& quillonIni)> about;
    // The desktop opens a web or mail link, or a folder.
    std::function<void(const QUrl&)> openUrl;
    bool buildEditor = true;  // false: no ticket editor widgets (benchmarks of the lists alone)
};

class CFerruleDlg : public QMainWindow {
    Q_OBJECT
public:
    CFerruleDlg(Folders folders, WindowSeams seams, QWidget* parent = nullptr);
    ~CFerruleDlg() override;

    // Reads the settings and the queue list and shows the state of the current queue.
    void Initialise();

    Workspace& workspace() { return *ws_; }
    // The dialogs are given once the window exists to be their parent.
    WindowSeams& seams() { return seams_; }
    const MainMenu& menu() const { return menu_; }
    QTreeWidget* queueList() const { return queueList_; }
    QTreeWidget* ticketList() const { return ticketList_; }
    QPushButton* expandButton() const { return expandButton_; }
    QGroupBox* editorArea() const { return editorArea_; }
    // What the last send did, in the status bar, with a link to its jobs in the job history.
    QLabel* sendStatus() const { return sendStatus_; }
    // The Job History window with the jobs of ids marked and the newest of them selected; made
    // on the first call.
    HistoryWindow* ShowHistory(const std::set<std::int64_t>& ids = {});
    HistoryWindow* historyWindow() const;
    // Sends job id of the job history again, as quillon-cli resend does.
    void SendAgain(std::int64_t id);
    QWidget* editorWidget() const;
    // The actions the queue list's context menu offers: the Queues menu without Exit and its
    // separator.
    QList<QAction*> QueueContextActions() const;
    // The help file that the Help key opens for the widget with the focus.
    std::filesystem::path ContextHelpFile() const;
    // The hot folders this window runs (Options), or null.
    HotFolderRunner* hotFolderRunner() const { return hotFolders_.get(); }

    void RunCommand(Command c);
    void ToggleExpanded();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The Delete key in each list.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Files dragged onto the window.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildWidgets();
    // Reads the window settings and opens the window where and as large as they say, on the
    // screen.
    void PlaceWindow();
    void BuildStatusBar();
    void Connect();
    void Sync();
    void SyncQueueRows();
    void SyncTicketRows();
    void ShowExpandState();
    // The window's size at its first start, with or without the editor.
    QSize DefaultSize(bool expanded) const;
    void TakeViewSettings();
    void SetContentsEnabled(bool enabled);
    void ShowContextMenu(QTreeWidget* list, const QPoint& pos);

    // files: chosen already (dropped on the window); none: the file chooser asks.
    void SendFiles(bool withTicket, std::vector<std::string> files = {});
    void Send(const SendRequest& request);
    void OpenHelp(const std::filesystem::path& file);
    void Finish(CloseResult result);
    // Starts or stops the window's hot folders as the settings say.
    void RunHotFolders(bool run);

    WindowSeams seams_;
    std::unique_ptr<Workspace> ws_;
    MainMenu menu_;
    QTreeWidget* queueList_ = nullptr;
    QTreeWidget* ticketList_ = nullptr;
    QPushButton* expandButton_ = nullptr;
    QGroupBox* editorArea_ = nullptr;
    QWidget* formHost_ = nullptr;  // in the editor area's scroll area; holds the editor
    int widthAddedByEditor_ = 0;   // by the last Show: what Hide takes back
    QLabel* sendStatus_ = nullptr;
    std::set<std::int64_t> lastSendJobs_;  // in the job history; the status line links to them
    QPointer<HistoryWindow> history_;
    QPointer<QWidget> editor_;   // the current editor's widget, owned by the workspace
    std::string modelHelpFile_;  // kept when the editor goes
    bool syncing_ = false;       // list changes made by Sync() are no selection
    bool closing_ = false;       // Exit ran the close steps already
    std::unique_ptr<HotFolderRunner> hotFolders_;
};

}  // namespace quillon::app
