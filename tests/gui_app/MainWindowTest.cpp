// The main window as a person sees it: names and ids, enable states, the settings it opens
// with, selections, the context menus, the Delete key and the close path.
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "WindowFixture.h"
#include "core/submit/SubmitMessages.h"
#include "core/workspace/WorkspaceTexts.h"
#include "gui/app/MainMenu.h"

namespace quillon::test {
namespace {

TEST_F(WindowTest, EveryCommandCarriesItsNameAndIdAndTheListsTheirNames) {
    app::CFerruleDlg& w = Open();
    const std::pair<const char*, int> expected[] = {{"menu.Queues.Add", 32771},
                                                    {"menu.Queues.Delete", 32772},
                                                    {"menu.Queues.Save", 32786},
                                                    {"menu.Queues.Edit", 32773},
                                                    {"menu.Queues.Exit", 32787},
                                                    {"menu.Tickets.Add", 32783},
                                                    {"menu.Tickets.Delete", 32776},
                                                    {"menu.Tickets.Save", 32784},
                                                    {"menu.Tickets.Load", 32794},
                                                    {"menu.Tickets.Clone", 32796},
                                                    {"menu.Tickets.SetDefault", 32785},
                                                    {"menu.Print.SendWithTicket", 32788},
                                                    {"menu.Print.SendWithoutTicket", 32793},
                                                    {"menu.Tools.Options", 32795},
                                                    {"menu.Help.MainHelp", 32797},
                                                    {"menu.Help.TicketsHelp", 32790},
                                                    {"menu.Help.About", 32778}};
    for (const auto& [name, id] : expected) {
        auto* a = w.findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->property(app::kCommandIdProperty).toInt(), id) << name;
        EXPECT_FALSE(a->text().isEmpty()) << name;
    }
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quillon"));
    EXPECT_EQ(w.queueList()->objectName(), QStringLiteral("queueList"));
    EXPECT_EQ(w.queueList()->accessibleName(), QStringLiteral("Print queues"));
    EXPECT_EQ(w.ticketList()->accessibleName(), QStringLiteral("Job tickets"));
    EXPECT_EQ(w.queueList()->headerItem()->text(0), QStringLiteral("Print Queue"));
    EXPECT_EQ(w.ticketList()->headerItem()->text(0), QStringLiteral("Job Ticket"));
    for (QWidget* child : w.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&w) || child->parentWidget() != w.centralWidget()) continue;
        EXPECT_FALSE(child->objectName().isEmpty() || child->accessibleName().isEmpty())
            << child->metaObject()->className();
    }
}

TEST_F(WindowTest, AnEmptyListEnablesOnlyAddExitAndTheOtherMenus) {
    Open();
    for (Command c : kAllCommands) {
        const bool on = c == Command::QueuesAdd || c == Command::Exit ||
                        c == Command::SendWithTicket || c == Command::SendWithoutTicket ||
                        c == Command::Options || c == Command::MainHelp || c == Command::About;
        EXPECT_EQ(Action(c)->isEnabled(), on) << static_cast<int>(c);
    }
    EXPECT_EQ(window_->ticketList()->topLevelItemCount(), 0);
}

TEST_F(WindowTest, WithoutFerruleIniTheWindowOpensCentredExpandedWithTheTableWidths) {
    app::CFerruleDlg& w = Open();
    EXPECT_EQ(w.queueList()->columnWidth(0), 102);
    EXPECT_EQ(w.queueList()->columnWidth(1), 305);
    EXPECT_EQ(w.ticketList()->columnWidth(0), 215);
    EXPECT_EQ(w.ticketList()->columnWidth(1), 258);
    const QRect area = w.editorArea()->geometry();
    EXPECT_EQ(w.width(), area.right() + 1 + 15);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int centred = (screen.width() - w.width()) / 2;
    // A centre off the screen's left edge is clamped like a stored Left.
    EXPECT_EQ(w.pos().x(), centred < 0 ? 200 : centred);
    EXPECT_EQ(w.expandButton()->property("bitmap").toString(), QStringLiteral("EXPU"));
}

