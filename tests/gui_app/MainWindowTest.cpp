// The main window as a person sees it: names and ids, enable states, the settings it opens
// with, selections, the context menus, the Delete key and the close path.
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include "WindowFixture.h"
#include "core/submit/SubmitMessages.h"
#include "core/workspace/WorkspaceTexts.h"
#include "gui/app/MainMenu.h"
#include "gui/editor/UIEditor.h"

namespace quillon::test {
namespace {

// Each command's action is found by its object name and carries its numeric command id as a
// property and a non-empty text. A failure names the action.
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
                                                    {"menu.Print.JobHistory", 32850},
                                                    {"menu.Tools.Options", 32795},
                                                    {"menu.Tools.HotFolders", 32851},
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
    // Only widgets directly on the central widget and visible within the window must carry both
    // names.
    for (QWidget* child : w.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&w) || child->parentWidget() != w.centralWidget()) continue;
        EXPECT_FALSE(child->objectName().isEmpty() || child->accessibleName().isEmpty())
            << child->metaObject()->className();
    }
}

TEST_F(WindowTest, AnEmptyListEnablesOnlyAddExitAndTheOtherMenus) {
    Open();
    for (Command c : kAllCommands) {
        // With no queues and no tickets, exactly these nine commands are enabled. Every other
        // command in kAllCommands must be off, and a failure prints the command's number.
        const bool on = c == Command::QueuesAdd || c == Command::Exit ||
                        c == Command::SendWithTicket || c == Command::SendWithoutTicket ||
                        c == Command::Options || c == Command::MainHelp || c == Command::About ||
                        c == Command::JobHistory || c == Command::HotFolders;
        EXPECT_EQ(Action(c)->isEnabled(), on) << static_cast<int>(c);
    }
    EXPECT_EQ(window_->ticketList()->topLevelItemCount(), 0);
}

// The tooltip that hovering row of list shows.
QString ToolTipOf(QTreeWidget* list, int row) {
    // A ToolTip help event at the centre of the row's rectangle is sent to the viewport, and
    // QToolTip::text then holds what it shows. The list must be on screen for this, so callers
    // show the window first.
    const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
    QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    return QToolTip::text();
}

// The test screen is smaller than the window's default size: the window is fitted to it.
TEST_F(WindowTest, WithoutFerruleIniTheWindowOpensExpandedOnTheScreenWithTheTableWidths) {
    // No settings file is written, so the column widths, the expanded editor and the EXPU button
    // image are the defaults.
    app::CFerruleDlg& w = Open();
    EXPECT_EQ(w.queueList()->columnWidth(0), 102);
    EXPECT_EQ(w.queueList()->columnWidth(1), 305);
    EXPECT_EQ(w.ticketList()->columnWidth(0), 215);
    EXPECT_EQ(w.ticketList()->columnWidth(1), 258);
    EXPECT_FALSE(w.editorArea()->isHidden());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w.geometry())) << w.geometry().width() << "x" << w.height();
    // The window's maximum size stays unlimited, so fitting it to the screen only changes its
    // size.
    EXPECT_EQ(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(w.expandButton()->property("bitmap").toString(), QStringLiteral("EXPU"));
}

// The smallest window fits a 1024x768 screen, also with a quarter larger fonts.
TEST_F(WindowTest, TheMinimumSizeFitsASmallScreenAtLargerFonts) {
    const QFont original = QApplication::font();
    // At 1.0 and 1.25 times the application font, the minimum size hint must stay within 1024 wide
    // and 700 high. The original font is put back afterwards so later tests are unaffected.
    for (const double scale : {1.0, 1.25}) {
        QFont font = original;
        font.setPointSizeF(original.pointSizeF() * scale);
        QApplication::setFont(font);
        app::CFerruleDlg& w = Open();
        const QSize minimum = w.minimumSizeHint();
        EXPECT_LE(minimum.width(), 1024) << scale;
        EXPECT_LE(minimum.height(), 700) << scale;  // room for a panel and the title bar
    }
    QApplication::setFont(original);
}

