// The queue dialog: a view of QueueDialogModel. The checks and resets live in the model; the
// dialog shows its values and takes back what the person typed.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QDialog>

#include "core/platform/Prompt.h"
#include "core/workspace/Workspace.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillon {

class IPAddressEdit;

// Picks a folder for a folder queue; an empty text when the person cancels.
using FolderChooser = std::function<QString(QWidget* parent)>;

// Qt's folder dialog titled "Browsing", with a path box, starting at the desktop.
QString ChooseFolderWithDialog(QWidget* parent);

inline constexpr char kQueueDialogCaption[] = "Queue Management Dialog";

class CManageQueueDlg : public QDialog {
    Q_OBJECT
public:
    using OkCheck = std::function<std::optional<std::string>()>;

    // Shows model's values; OK calls ok and shows the text it gives with a warning icon.
    CManageQueueDlg(QueueDialogModel& model, OkCheck ok, IPrompt& prompt,
                    QWidget* parent = nullptr);

    void SetHelp(std::function<void()> help) { help_ = std::move(help); }
    void SetFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

    void accept() override;

private:
    void Build();
    void ShowModels();
    void ShowVersions();
    void ShowValues();
    void TakeValues();
    void ApplyLayout();
    void ClickType(int type);
    void Browse();
    void TestPrinter();

    QueueDialogModel& model_;
    OkCheck ok_;
    IPrompt& prompt_;
    std::function<void()> help_;
    FolderChooser chooseFolder_ = ChooseFolderWithDialog;

    QLineEdit* name_ = nullptr;
    QLineEdit* description_ = nullptr;
    QComboBox* models_ = nullptr;
    QComboBox* versions_ = nullptr;
    QRadioButton* raw_ = nullptr;
    QRadioButton* ipp_ = nullptr;
    QRadioButton* lpr_ = nullptr;
    QRadioButton* folder_ = nullptr;
    QLabel* addressLabel_ = nullptr;
    IPAddressEdit* address_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLabel* queueLabel_ = nullptr;
    QLineEdit* queueOrFolder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* test_ = nullptr;
};

// The workspace's queue dialog runner over Qt: a fresh CManageQueueDlg per Add and Edit.
QueueDialogRunner MakeQueueDialogRunner(QWidget* parent, IPrompt& prompt,
                                        std::function<void()> help,
                                        FolderChooser chooser = ChooseFolderWithDialog);

}  // namespace quillon