TEST_F(WindowTest, LeftAndTopAreClampedAndCollapsedViewNarrowsToTheLists) {
    struct Case {
        const char* left;
        int x;
    };
    for (const Case& c : {Case{"-5", 200}, Case{"4001", 200}, Case{"4000", 4000}}) {
        WriteBytes(folders_.SettingsFile(),
                   std::string("[Ferrule]\nExpandedView=0\nTop=10\nLeft=") + c.left + "\n");
        app::CFerruleDlg& w = Open();
        EXPECT_EQ(w.pos().x(), c.x) << c.left;
        const QRect area = w.editorArea()->geometry();
        EXPECT_EQ(w.width(), area.left() - 1);
        EXPECT_EQ(w.expandButton()->property("bitmap").toString(), QStringLiteral("COLU"));
        w.expandButton()->click();
        EXPECT_EQ(w.width(), area.right() + 1 + 15);
        EXPECT_EQ(w.expandButton()->property("bitmap").toString(), QStringLiteral("EXPU"));
        EXPECT_EQ(w.workspace().Settings().expandedView, 1);
    }
}

TEST_F(WindowTest, AnotherQueueIsNoChangeButAnotherTicketIs) {
    WriteTicket("A", 4);
    WriteTicket("B", 5);
    WriteQueues({Queue("Q0", "Mini", "3.0", "A"), Queue("Q1")});
    app::CFerruleDlg& w = Open();
    ASSERT_EQ(w.queueList()->topLevelItemCount(), 2);
    Click(w.queueList(), 1);
    EXPECT_EQ(w.workspace().CurrentQueueRow(), 1);
    EXPECT_EQ(w.workspace().CurrentQueue()->ticketName, "A");
    EXPECT_FALSE(w.workspace().QueueListModified());
    Click(w.ticketList(), 1);
    EXPECT_EQ(w.workspace().CurrentQueue()->ticketName, "B");
    EXPECT_TRUE(w.workspace().QueueListModified());
    EXPECT_TRUE(Action(Command::QueuesSave)->isEnabled());

    // Cancel keeps the window, but the settings were written first.
    prompt_.Expect(text::kQueueListChanged, PromptAnswer::Cancel);
    w.show();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(ReadBytes(folders_.SettingsFile()).find("CurrentQueue=1"), std::string::npos);
    prompt_.Expect(text::kQueueListChanged, PromptAnswer::No);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(prompt_.script.empty());
}

// Cancel to the changed ticket's question puts the clicked list's selection back.
TEST_F(WindowTest, CancelToTheChangedTicketKeepsTheRowsSelectedAndTheWindowOpen) {
    WriteTicket("A", 4);
    WriteTicket("B", 5);
    WriteQueues({Queue("Q0", "Mini", "3.0", "A"), Queue("Q1")});
    app::CFerruleDlg& w = Open();
    w.show();
    ASSERT_NE(w.workspace().Editor(), nullptr);
    w.workspace().Editor()->SetModified(true);
    for (QTreeWidget* list : {w.queueList(), w.ticketList()}) {
        prompt_.Expect(text::kTicketChanged, PromptAnswer::Cancel);
        Click(list, 1);
        EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 0)
            << list->objectName().toStdString();
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->indexOfTopLevelItem(list->selectedItems()[0]), 0);
    }
    prompt_.Expect(text::kTicketChanged, PromptAnswer::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.workspace().Editor()->IsModified());
    EXPECT_TRUE(prompt_.script.empty());
}

TEST_F(WindowTest, DeletingTheLastQueueForwardsNoSelectionAndDisablesItsCommands) {
    WriteTicket("A", 4);
    WriteQueues({Queue("Q0", "Mini", "3.0", "A")});
    app::CFerruleDlg& w = Open();
    w.show();
    w.queueList()->setFocus();
    prompt_.Expect(text::kDeleteQueue, PromptAnswer::Yes);
    QTest::keyClick(w.queueList(), Qt::Key_Delete);
    EXPECT_EQ(w.queueList()->topLevelItemCount(), 0);
    EXPECT_EQ(w.ticketList()->topLevelItemCount(), 0);
    for (Command c : {Command::QueuesEdit, Command::QueuesDelete, Command::TicketsSave,
                      Command::TicketsAdd, Command::TicketsHelp})
        EXPECT_FALSE(Action(c)->isEnabled()) << static_cast<int>(c);
    EXPECT_TRUE(Action(Command::QueuesSave)->isEnabled());
    EXPECT_EQ(w.workspace().Settings().currentQueue, -1);
    EXPECT_TRUE(prompt_.script.empty());
    EXPECT_TRUE(prompt_.told.empty());
}

