/*
 * Shows help files in a dialog whose QTextBrowser never follows links itself: every click goes
 * through FollowLink, which resolves the link against the shown page and hands web and mail
 * addresses to the injected opener or opens local files through Open. Open checks each file with
 * HelpFileProblem and tells the prompt instead of loading a bad one. ShowHelp keeps one viewer per
 * window and sets its modality before each ShowFile.
 */
#include "gui/app/HelpViewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/platform/HelpFile.h"
#include "gui/dialogs/Naming.h"

namespace quillon::app {

namespace {

// The constructor passes this name to Named, and ShowHelp looks for it among the window's direct
// children; both uses must stay on this constant.
constexpr char kViewerName[] = "helpViewer";
constexpr char kDefaultTitle[] = "Quillon Help";

// The scheme is lower-cased first, so "HTTPS:" and "MailTo:" also go outside.
bool OpensOutside(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

}  // namespace

HelpViewer::HelpViewer(IPrompt& prompt, LinkOpener openOutside, QWidget* parent)
    : QDialog(parent), prompt_(prompt), openOutside_(std::move(openOutside)) {
    Named(this, kViewerName, kDefaultTitle);
    setWindowTitle(kDefaultTitle);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    browser_ = Named(new QTextBrowser, "helpText", "Help text");
    // Every link comes to FollowLink: the browser would show a web page as text.
    browser_->setOpenLinks(false);
    back_ = Named(new QPushButton("&Back"), "helpBack", "Back");
    forward_ = Named(new QPushButton("&Forward"), "helpForward", "Forward");
    auto* close = Named(new QPushButton("&Close"), "helpClose", "Close");
    // With auto-default off, Enter pressed in the dialog presses none of the three buttons.
    for (QPushButton* b : {back_, forward_, close})
        b->setAutoDefault(false);
    // Both start disabled; the backwardAvailable and forwardAvailable connections enable them once
    // there is history.
    back_->setEnabled(false);
    forward_->setEnabled(false);

    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::FollowLink);
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpViewer::ShowTitle);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addLayout(buttons);
    resize(780, 640);
}

bool HelpViewer::ShowFile(const std::filesystem::path& file) {
    if (!Open(QUrl::fromLocalFile(QString::fromStdString(file.string())))) return false;
    show();
    raise();
    activateWindow();
    return true;
}

void HelpViewer::FollowLink(const QUrl& link) {
    const QUrl url = browser_->source().resolved(link);
    if (OpensOutside(url)) {
        openOutside_(url);
    } else if (url.isLocalFile()) {
        Open(url);
    }
    // Other schemes lead nowhere a help file should send the operator.
}

bool HelpViewer::Open(const QUrl& url) {
    // A non-empty problem text means the file cannot be shown; the browser then keeps its page and
    // history.
    const std::string problem = HelpFileProblem(url.toLocalFile().toStdString());
    if (!problem.empty()) {
        prompt_.Tell(problem, MessageIcon::Warning);
        return false;
    }
    browser_->setSource(url);
    return true;
}

void HelpViewer::ShowTitle() {
    QString title = browser_->documentTitle();
    // A page without a title falls back to the default, so the title never goes blank.
    if (title.isEmpty()) title = kDefaultTitle;
    setWindowTitle(title);
    setAccessibleName(title);
}

void ShowHelp(QWidget* window, IPrompt& prompt, const std::filesystem::path& file,
              const LinkOpener& openOutside) {
    auto* viewer = window->findChild<HelpViewer*>(kViewerName, Qt::FindDirectChildrenOnly);
    if (!viewer) viewer = new HelpViewer(prompt, openOutside, window);
    // Another modal dialog would block a non-modal viewer, so the viewer becomes
    // application-modal; a later request with no dialog open sets it back to non-modal.
    const QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality modality =
        modal && modal != viewer ? Qt::ApplicationModal : Qt::NonModal;
    if (viewer->windowModality() != modality) {
        // Modality changes only while the window is hidden.
        viewer->hide();
        viewer->setWindowModality(modality);
    }
    // The result is not needed: on failure the prompt has already told the operator.
    viewer->ShowFile(file);
}

}  // namespace quillon::app
