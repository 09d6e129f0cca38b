// The main window over the workspace fixture's folders, driven through its seams: the scripted
// prompt answers, dialogs are functions, help files are recorded instead of opened.
#pragma once

#include <memory>

#include <QMenuBar>
#include <QTreeWidget>

#include "../workspace/WorkspaceSupport.h"
#include "gui/app/FerruleDlg.h"

namespace quillon::test {

class WindowTest : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        folders_.helpFolder = dir_ / "install" / "Help";
    }

    app::CFerruleDlg& Open() {
        app::WindowSeams seams;
        seams.prompt = &prompt_;
        seams.queueDialog = [this](QueueDialogModel& m,
                                   const std::function<std::optional<std::string>()>& ok) {
            if (!fillQueue) return false;
            fillQueue(m);
            return !ok();
        };
        // One OK on nextTicket: a name the check refuses ends the dialog as Cancel would.
        seams.ticketDialog = [this](const TicketNameCheck& check) -> std::optional<TicketEntry> {
            if (!nextTicket || check(nextTicket->name)) return std::nullopt;
            return nextTicket;
        };
        seams.openHelp = [this](const fs::path& file) { helpOpened.push_back(file); };
        seams.submitUI = [this](QWidget* w) { return submitUI ? submitUI(w) : nullptr; };
        window_ = std::make_unique<app::CFerruleDlg>(folders_, seams);
        window_->Initialise();
        return *window_;
    }

    QAction* Action(Command c) { return window_->menu()[c]; }

    // Selects row of list as a click would.
    static void Click(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }

    std::function<void(QueueDialogModel&)> fillQueue;
    std::optional<TicketEntry> nextTicket;
    std::vector<fs::path> helpOpened;
    std::function<std::unique_ptr<ISubmitUI>(QWidget*)> submitUI;
    std::unique_ptr<app::CFerruleDlg> window_;

    void TearDown() override { window_.reset(); }
};

}  // namespace quillon::test
