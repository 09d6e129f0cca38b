// The program's working state and the rules of the main window without widgets: the queue list
// and its modified flag, the current queue and ticket, the attached model with its record and
// sniffer list, the ticket list, the window settings and the ticket folder; the queue and ticket
// commands and the close path. The window shows this state and forwards its events here; the
// command line drives the same operations.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/history/JobHistory.h"
#include "core/platform/Folders.h"
#include "core/platform/Prompt.h"
#include "core/platform/Settings.h"
#include "core/queues/PrintQueue.h"
#include "core/queues/QueueListFile.h"
#include "core/queues/QueueListLock.h"
#include "core/submit/SubmitDriver.h"
#include "core/tickets/JobTicket.h"
#include "core/tickets/ModelBinding.h"
#include "core/tickets/TicketFiles.h"
#include "core/workspace/Commands.h"
#include "core/workspace/QueueDialogModel.h"
#include "core/workspace/TicketEditor.h"

namespace quillon {

// Runs the queue dialog on model: shows it, and on each OK calls ok(), which runs the checks
// and, when they pass, writes the values into the record and gives none; otherwise it gives the
// text to show with a warning icon while the dialog stays open. True when the dialog ended with
// a passing OK, false on Cancel.
using QueueDialogRunner = std::function<bool(
    QueueDialogModel& model, const std::function<std::optional<std::string>()>& ok)>;

// What the ticket description dialog gives on OK.
struct TicketEntry {
    std::string name;
    std::string description;
};
// The checks of a new ticket name (CheckNewTicketName against the listed tickets): the problem
// to show, with its icon, or none.
using TicketNameCheck = std::function<std::optional<TicketNameProblem>(const std::string& name)>;
// Runs the ticket description dialog: on each OK calls check(name); a problem is shown while
// the dialog stays open. The entries of a passing OK; none on Cancel.
using TicketDialogRunner = std::function<std::optional<TicketEntry>(const TicketNameCheck& check)>;

struct AddTicketResult {
    bool added = false;
    std::string name;             // the name used
    std::string description;      // the description used
    bool nameCut = false;         // the entered name was cut to fit a file name
    bool descriptionCut = false;  // the entered description was cut to 255 characters
};

// Why the ticket list of the shown queue is empty, when it is.
enum class ShownModel {
    NoQueue,      // no queue is shown
    NoModelFile,  // the queue's model description does not exist
    NoRecord,     // the model could not be attached (no record for the version, or an error)
    Attached,     // the model is attached; the list holds its tickets
};

// What a front end lends to one send: the person's side of the submission (questions, file
// chooser, progress), and its own queue and ticket dialogs, which a Yes to "add a queue?" or
// "add a ticket?" runs as the Add commands do. Without a dialog the offer ends the send.
struct SendFrontEnd {
    ISubmitUI& ui;
    QueueDialogRunner queueDialog;
    TicketDialogRunner ticketDialog;
};

struct SendRequest {
    bool withTicket = true;
    // For this send only, over ConnectTimeout and IdleTimeout of Ferrule.ini.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> idleTimeout;
    // IPP: follow each job until it ends, for at most waitTimeout (also how long a busy
    // printer is asked again); each unset: IppWaitForJobs and IppWaitTimeout of Ferrule.ini.
    std::optional<bool> waitForJobs;
    std::optional<std::chrono::milliseconds> waitTimeout;
    // Refused files are listed whatever DontShowErrors says, and the setting is left alone (the
    // command line, whose list is no window to switch off).
    bool alwaysListRefused = false;
    // Where the send came from, as the job history records it.
    std::string origin = "window";
    // The hot folder that sent it, recorded beside the origin "hotfolder".
    std::string hotFolder;
    // Files chosen already (the command line's, dropped on the window, or a job sent again):
    // no file chooser.
    std::vector<std::string> files;
    // Told as each file's job ends, before the next file goes (a hot folder marks its sent
    // files at once, so that a watcher killed later does not send them again).
    std::function<void(const FileJob&)> jobEnded;
};

enum class CloseResult {
    Ignored,  // busy: a submission is running
    Stay,     // the person chose Cancel, or the ticket or the queue list could not be saved
    Close,
    Hide,  // an automation client holds the program
};

inline constexpr std::size_t kMaxTicketDescriptionChars = 255;
inline constexpr char kEditorDialogName[] = "JTDialog";

class Workspace {
public:
    Workspace(Folders folders, IPrompt& prompt, TicketEditorFactory editorFactory = {});
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // --- start ---------------------------------------------------------------------------
    // Reads Ferrule.ini into Settings().
    void LoadSettings(const ScreenGeometry& screen);
    // Takes the lock beside the queue list until SaveQueues or the end of the workspace, for a
    // read-modify-write that nobody may interleave (the command line). False after a message.
    bool HoldQueueListLock();
    // Reads Ferrule.que. An unreadable list stays empty and read-only.
    QueueListState LoadQueues();
    // The window's initialisation: command states, the queue row CurrentQueue selected (which
    // shows its tickets), and the list marked unchanged.
    void Initialise();

    // --- state ---------------------------------------------------------------------------
    const Folders& folders() const { return folders_; }
    const std::vector<CPrintQueue>& Queues() const { return queues_; }
    bool QueueListReadOnly() const { return listState_ == QueueListState::Unreadable; }
    bool QueueListModified() const { return queueListModified_; }
    // The row of the current queue, or -1.
    int CurrentQueueRow() const { return currentRow_; }
    CPrintQueue* CurrentQueue();
    // The first queue of that name (every command picks the same one), or -1.
    int FindQueue(const std::string& name) const;