TEST_F(WindowTest, CollapsingKeepsTheListsWidthAndExpandingGivesTheEditorItsColumnBack) {
    // The settings open the window collapsed at 500 by 400.
    WriteBytes(folders_.SettingsFile(), "[Ferrule]\nExpandedView=0\nWidth=500\nHeight=400\n");
    app::CFerruleDlg& w = Open();
    w.show();
    EXPECT_TRUE(w.editorArea()->isHidden());
    EXPECT_EQ(w.size(), QSize(500, 400));
    EXPECT_EQ(w.expandButton()->property("bitmap").toString(), QStringLiteral("COLU"));
    w.expandButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(w.workspace().Settings().expandedView, 1);
    EXPECT_FALSE(w.editorArea()->isHidden());
    EXPECT_EQ(w.expandButton()->property("bitmap").toString(), QStringLiteral("EXPU"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Expanding widens the window past 500 for the editor column but keeps its right edge on the
    // screen. Collapsing again returns exactly to the 500 the list had.
    EXPECT_GT(w.width(), 500);
    EXPECT_LE(w.geometry().right(), screen.right());
    w.expandButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(w.editorArea()->isHidden());
    EXPECT_EQ(w.width(), 500);
}

// The form keeps its designed geometry: a window smaller than the form scrolls it.
TEST_F(WindowTest, AWindowSmallerThanTheFormScrollsTheEditor) {
    // A form from the test data becomes model Cases, and queue QC uses it with version 1.0.
    fs::copy_file(fs::path(QUILLON_TEST_DATA) / "editor" / "Editor Cases.xml",
                  folders_.modelsFolder / "Cases.xml");
    WriteQueues({Queue("QC", "Cases", "1.0")});
    app::CFerruleDlg& w = Open();
    w.show();
    auto* scroll = w.findChild<QScrollArea*>(QStringLiteral("editorScroll"));
    ASSERT_NE(scroll, nullptr);
    auto* editor = qobject_cast<editor::CUIEditor*>(w.editorWidget());
    ASSERT_NE(editor, nullptr);
    const QSize form = editor->FormSize();
    // At the minimum size the editor keeps at least the form's size, so both scroll bars get a
    // range.
    w.resize(w.minimumSizeHint());
    QApplication::processEvents();
    EXPECT_GE(editor->width(), form.width());
    EXPECT_GE(editor->height(), form.height());
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // In a large window the extra room reaches the queue list, past 300 wide.
    w.resize(3000, 2000);
    QApplication::processEvents();
    EXPECT_GT(w.queueList()->width(), 300);
}

TEST_F(WindowTest, SizeAndMaximisedStateAreKeptAndAPlaceOffTheScreenIsBroughtBack) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        app::CFerruleDlg& w = Open();
        w.show();
        w.resize(640, 420);
        // Exit writes the window's size and a cleared maximised flag to the settings file.
        w.RunCommand(Command::Exit);
    }
    const std::string saved = ReadBytes(folders_.SettingsFile());
    EXPECT_NE(saved.find("Width=640\nHeight=420\nMaximized=0\n"), std::string::npos) << saved;
    EXPECT_EQ(Open().size(), QSize(640, 420));

    // Left and Top outside 0..4000 still give 200; a place or size the screen cannot hold is
    // brought onto it.
    struct Case {
        const char* keys;
        QPoint pos;
        QSize size;
    };
    // The second case sets x to screen.right() + 1 - 600, so the window's right edge meets the
    // screen's. For a screen whose right is 1023, x is 424. The third case's size is clipped to
    // the screen.
    const Case cases[] = {
        {"Left=-5\nTop=-5\nWidth=600\nHeight=400\n", {200, 200}, {600, 400}},
        {"Left=4000\nTop=10\nWidth=600\nHeight=400\n", {screen.right() + 1 - 600, 10}, {600, 400}},
        {"Left=0\nTop=0\nWidth=9000\nHeight=9000\n", {0, 0}, screen.size()},
    };
    for (const Case& c : cases) {
        WriteBytes(folders_.SettingsFile(), std::string("[Ferrule]\n") + c.keys);
        app::CFerruleDlg& w = Open();
        EXPECT_EQ(w.size(), c.size) << c.keys;
        EXPECT_EQ(w.pos().x(), c.pos.x()) << c.keys;
        EXPECT_TRUE(screen.contains(w.geometry())) << c.keys;
    }

    // A maximised window opens maximised, and Exit writes back the normal size 600 by 400 with
    // Maximized=1.
    WriteBytes(folders_.SettingsFile(), "[Ferrule]\nWidth=600\nHeight=400\nMaximized=1\n");
    app::CFerruleDlg& w = Open();
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    w.RunCommand(Command::Exit);
    EXPECT_NE(ReadBytes(folders_.SettingsFile()).find("Width=600\nHeight=400\nMaximized=1\n"),
              std::string::npos);
}

