/*
 * Builds the main window's menu bar from tables of items. AddMenu creates one menu and, for each
 * row, an action named "menu.<menu>.<item>" that carries its command id as a property and is
 * recorded in MainMenu.actions. BuildMainMenu adds the five menus in order, appends Exit to Queues
 * by hand after a separator, then sets shortcuts by looking actions up in that map.
 * ApplyCommandStates later walks the same map to enable or disable each recorded action.
 */
#include "gui/app/MainMenu.h"

namespace quillon::app {

namespace {

// One row of a menu table: the command, the shown text with its & mnemonic, and the name used in
// the object name.
struct Item {
    Command id;
    const char* text;
    const char* name;  // the part of the object name after the menu's
};

// Drops mnemonics and the ellipsis for accessible names and tooltips: "Send Files &With Ticket..."
// gives "Send Files With Ticket".
QString Plain(const char* text) {
    return QString::fromUtf8(text).remove(QLatin1Char('&')).remove(QStringLiteral("..."));
}

QMenu* AddMenu(QMenuBar* bar, MainMenu& menu, const char* title, const char* name,
               std::initializer_list<Item> items) {
    QMenu* m = bar->addMenu(QString::fromUtf8(title));
    m->setObjectName(QStringLiteral("menu.") + QLatin1String(name));
    m->setAccessibleName(Plain(title));
    for (const Item& item : items) {
        QAction* a = m->addAction(QString::fromUtf8(item.text));
        a->setObjectName(
            QStringLiteral("menu.%1.%2").arg(QLatin1String(name), QLatin1String(item.name)));
        // The command id is stored as an int, so whoever reads the property converts it back to
        // Command.
        a->setProperty(kCommandIdProperty, static_cast<int>(item.id));
        a->setToolTip(Plain(item.text));
        // A command listed twice would keep only its last action in the map.
        menu.actions[item.id] = a;
    }
    return m;
}

}  // namespace

MainMenu BuildMainMenu(QMenuBar* bar) {
    MainMenu menu;
    bar->setObjectName(QStringLiteral("menuBar"));
    bar->setAccessibleName(QStringLiteral("Menu bar"));
    menu.queues = AddMenu(bar, menu, "&Queues", "Queues",
                          {{Command::QueuesAdd, "&Add", "Add"},
                           {Command::QueuesDelete, "&Delete", "Delete"},
                           {Command::QueuesSave, "&Save", "Save"},
                           {Command::QueuesEdit, "&Edit", "Edit"}});
    // Exit sits below a separator outside the table; it gets the same naming pattern, property and
    // map entry, but no tooltip.
    menu.exitSeparator = menu.queues->addSeparator();
    QAction* exit = menu.queues->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("menu.Queues.Exit"));
    exit->setProperty(kCommandIdProperty, static_cast<int>(Command::Exit));
    menu.actions[Command::Exit] = exit;
    menu.tickets = AddMenu(bar, menu, "&Tickets", "Tickets",
                           {{Command::TicketsAdd, "&Add", "Add"},
                            {Command::TicketsDelete, "&Delete", "Delete"},
                            {Command::TicketsSave, "&Save", "Save"},
                            {Command::TicketsLoad, "&Load", "Load"},
                            {Command::TicketsClone, "&Clone", "Clone"},
                            {Command::TicketsSetDefault, "Set De&fault", "SetDefault"}});
    // The Print, Tools and Help menus are not kept in MainMenu; their actions are reached only
    // through the map.
    AddMenu(bar, menu, "&Print", "Print",
            {{Command::SendWithTicket, "Send Files &With Ticket...", "SendWithTicket"},
             {Command::SendWithoutTicket, "Send Files With&out Ticket...", "SendWithoutTicket"},
             {Command::JobHistory, "Job &History", "JobHistory"}});
    AddMenu(bar, menu, "Too&ls", "Tools",
            {{Command::Options, "&Options", "Options"},
             {Command::HotFolders, "&Hot Folders...", "HotFolders"}});
    AddMenu(bar, menu, "&Help", "Help",
            {{Command::MainHelp, "&Main Help", "MainHelp"},
             {Command::TicketsHelp, "&Tickets Help", "TicketsHelp"},
             {Command::About, "&About", "About"}});
    // Spelled out: the standard keys of some platform themes leave Save or Quit unbound.
    menu[Command::TicketsSave]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    menu[Command::SendWithTicket]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    menu[Command::SendWithoutTicket]->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    menu[Command::JobHistory]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // F1 is the window's context help (the model's help where the focus is in the editor): the
    // menu shows it beside Main Help, where it acts only while the menu is open.
    QAction* help = menu[Command::MainHelp];
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WidgetShortcut);
    return menu;
}

// Only actions in the map are touched, Exit included; the menus themselves stay enabled.
void ApplyCommandStates(const MainMenu& menu, const CommandStates& states) {
    for (const auto& [id, action] : menu.actions)
        action->setEnabled(states.Enabled(id));
}

}  // namespace quillon::app
