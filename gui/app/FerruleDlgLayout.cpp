// The main window's widgets and geometry: how it is laid out, where it opens, how the editor
// folds away, and what of its size and place is kept.
#include <algorithm>

#include <QBoxLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTreeWidget>

#include "core/platform/WindowPlacement.h"
#include "gui/app/FerruleDlg.h"

namespace quillon::app {

namespace {

// The window's layout in pixels: the lists on the left, the expand/collapse button, then
// group box 1000 whose scroll area holds the ticket editor. The window opens at the size these
// give, and the lists and the editor share what the operator gives it beyond that.
constexpr int kMargin = 8;
constexpr int kListsWidth = 480;
constexpr int kQueueListHeight = 190;
constexpr int kButtonWidth = 18;
constexpr int kAreaWidth = 660;
constexpr int kAreaHeight = 480;
constexpr int kSpacing = 5;  // between the lists, the button and the editor
// Small enough for a 1024x768 screen with larger fonts; below this the lists stop being lists.
constexpr int kListsMinWidth = 260;
constexpr int kListMinHeight = 90;
constexpr int kAreaMinWidth = 280;
constexpr int kAreaMinHeight = 160;

QTreeWidget* MakeList(QWidget* parent, const char* name, const QString& accessible,
                      const QString& first) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(accessible);
    list->setColumnCount(2);
    list->setHeaderLabels({first, QStringLiteral("Description")});
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->header()->setStretchLastSection(false);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return list;
}

}  // namespace