TEST_F(WindowTest, AnotherQueueIsNoChangeButAnotherTicketIs) {
    WriteTicket("A", 4);
    WriteTicket("B", 5);
    WriteQueues({Queue("Q0", "Mini", "3.0", "A"), Queue("Q1")});
    app::CFerruleDlg& w = Open();
    ASSERT_EQ(w.queueList()->topLevelItemCount(), 2);
    // Choosing another queue only changes the current row. Its ticket stays A and the list is not
    // modified.
    Click(w.queueList(), 1);
    EXPECT_EQ(w.workspace().CurrentQueueRow(), 1);
    EXPECT_EQ(w.workspace().CurrentQueue()->ticketName, "A");
    EXPECT_FALSE(w.workspace().QueueListModified());
    // Choosing ticket B assigns it to the current queue, which modifies the queue list and enables
    // Save.
    Click(w.ticketList(), 1);
    EXPECT_EQ(w.workspace().CurrentQueue()->ticketName, "B");
    EXPECT_TRUE(w.workspace().QueueListModified());
    EXPECT_TRUE(Action(Command::QueuesSave)->isEnabled());

    // Cancel keeps the window, but the settings were written first.
    prompt_.Expect(text::kQueueListChanged, PromptAnswer::Cancel);
    w.show();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    // The current queue row was written to the settings file before the question was asked.
    EXPECT_NE(ReadBytes(folders_.SettingsFile()).find("CurrentQueue=1"), std::string::npos);
    // No closes without saving the queue list; the empty script shows both questions were asked.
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
    // A modified editor makes any move to another row ask kTicketChanged first.
    w.workspace().Editor()->SetModified(true);
    for (QTreeWidget* list : {w.queueList(), w.ticketList()}) {
        prompt_.Expect(text::kTicketChanged, PromptAnswer::Cancel);
        Click(list, 1);
        // After Cancel, row 0 stays both current and the only selected row in each list.
        EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 0)
            << list->objectName().toStdString();
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->indexOfTopLevelItem(list->selectedItems()[0]), 0);
    }
    prompt_.Expect(text::kTicketChanged, PromptAnswer::Cancel);
    // Closing asks the same question, and Cancel keeps the window and the unsaved edit.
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
    // With the queue list focused and Yes to the question, the Delete key removes the only queue.
    QTest::keyClick(w.queueList(), Qt::Key_Delete);
    EXPECT_EQ(w.queueList()->topLevelItemCount(), 0);
    EXPECT_EQ(w.ticketList()->topLevelItemCount(), 0);
    for (Command c : {Command::QueuesEdit, Command::QueuesDelete, Command::TicketsSave,
                      Command::TicketsAdd, Command::TicketsHelp})
        EXPECT_FALSE(Action(c)->isEnabled()) << static_cast<int>(c);
    // Save stays enabled because the list differs from the file. The current queue becomes -1 and
    // nothing else is asked or told.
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
    // Q0 uses B, so deleting B removes its file and clears Q0's ticket name, leaving only A.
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
    // The context menu holds four queue actions. The menu bar's Queues menu has six entries: those
    // four, a separator at index 4 and Exit at index 5.
    EXPECT_EQ(names, (QStringList{"menu.Queues.Add", "menu.Queues.Delete", "menu.Queues.Save",
                                  "menu.Queues.Edit"}));
    const QList<QAction*> bar = w.menu().queues->actions();
    ASSERT_EQ(bar.size(), 6);
    EXPECT_TRUE(bar[4]->isSeparator());
    EXPECT_EQ(bar[5]->objectName(), QStringLiteral("menu.Queues.Exit"));
}

TEST_F(WindowTest, AddAndEditQueueThroughTheDialogShowTheRow) {
    app::CFerruleDlg& w = Open();
    // fillQueue fills the queue dialog's model in place of a person when Add or Edit opens it.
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
    // The row's tooltip holds what a narrow column cuts: as plain text, not markup.
    w.show();
    // The tooltip joins name, description and destination by line and converts them as plain text.
    EXPECT_EQ(ToolTipOf(w.queueList(), 0),
              Qt::convertFromPlainText(QStringLiteral("Folder queue\nto disk\nFILE /tmp")));
    // A double-click on the row edits it.
    fillQueue = [](QueueDialogModel& m) { m.values.description = "<b>renamed</b>"; };
    const QRect row = w.queueList()->visualItemRect(w.queueList()->topLevelItem(0));
    QTest::mouseClick(w.queueList()->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(w.queueList()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(w.queueList()->topLevelItem(0)->text(1), QStringLiteral("<b>renamed</b>"));
    EXPECT_TRUE(ToolTipOf(w.queueList(), 0).contains(QStringLiteral("&lt;b&gt;renamed&lt;/b&gt;")));
    // Saving disables Save, and the file then holds one queue.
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
    // Choosing ticket B changes the queue list, so Exit asks exactly one question.
    Click(w.ticketList(), 1);
    prompt_.Expect(text::kQueueListChanged, PromptAnswer::Yes);
    w.RunCommand(Command::Exit);
    EXPECT_FALSE(w.isVisible());
    // Yes saves the list before closing: the file gives Q0 ticket B. The empty script shows no
    // second question.
    EXPECT_EQ(LoadQueueList(folders_.QueueListFile(), {}).queues.at(0).ticketName, "B");
    EXPECT_TRUE(prompt_.script.empty());
}

}  // namespace
}  // namespace quillon::test
