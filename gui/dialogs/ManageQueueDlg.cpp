/*
 * Shows a QueueDialogModel as the queue dialog and hands the person's edits back to it. Every
 * change follows one pattern: TakeValues copies the widgets into model_.values, a model call
 * reacts (PickModel, ClickType, the OK check), then ShowValues, ShowVersions or ApplyLayout redraw
 * from the model, so the model always sees what was typed before it changes anything. Radio
 * buttons carry their type as their numeric object name, offset by ids::kTypeBase.
 * MakeQueueDialogRunner builds one dialog per call.
 */
#include "gui/dialogs/ManageQueueDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/submit/IppPrinterQuery.h"
#include "gui/dialogs/DialogIds.h"
#include "gui/dialogs/IPAddressEdit.h"
#include "gui/dialogs/Naming.h"

namespace quillon {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A hidden control keeps its place, so switching the type does not move the others.
template <typename W>
W* KeepPlace(W* w) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
    return w;
}

QLabel* Label(const QString& objectName, const QString& text, QWidget* buddy) {
    auto* l = Named(new QLabel(text), objectName, Plain(text));
    l->setBuddy(buddy);
    return KeepPlace(l);
}

}  // namespace

QString ChooseFolderWithDialog(QWidget* parent) {
    // Starts at the desktop when that folder exists, otherwise at the home folder.
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QDir(start).exists()) start = QDir::homePath();
    QFileDialog dialog(parent, QStringLiteral("Browsing"), start);
    Named(&dialog, "folderBrowser", QStringLiteral("Browsing"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    // A cancel, or no selection, gives an empty string, which Browse treats as no choice.
    return dialog.selectedFiles().value(0);
}

CManageQueueDlg::CManageQueueDlg(QueueDialogModel& model, OkCheck ok, IPrompt& prompt,
                                 QWidget* parent)
    : QDialog(parent), model_(model), ok_(std::move(ok)), prompt_(prompt) {
    Named(this, "queueDialog", kQueueDialogCaption);
    setWindowTitle(kQueueDialogCaption);
    // Build creates every widget the Show calls fill; ApplyLayout comes last so the fields of the
    // current type are shown or hidden after they hold their values.
    Build();
    ShowModels();
    ShowVersions();
    ShowValues();
    ApplyLayout();
}

void CManageQueueDlg::Build() {
    name_ = Named(new QLineEdit, ids::kQueueName, "Name");
    name_->setMaxLength(static_cast<int>(kMaxQueueNameChars));
    description_ = Named(new QLineEdit, ids::kQueueDescription, "Description");
    description_->setMaxLength(static_cast<int>(kMaxQueueDescriptionChars));
    models_ = Named(new QComboBox, ids::kQueueModel, "Model");
    versions_ = Named(new QComboBox, ids::kQueueVersion, "Version");
    // The combos size to a minimum content length rather than their longest entry, so long model
    // names do not widen the dialog.
    for (QComboBox* c : {models_, versions_})
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto* type = Named(new QGroupBox("Type"), "typeGroup", "Type");
    raw_ = Named(new QRadioButton("TCP/IP &RAW"), ids::kTypeRaw, "TCP/IP RAW");
    lpr_ = Named(new QRadioButton("TCP/IP &LPR"), ids::kTypeLpr, "TCP/IP LPR");
    folder_ = Named(new QRadioButton("&FILE"), ids::kTypeFolder, "FILE");
    ipp_ = Named(new QRadioButton("&IPP"), ids::kTypeIpp, "IPP");
    auto* types = new QHBoxLayout(type);
    for (QRadioButton* w : {raw_, lpr_, folder_, ipp_})
        types->addWidget(w);
    types->addStretch();
    const std::pair<QRadioButton*, int> radios[] = {{raw_, ids::kTypeRaw},
                                                    {lpr_, ids::kTypeLpr},
                                                    {folder_, ids::kTypeFolder},
                                                    {ipp_, ids::kTypeIpp}};
    // Each button passes its id less ids::kTypeBase, the same offset ShowValues and TakeValues
    // apply to object names; the init-capture copies id because a structured binding cannot be
    // captured directly before C++20.
    for (const auto& [button, id] : radios)
        connect(button, &QRadioButton::clicked, this,
                [this, id = id] { ClickType(id - ids::kTypeBase); });

    address_ = KeepPlace(Named(new IPAddressEdit, ids::kIpAddress, "IP Address"));
    port_ = KeepPlace(Named(new QLineEdit, ids::kPort, "Port"));
    // Up to five digits are allowed; TakeValues turns any value above 65535 into 0.
    port_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), port_));
    port_->setMaxLength(5);
    queueOrFolder_ = KeepPlace(Named(new QLineEdit, ids::kQueueOrFolder, "Queue/Output Folder"));
    queueOrFolder_->setMaxLength(static_cast<int>(kMaxQueueOrFolderChars));
    browse_ = KeepPlace(Named(new QPushButton("..."), ids::kBrowse, "Browse for the folder"));
    browse_->setAutoDefault(false);
    browse_->setFixedWidth(browse_->fontMetrics().horizontalAdvance(browse_->text()) + 24);
    address_->setMaximumWidth(address_->fontMetrics().horizontalAdvance("255.255.255.255") + 24);
    port_->setMaximumWidth(port_->fontMetrics().horizontalAdvance("000000") + 24);
    connect(browse_, &QPushButton::clicked, this, &CManageQueueDlg::Browse);
    test_ = Named(new QPushButton("&Test"), "testPrinter", "Test the printer");
    test_->setAutoDefault(false);
    connect(test_, &QPushButton::clicked, this, &CManageQueueDlg::TestPrinter);
    // These three labels are kept in members so ApplyLayout can hide them with their fields and
    // retitle the queue/folder one.
    addressLabel_ = Label(QString::number(ids::kIpAddressLabel), "IP &Address", address_);
    portLabel_ = Label(QString::number(ids::kPortLabel), "&Port", port_);
    queueLabel_ =
        Label(QString::number(ids::kQueueOrFolderLabel), "&Queue/Output Folder", queueOrFolder_);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(Label("label.Name", "&Name", name_), row, 0);
    grid->addWidget(name_, row++, 1, 1, 2);
    grid->addWidget(Label("label.Description", "&Description", description_), row, 0);
    grid->addWidget(description_, row++, 1, 1, 2);
    grid->addWidget(Label("label.Model", "&Model", models_), row, 0);
    grid->addWidget(models_, row++, 1, 1, 2);
    grid->addWidget(Label("label.Version", "&Version", versions_), row, 0);
    grid->addWidget(versions_, row++, 1, 1, 2);
    grid->addWidget(type, row++, 0, 1, 3);
    grid->addWidget(addressLabel_, row, 0);
    grid->addWidget(address_, row++, 1);
    grid->addWidget(portLabel_, row, 0);
    grid->addWidget(port_, row++, 1);
    grid->addWidget(queueLabel_, row, 0);
    grid->addWidget(queueOrFolder_, row, 1);
    grid->addWidget(browse_, row, 2);
    grid->addWidget(test_, row++, 2);  // shown in place of the browser, for IPP
    grid->setColumnStretch(1, 1);
    // The queue/folder label changes its text with the type; the fields keep their place.
    grid->setColumnMinimumWidth(0, queueLabel_->sizeHint().width());

    auto* ok = Named(new QPushButton("OK"), ids::kOk, "OK");
    auto* cancel = Named(new QPushButton("Cancel"), ids::kCancel, "Cancel");
    auto* help = Named(new QPushButton("&Help"), ids::kHelp, "Help");
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    help->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CManageQueueDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CManageQueueDlg::reject);
    // Help does nothing until SetHelp gives a handler.
    connect(help, &QPushButton::clicked, this, [this] {
        if (help_) help_();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addSpacing(8);
    top->addStretch();
    top->addLayout(buttons);
    setMinimumWidth(460);

    // activated fires only on the person's choice, not on setCurrentIndex in ShowModels, so
    // redrawing does not loop back into PickModel; the version list is rebuilt for the newly
    // picked model.
    connect(models_, &QComboBox::activated, this, [this](int) {
        TakeValues();
        model_.PickModel(models_->currentText().toStdString());
        ShowVersions();
    });
    // The index is passed as is: ShowVersions fills the combo in the order of model_.Versions(),
    // so positions match.
    connect(versions_, &QComboBox::activated, this,
            [this](int index) { model_.PickVersion(static_cast<std::size_t>(index)); });
}

void CManageQueueDlg::ShowModels() {
    models_->clear();
    for (const std::string& m : model_.Models())
        models_->addItem(Q(m));
    // findText gives -1 when the stored model is not listed, leaving no model selected, and
    // TakeValues then reads an empty model.
    models_->setCurrentIndex(models_->findText(Q(model_.values.model), Qt::MatchExactly));
}

void CManageQueueDlg::ShowVersions() {
    versions_->clear();
    for (const ModelVersionEntry& v : model_.Versions())
        versions_->addItem(Q(v.displayText));
    const auto selected = model_.SelectedVersion();
    // With no selected version the combo shows nothing (index -1).
    versions_->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
}

void CManageQueueDlg::ShowValues() {
    const QueueDialogValues& v = model_.values;
    name_->setText(Q(v.name));
    description_->setText(Q(v.description));
    address_->SetAddress(v.ipAddress);
    port_->setText(QString::number(v.port));
    queueOrFolder_->setText(Q(v.queueOrFolder));
    // The button whose object name minus ids::kTypeBase equals the type is checked and the others
    // cleared; a type matching none leaves all unchecked.
    for (QRadioButton* r : {raw_, ipp_, lpr_, folder_})
        r->setChecked(r->objectName().toInt() - ids::kTypeBase == v.type);
}

void CManageQueueDlg::TakeValues() {
    QueueDialogValues& v = model_.values;
    v.name = name_->text().toStdString();
    v.description = description_->text().toStdString();
    v.model = models_->currentIndex() < 0 ? std::string() : models_->currentText().toStdString();
    v.versionText = versions_->currentText().toStdString();
    // With no button checked the type keeps its previous value.
    for (QRadioButton* r : {raw_, ipp_, lpr_, folder_})
        if (r->isChecked())
            v.type = static_cast<std::int16_t>(r->objectName().toInt() - ids::kTypeBase);
    // An address of fewer than four octets reads as 0.0.0.0, which the checks refuse; a
    // folder queue keeps the address it had.
    if (const auto address = address_->Address())
        v.ipAddress = *address;
    else if (v.type != kQueueFolder)
        v.ipAddress = 0;
    // An empty port, or one beyond 65535, reads as 0 rather than wrapping into the allowed range.
    bool number = false;
    const uint port = port_->text().toUInt(&number);
    // Example: "8080" gives 8080; "70000" parses but exceeds 65535, so it gives 0.
    v.port = number && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
    v.queueOrFolder = queueOrFolder_->text().toStdString();
}

void CManageQueueDlg::ApplyLayout() {
    const QueueTypeLayout l = model_.Layout();
    addressLabel_->setVisible(l.addressShown);
    address_->setVisible(l.addressShown);
    portLabel_->setVisible(l.portShown);
    port_->setVisible(l.portShown);
    port_->setReadOnly(l.portReadOnly);
    queueLabel_->setVisible(l.queueFieldShown);
    queueOrFolder_->setVisible(l.queueFieldShown);
    queueOrFolder_->setReadOnly(l.queueFieldReadOnly);
    browse_->setVisible(l.browseShown);
    test_->setVisible(l.testShown);
    // An empty label text from the model keeps the current caption and accessible names.
    if (!l.queueLabel.empty()) {
        // The leading ampersand keeps the label's shortcut to its buddy field.
        queueLabel_->setText(QStringLiteral("&") + Q(l.queueLabel));
        queueLabel_->setAccessibleName(Q(l.queueLabel));
        queueOrFolder_->setAccessibleName(Q(l.queueLabel));
    }
}

void CManageQueueDlg::ClickType(int type) {
    TakeValues();
    // The model may reset values for the new type, so the widgets are redrawn from it before the
    // layout switches.
    model_.ClickType(static_cast<std::int16_t>(type));
    ShowValues();
    ApplyLayout();
}

void CManageQueueDlg::Browse() {
    TakeValues();
    // The folder dialog is modal over this one; disabling this dialog would disable it too.
    const QString folder = chooseFolder_ ? chooseFolder_(this) : QString();
    if (folder.isEmpty()) return;
    // The folder is stored with native separators and redrawn; TakeValues ran first, so ShowValues
    // does not drop other edits.
    model_.values.queueOrFolder = QDir::toNativeSeparators(folder).toStdString();
    ShowValues();
}

void CManageQueueDlg::TestPrinter() {
    TakeValues();
    // Disabled during the query so its controls cannot be pressed; the pump below handles events
    // but excludes user input, keeping the window painted.
    setEnabled(false);
    // Short waits: the person is looking at the dialog.
    TransferTimeouts timeouts;
    // Connect and idle limits are both 10 seconds; returning Continue lets the query run until it
    // ends or times out.
    timeouts.connect = timeouts.idle = std::chrono::seconds(10);
    const IppPrinterReport report = AskIppPrinter(model_.values.queueOrFolder, timeouts, [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return PumpVerdict::Continue;
    });
    setEnabled(true);
    // A successful report shows with an information icon, any other with a warning.
    prompt_.Tell(report.text, report.ok ? MessageIcon::Information : MessageIcon::Warning);
}

void CManageQueueDlg::accept() {
    TakeValues();
    // On a refusal the text shows with a warning icon and the dialog stays open with everything
    // typed.
    if (const auto problem = ok_()) {
        prompt_.Tell(*problem, MessageIcon::Warning);
        return;
    }
    QDialog::accept();
}

QueueDialogRunner MakeQueueDialogRunner(QWidget* parent, IPrompt& prompt,
                                        std::function<void()> help, FolderChooser chooser) {
    // prompt is captured by reference and must outlive the runner; help and chooser are kept in
    // the runner and given to each new dialog.
    return [parent, &prompt, help = std::move(help), chooser = std::move(chooser)](
               QueueDialogModel& model, const std::function<std::optional<std::string>()>& ok) {
        CManageQueueDlg dialog(model, ok, prompt, parent);
        dialog.SetHelp(help);
        dialog.SetFolderChooser(chooser);
        // Gives true only on OK; on Cancel the model may still hold values taken earlier, for
        // example by a type click or a browse.
        return dialog.exec() == QDialog::Accepted;
    };
}

}  // namespace quillon
