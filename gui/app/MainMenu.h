// Menu 133 of the main window: one QAction per command, named "menu.<Menu>.<Item>" and carrying
// its command id in the property "commandId".
#pragma once

#include <map>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "core/workspace/Commands.h"

namespace quillon::app {

inline constexpr char kCommandIdProperty[] = "commandId";

struct MainMenu {
    QMenu* queues = nullptr;
    QMenu* tickets = nullptr;
    QAction* exitSeparator = nullptr;
    std::map<Command, QAction*> actions;

    QAction* operator[](Command c) const { return actions.at(c); }
};

// Fills bar with the five menus; every action is triggered through the bar's parent.
MainMenu BuildMainMenu(QMenuBar* bar);

// Enables each action as states says.
void ApplyCommandStates(const MainMenu& menu, const CommandStates& states);

}  // namespace quillon::app