    const std::vector<TicketRow>& TicketRows() const { return rows_; }
    int SelectedTicketRow() const { return selectedRow_; }  // -1: none
    const CJobTicket& CurrentTicket() const { return ticket_; }
    // The file the current ticket was read from or is saved to; empty when there is none.
    const std::filesystem::path& CurrentTicketFile() const { return ticketFile_; }
    ModelBinding& Model() { return binding_; }
    ShownModel Shown() const { return shown_; }
    ITicketEditor* Editor() { return editor_.get(); }
    const std::filesystem::path& TicketFolder() const { return ticketFolder_; }
    WindowSettings& Settings() { return settings_; }
    // A send runs: closing is refused, and a second send is not started.
    bool Busy() const { return busy_; }

    // Which commands are enabled now.
    CommandStates Commands() const;

    // --- sending ---------------------------------------------------------------------------
    // The one way files are sent, whoever sends them: offers a queue when the list is empty and
    // a ticket when the queue has none, requires a selected ticket, then runs the submission
    // with the timeouts, the LPR job numbers and DontShowErrors kept here.
    SubmitOutcome Send(const SendRequest& request, SendFrontEnd& frontEnd);

    // --- job history -----------------------------------------------------------------------
    // History.sqlite, opened on first use (rows of this host's dead programs are marked
    // interrupted then); none, after one warning, when it cannot be used.
    JobHistory* History();
    // Drops the jobs beyond HistoryDays and HistoryMaxJobs of the settings (the window's start).
    void PruneHistory();
    // Sending job id again: shows its queue (or queueName, which must be of the same model and
    // version), checks that its file is still the one sent (a changed one only with force or a
    // Yes), and puts the recorded ticket values into the record. The request that sends it, or
    // none after a message.
    std::optional<SendRequest> PrepareResend(std::int64_t id, const std::string& queueName,
                                             bool force);

    // --- queues --------------------------------------------------------------------------
    // A queue row was selected (by the person or the program). Cancel to the changed ticket's
    // question keeps the shown queue.
    void SelectQueue(int row);
    bool AddQueue(const QueueDialogRunner& dialog);
    bool EditQueue(const QueueDialogRunner& dialog);
    bool DeleteQueue();
    // Writes Ferrule.que. When another program changed it since it was loaded, asks first: Yes
    // writes over it, No reloads the file in place of this list, Cancel leaves both. True when
    // the file now holds the list shown (written or reloaded).
    bool SaveQueues();

    // --- tickets -------------------------------------------------------------------------
    // A ticket row was selected (by the person or the program); -1 when the selection was
    // cleared by the person. Removing rows is no selection. Cancel to the changed ticket's
    // question keeps the selected row.
    void SelectTicket(int row);
    // Rebuilds the ticket list and the editor for the queue of row (-1: none).
    void ShowQueueTickets(int row);
    // Add and Clone: a new ticket with the values shown now.
    AddTicketResult AddTicket(const TicketDialogRunner& dialog);
    // Writes the current ticket to its own file (CurrentTicketFile()).
    bool SaveTicket();
    bool DeleteTicket();
    // Reads the selected row's file again.
    bool ReloadTicket();
    void ResetTicketToDefaults();
    // Offers to save a changed ticket before it leaves the editor. True to go on: nothing was
    // changed, or Yes saved it, or No dropped it, and the editor's changed mark is cleared. False
    // to stay: Cancel, or the save failed; the editor keeps the changes and its mark.
    bool TicketChangedPrompt();

    // --- settings and close ----------------------------------------------------------------
    // Writes the timeouts and the history's limits at once (the Options dialog); false after a
    // message.
    bool SaveOptions();
    CloseResult Close(bool automationHeld);
    CloseResult Exit();

private:
    CloseResult CloseSteps();
    void SaveSettingsNow();
    bool RefuseReadOnly();
    bool ReloadQueues();
    void MarkQueueListChanged();
    void SetTicketCommands(bool enabled);
    bool LoadTicketFile(const std::filesystem::path& file);
    void BuildEditorView();
    TicketEditorHooks EditorHooks();
    void Detach();
    // Lints a model the first time a queue shows it and reports its errors once.
    void LintOnce(const std::filesystem::path& model);
    bool ReadyToSend(bool withTicket, SendFrontEnd& frontEnd, SubmitOutcome& outcome);
    SubmitState ForSubmission(const SendRequest& request, IPrompt& prompt);

    Folders folders_;
    IPrompt& prompt_;
    TicketEditorFactory editorFactory_;
    QueueDialogModel queueDialog_;

    std::vector<CPrintQueue> queues_;
    QueueListState listState_ = QueueListState::Missing;
    QueueListStamp stamp_;
    std::optional<QueueListLock> lock_;
    bool queueListModified_ = false;
    int currentRow_ = -1;

    CJobTicket ticket_;
    std::filesystem::path ticketFile_;  // its header may give another name
    ModelBinding binding_;
    ShownModel shown_ = ShownModel::NoQueue;
    std::unique_ptr<ITicketEditor> editor_;
    int pageIndex_ = 0;
    std::vector<TicketRow> rows_;
    int selectedRow_ = -1;
    std::filesystem::path ticketFolder_;
    std::set<std::filesystem::path> lintedModels_;
    WindowSettings settings_;
    CommandStates flags_;  // as the commands switched them; Commands() adds what follows state
    bool busy_ = false;
    std::unique_ptr<JobHistory> history_;
    bool historyTried_ = false;
};

}  // namespace quillon