TEST_F(WindowTest, TheDeleteKeyOfTheTicketListDeletesTheSelectedTicket) {
    WriteTicket("A", 4);
    WriteTicket("B", 5);
    WriteQueues({Queue("Q0", "Mini", "3.0", "B")});
    app::CFerruleDlg& w = Open();
    w.show();
    w.ticketList()->setFocus();
    prompt_.Expect(text::kDeleteTicket, PromptAnswer::Yes);
    QTest::keyClick(w.ticketList(), Qt::Key_Delete);
    EXPECT_FALSE(fs::exists(TicketFile("B")));
    ASSERT_EQ(w.ticketList()->topLevelItemCount(), 1);
    // The remaining row is not selected by the removal.
    EXPECT_TRUE(w.ticketList()->selectedItems().isEmpty());
    EXPECT_EQ(w.workspace().CurrentQueue()->ticketName, "");
}

TEST_F(WindowTest, TheQueueContextMenuHasNoExitAndTheMenuBarKeepsIt) {
    WriteQueues({Queue("Q0")});
    app::CFerruleDlg& w = Open();
    QStringList names;
    for (const QAction* a : w.QueueContextActions())
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{"menu.Queues.Add", "menu.Queues.Delete", "menu.Queues.Save",
                                  "menu.Queues.Edit"}));
    const QList<QAction*> bar = w.menu().queues->actions();
    ASSERT_EQ(bar.size(), 6);
    EXPECT_TRUE(bar[4]->isSeparator());
    EXPECT_EQ(bar[5]->objectName(), QStringLiteral("menu.Queues.Exit"));
}

TEST_F(WindowTest, AddAndEditQueueThroughTheDialogShowTheRow) {
    app::CFerruleDlg& w = Open();
    fillQueue = [](QueueDialogModel& m) {
        m.values.name = "Folder queue";
        m.values.description = "to disk";
        m.PickModel("Mini");
        m.PickVersion(0);
        m.ClickType(kQueueFolder);
        m.values.queueOrFolder = "/tmp";
    };
    w.RunCommand(Command::QueuesAdd);
    ASSERT_EQ(w.queueList()->topLevelItemCount(), 1);
    EXPECT_EQ(w.queueList()->topLevelItem(0)->text(1), QStringLiteral("to disk"));
    EXPECT_TRUE(w.queueList()->topLevelItem(0)->isSelected());
    EXPECT_TRUE(Action(Command::QueuesEdit)->isEnabled());
    EXPECT_TRUE(Action(Command::QueuesSave)->isEnabled());
    fillQueue = [](QueueDialogModel& m) { m.values.description = "renamed"; };
    w.RunCommand(Command::QueuesEdit);
    EXPECT_EQ(w.queueList()->topLevelItem(0)->text(1), QStringLiteral("renamed"));
    w.RunCommand(Command::QueuesSave);
    EXPECT_FALSE(Action(Command::QueuesSave)->isEnabled());
    EXPECT_EQ(LoadQueueList(folders_.QueueListFile(), {}).queues.size(), 1u);
}

TEST_F(WindowTest, ExitRunsTheQuestionsInOrderAndClosesWithoutAskingAgain) {
    WriteTicket("A", 4);
    WriteTicket("B", 5);
    WriteQueues({Queue("Q0", "Mini", "3.0", "A")});
    app::CFerruleDlg& w = Open();
    w.show();
    Click(w.ticketList(), 1);
    prompt_.Expect(text::kQueueListChanged, PromptAnswer::Yes);
    w.RunCommand(Command::Exit);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(LoadQueueList(folders_.QueueListFile(), {}).queues.at(0).ticketName, "B");
    EXPECT_TRUE(prompt_.script.empty());
}

}  // namespace
}  // namespace quillon::test
