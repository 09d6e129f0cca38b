// Tools > Hot Folders: the hot folder list with each one's state and counts as the running
// watchers report them, and a form to add or edit one. The list file and the checks are core's.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "core/hotfolders/HotFolder.h"
#include "core/queues/PrintQueue.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quillon {

class Workspace;

// What the dialogs choose from.
struct HotFolderChoices {
    std::filesystem::path userFolder;  // holds the list file and the watchers' status files
    std::vector<CPrintQueue> queues;
    // The names of the listed tickets of the queue's model and version.
    std::function<std::vector<std::string>(const CPrintQueue&)> tickets;
};

// Adds a hot folder, or changes the one it was opened on; OK saves it into the list, or shows
// why it cannot be and stays open.
class HotFolderForm : public QDialog {
    Q_OBJECT
public:
    HotFolderForm(const HotFolderChoices& choices, const HotFolder* editing, QWidget* parent);

private:
    void FillTickets();
    void Save();

    const HotFolderChoices& choices_;
    HotFolder hot_;        // the settings the form does not show are kept
    std::string editing_;  // the name the hot folder had; empty when adding
    QLineEdit* name_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QComboBox* queue_ = nullptr;
    QComboBox* ticket_ = nullptr;
    QLineEdit* archive_ = nullptr;
    QCheckBox* deleteSent_ = nullptr;
    QLineEdit* errors_ = nullptr;
    QLabel* message_ = nullptr;
};

class HotFoldersDlg : public QDialog {
    Q_OBJECT
public:
    HotFoldersDlg(HotFolderChoices choices, QWidget* parent = nullptr);
    // Reads the list file and the status files again.
    void Reload();

private:
    void Open(bool edit);
    // Changes the chosen hot folder in the list file (by its name), or says why it cannot.
    using ListChange =
        std::function<std::optional<std::string>(std::vector<HotFolder>&, const std::string&)>;
    void ChangeChosen(const ListChange& change);
    const HotFolder* Chosen() const;
    void UpdateButtons();
    std::filesystem::path ListFile() const;

    HotFolderChoices choices_;
    std::vector<HotFolder> list_;
    QTableWidget* table_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* pause_ = nullptr;
};

// The queues and tickets of the workspace, and its user folder.
HotFolderChoices HotFolderChoicesOf(const Workspace& ws);

// Shows the dialog modally.
void RunHotFoldersDialog(QWidget* parent, HotFolderChoices choices);

}  // namespace quillon
