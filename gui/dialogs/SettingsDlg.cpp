/*
 * Builds the settings dialog from a WindowSettings and writes the settings back only after OK.
 * Seconds and Limit make the spin boxes and fold stored values the boxes cannot show into values
 * they can, so any stored value opens. RunSettingsDialog runs the dialog modally and, on OK, calls
 * Apply, which copies every control back into the settings, changed or not. A value that was out
 * of range on opening is therefore replaced by the one shown when OK is pressed.
 */
#include "gui/dialogs/SettingsDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/platform/TransferTimeouts.h"
#include "gui/dialogs/DialogIds.h"
#include "gui/dialogs/Naming.h"

namespace quillon {

namespace {

// Seconds from 1 to a day; a stored value outside that range shows what the transports use.
QSpinBox* Seconds(const QString& role, const QString& name, int value, int fallback) {
    auto* box = Named(new QSpinBox, role, name);
    box->setRange(1, TransferTimeouts::kMaxSeconds);
    box->setSuffix(QStringLiteral(" s"));
    // A stored 0, or a value above kMaxSeconds, shows the fallback instead, and OK then saves that
    // fallback.
    box->setValue(value >= 1 && value <= TransferTimeouts::kMaxSeconds ? value : fallback);
    return box;
}

// A limit of the job history: 0 (shown as "No limit") keeps every job.
QSpinBox* Limit(const QString& role, const QString& name, int value, int most,
                const QString& suffix) {
    auto* box = Named(new QSpinBox, role, name);
    box->setRange(0, most);
    // The special text replaces the number only at the minimum, 0.
    box->setSpecialValueText(QStringLiteral("No limit"));
    box->setSuffix(suffix);
    box->setGroupSeparatorShown(true);
    // Zero or negative shows as No limit, and values above most are capped: a stored 50,000 days
    // shows as 36,500.
    box->setValue(value > 0 ? std::min(value, most) : 0);
    return box;
}

// Upper bounds of the two history boxes, in days and in jobs.
constexpr int kMostDays = 36'500;
constexpr int kMostJobs = 100'000'000;

}  // namespace

SettingsDlg::SettingsDlg(const WindowSettings& settings, QWidget* parent) : QDialog(parent) {
    Named(this, "settingsDialog", "Settings Dialog");
    setWindowTitle("Settings Dialog");
    auto* group = Named(new QGroupBox("Settings"), "settingsGroup", "Settings");
    display_ = Named(new QCheckBox("Display list of files not processed"),
                     ids::kDisplayNotProcessed, "Display list of files not processed");
    // The box states the opposite of dontShowErrors: checked means the list is shown.
    display_->setChecked(settings.dontShowErrors == 0);
    (new QVBoxLayout(group))->addWidget(display_);

    auto* timeouts =
        Named(new QGroupBox("Printer connection"), "timeoutGroup", "Printer connection");
    connect_ = Seconds("connectTimeout", "Connect timeout", settings.connectTimeout,
                       TransferTimeouts::kDefaultConnectSeconds);
    idle_ = Seconds("idleTimeout", "Idle timeout", settings.idleTimeout,
                    TransferTimeouts::kDefaultIdleSeconds);
    auto* form = new QFormLayout(timeouts);
    form->addRow(Named(new QLabel("&Connect timeout:"), "label.connectTimeout", "Connect timeout"),
                 connect_);
    form->addRow(Named(new QLabel("&Idle timeout:"), "label.idleTimeout", "Idle timeout"), idle_);
    for (QSpinBox* box : {connect_, idle_})
        qobject_cast<QLabel*>(form->labelForField(box))->setBuddy(box);

    auto* history = Named(new QGroupBox("Job history"), "historyGroup", "Job history");
    historyDays_ = Limit("historyDays", "Keep jobs for", settings.historyDays, kMostDays,
                         QStringLiteral(" days"));
    historyJobs_ = Limit("historyMaxJobs", "Keep at most", settings.historyMaxJobs, kMostJobs,
                         QStringLiteral(" jobs"));
    auto* limits = new QFormLayout(history);
    limits->addRow(Named(new QLabel("Keep jobs &for:"), "label.historyDays", "Keep jobs for"),
                   historyDays_);
    limits->addRow(Named(new QLabel("Keep at &most:"), "label.historyMaxJobs", "Keep at most"),
                   historyJobs_);
    for (QSpinBox* box : {historyDays_, historyJobs_})
        qobject_cast<QLabel*>(limits->labelForField(box))->setBuddy(box);

    auto* ipp = Named(new QGroupBox("IPP printers"), "ippGroup", "IPP printers");
    ippWait_ = Named(new QCheckBox("&Wait until the printer has ended each job"), "ippWait",
                     "Wait until the printer has ended each job");
    ippWait_->setChecked(settings.ippWaitForJobs != 0);
    // Falls back to 3600 s when the stored wait timeout is outside the box's range.
    ippWaitTimeout_ = Seconds("ippWaitTimeout", "Wait timeout", settings.ippWaitTimeout, 3600);
    auto* ippForm = new QFormLayout(ipp);
    ippForm->addRow(ippWait_);
    auto* waitLabel = Named(new QLabel("Wait &timeout:"), "label.ippWaitTimeout", "Wait timeout");
    waitLabel->setBuddy(ippWaitTimeout_);
    ippForm->addRow(waitLabel, ippWaitTimeout_);

    auto* hot = Named(new QGroupBox("Hot folders"), "hotFolderGroup", "Hot folders");
    runHotFolders_ = Named(new QCheckBox("&Run hot folders while this window is open"),
                           "runHotFolders", "Run hot folders while this window is open");
    runHotFolders_->setChecked(settings.runHotFolders != 0);
    (new QVBoxLayout(hot))->addWidget(runHotFolders_);

    auto* ok = Named(new QPushButton("OK"), ids::kOk, "OK");
    auto* cancel = Named(new QPushButton("Cancel"), ids::kCancel, "Cancel");
    ok->setDefault(true);
    // Cancel does not become the default when it has focus, so Enter keeps meaning OK.
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addWidget(timeouts);
    top->addWidget(history);
    top->addWidget(ipp);
    top->addWidget(hot);
    top->addLayout(buttons);
    setMinimumWidth(320);
}

void SettingsDlg::Apply(WindowSettings& settings) const {
    // The inverse of the constructor: a checked box stores 0.
    settings.dontShowErrors = display_->isChecked() ? 0 : 1;
    settings.connectTimeout = connect_->value();
    settings.idleTimeout = idle_->value();
    // No limit is stored as 0, the box's minimum.
    settings.historyDays = historyDays_->value();
    settings.historyMaxJobs = historyJobs_->value();
    settings.ippWaitForJobs = ippWait_->isChecked() ? 1 : 0;
    settings.ippWaitTimeout = ippWaitTimeout_->value();
    settings.runHotFolders = runHotFolders_->isChecked() ? 1 : 0;
}

bool RunSettingsDialog(QWidget* parent, WindowSettings& settings) {
    SettingsDlg dialog(settings, parent);
    // Cancel, Escape or closing the window leave settings untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.Apply(settings);
    return true;
}

}  // namespace quillon