void CFerruleDlg::BuildWidgets() {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quillon"));
    setAccessibleName(QStringLiteral("Quillon"));
    setWindowIcon(QIcon(QStringLiteral(":/quillon/app/quillon.svg")));
    setAcceptDrops(true);
    menu_ = BuildMainMenu(menuBar());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAccessibleName(QStringLiteral("Quillon"));
    setCentralWidget(client);

    queueList_ = MakeList(client, "queueList", QStringLiteral("Print queues"),
                          QStringLiteral("Print Queue"));
    queueList_->setProperty("controlId", 1007);
    ticketList_ =
        MakeList(client, "ticketList", QStringLiteral("Job tickets"), QStringLiteral("Job Ticket"));
    ticketList_->setProperty("controlId", 1035);
    for (QTreeWidget* list : {queueList_, ticketList_})
        list->setMinimumSize(kListsMinWidth, kListMinHeight);
    auto* lists = new QVBoxLayout;
    lists->setSpacing(kMargin);
    // The queue list keeps its share of the ticket list's height as the window grows.
    lists->addWidget(queueList_, kQueueListHeight);
    lists->addWidget(ticketList_, kAreaHeight - kQueueListHeight - kMargin);

    expandButton_ = new QPushButton(client);
    expandButton_->setObjectName(QStringLiteral("expandButton"));
    expandButton_->setProperty("controlId", 1029);
    expandButton_->setFlat(true);
    expandButton_->setFocusPolicy(Qt::TabFocus);
    expandButton_->setFixedSize(kButtonWidth, 64);
    expandButton_->setIconSize(QSize(kButtonWidth - 4, 60));

    editorArea_ = new QGroupBox(client);
    editorArea_->setObjectName(QStringLiteral("editorArea"));
    editorArea_->setAccessibleName(QStringLiteral("Job ticket editor area"));
    editorArea_->setProperty("controlId", 1000);
    editorArea_->setMinimumSize(kAreaMinWidth, kAreaMinHeight);
    // The form keeps its designed geometry: a window smaller than the form scrolls it.
    auto* scroll = new QScrollArea(editorArea_);
    scroll->setObjectName(QStringLiteral("editorScroll"));
    scroll->setAccessibleName(QStringLiteral("Job ticket form"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    formHost_ = new QWidget;
    formHost_->setObjectName(QStringLiteral("editorHost"));
    formHost_->setAccessibleName(QStringLiteral("Form contents"));
    auto* hostLayout = new QVBoxLayout(formHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(formHost_);
    auto* areaLayout = new QVBoxLayout(editorArea_);
    areaLayout->setContentsMargins(2, 2, 2, 2);
    areaLayout->addWidget(scroll);

    auto* row = new QHBoxLayout(client);
    row->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    row->setSpacing(kSpacing);
    row->addLayout(lists, kListsWidth);
    row->addWidget(expandButton_, 0, Qt::AlignVCenter);
    row->addWidget(editorArea_, kAreaWidth);

    BuildStatusBar();
}

QSize CFerruleDlg::DefaultSize(bool expanded) const {
    const int width = kMargin + kListsWidth + kSpacing + kButtonWidth + kMargin +
                      (expanded ? kSpacing + kAreaWidth : 0);
    const int height = kMargin + kAreaHeight + kMargin + menuBar()->sizeHint().height() +
                       statusBar()->sizeHint().height();
    return {width, height};
}

void CFerruleDlg::BuildStatusBar() {
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    statusBar()->setAccessibleName(QStringLiteral("Status"));
    // A widget of the bar, not a message: a menu's status tips would wipe a message away.
    sendStatus_ = new QLabel(statusBar());
    sendStatus_->setObjectName(QStringLiteral("sendStatus"));
    sendStatus_->setAccessibleName(QStringLiteral("Last send"));
    // The send's summary, escaped, with a link to its jobs in the job history.
    sendStatus_->setTextFormat(Qt::RichText);
    sendStatus_->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                         Qt::LinksAccessibleByKeyboard);
    connect(sendStatus_, &QLabel::linkActivated, this, [this] { ShowHistory(lastSendJobs_); });
    statusBar()->addWidget(sendStatus_, 1);
}

void CFerruleDlg::PlaceWindow() {
    ScreenGeometry screen;
    QRect available(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        screen.screenWidth = s->geometry().width();
        screen.screenHeight = s->geometry().height();
        available = s->availableGeometry();
    }
    const WindowSettings& held = ws_->Settings();
    QSize size = DefaultSize(true);
    screen.windowWidth = size.width();
    screen.windowHeight = size.height();
    ws_->LoadSettings(screen);
    // The default position centres the window as it opens, so its width follows ExpandedView.
    if (held.expandedView != 1 && held.width == 0) {
        screen.windowWidth = DefaultSize(false).width();
        ws_->LoadSettings(screen);
    }
    size = DefaultSize(held.expandedView == 1);
    if (held.width > 0) size.setWidth(held.width);
    if (held.height > 0) size.setHeight(held.height);
    editorArea_->setVisible(held.expandedView == 1);
    ShowExpandState();
    const QSize minimum = minimumSizeHint();
    const WindowBox box =
        FitOnScreen({held.left, held.top, size.width(), size.height()},
                    {available.x(), available.y(), available.width(), available.height()},
                    minimum.width(), minimum.height());
    move(box.left, box.top);
    resize(box.width, box.height);
    if (held.maximized == 1) setWindowState(windowState() | Qt::WindowMaximized);
    queueList_->setColumnWidth(0, held.queueNameColumnSize);
    queueList_->setColumnWidth(1, held.queueNameDescriptionSize);
    ticketList_->setColumnWidth(0, held.jtNameColumnSize);
    ticketList_->setColumnWidth(1, held.jtNameDescriptionSize);
}

void CFerruleDlg::ShowExpandState() {
    const bool expanded = ws_->Settings().expandedView == 1;
    const bool down = expandButton_->isDown();
    const char* bitmap = expanded ? (down ? "EXPD" : "EXPU") : (down ? "COLD" : "COLU");
    expandButton_->setIcon(QIcon(QStringLiteral(":/quillon/app/%1.svg").arg(bitmap)));
    expandButton_->setProperty("bitmap", QLatin1String(bitmap));
    expandButton_->setAccessibleName(expanded ? QStringLiteral("Hide the ticket editor")
                                              : QStringLiteral("Show the ticket editor"));
}

void CFerruleDlg::ToggleExpanded() {
    int& expanded = ws_->Settings().expandedView;
    expanded = expanded == 1 ? 0 : 1;
    ShowExpandState();
    // The window grows by the editor's designed width (as far as the screen allows) and shrinks
    // back by what it grew, unless it is maximised, where the lists take the room.
    const bool resizeWindow = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    if (expanded != 1) {
        centralWidget()->layout()->activate();  // the area's width after the last resize
        const int shrink =
            widthAddedByEditor_ > 0 ? widthAddedByEditor_ : editorArea_->width() + kSpacing;
        widthAddedByEditor_ = 0;
        editorArea_->hide();
        // A smaller minimum width without the editor, before the resize that needs it.
        centralWidget()->layout()->activate();
        layout()->activate();
        if (resizeWindow) resize(width() - shrink, height());
        return;
    }
    const int before = width();  // showing the area may widen the window to its new minimum
    editorArea_->show();
    if (!resizeWindow) return;
    int wanted = before + kAreaWidth + kSpacing;
    if (const QScreen* s = screen())
        wanted = std::min(wanted, s->availableGeometry().right() + 1 - frameGeometry().left() -
                                      (frameGeometry().width() - width()));
    wanted = std::max(wanted, minimumSizeHint().width());
    widthAddedByEditor_ = wanted - before;
    resize(wanted, height());
}

void CFerruleDlg::TakeViewSettings() {
    WindowSettings& s = ws_->Settings();
    s.queueNameColumnSize = queueList_->columnWidth(0);
    s.queueNameDescriptionSize = queueList_->columnWidth(1);
    s.jtNameColumnSize = ticketList_->columnWidth(0);
    s.jtNameDescriptionSize = ticketList_->columnWidth(1);
    const bool maximized = windowState() & Qt::WindowMaximized;
    s.maximized = maximized ? 1 : 0;
    // A maximised window keeps the place and size it returns to (those it opened with when it
    // was never shown otherwise).
    if (maximized) {
        if (normalGeometry().isValid()) {
            s.width = normalGeometry().width();
            s.height = normalGeometry().height();
        }
        return;
    }
    s.width = width();
    s.height = height();
    s.left = pos().x();
    s.top = pos().y();
}

}  // namespace quillon::app
