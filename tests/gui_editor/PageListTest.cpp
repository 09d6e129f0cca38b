// The page selector: entry heights, selection, and hot tracking that repaints two entries.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>

#include "EditorFixture.h"
#include "gui/editor/UIPage.h"
#include "gui/editor/UIPageList.h"

namespace quillon::test {
namespace {

class PageList : public EditorFixture {
protected:
    // Builds version 1.0 and shows the host, then waits until it is exposed so item rectangles,
    // mouse hits and paints use real geometry.
    editor::CUIPageList& List() {
        Build(EditorData("Loader Cases.xml"), "1.0");
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        return *editor->PageList();
    }
    // Gives the viewport rectangle of entry row, which is used both as a click target and as an
    // expected paint region.
    QRect Entry(int row) {
        return editor->PageList()->visualItemRect(editor->PageList()->item(row));
    }
};

// Records the regions the viewport paints.
class PaintRecorder : public QObject {
public:
    // Returning false lets each paint go through; the recorder only notes the region.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
    std::vector<QRegion> painted;
};

TEST_F(PageList, EntryHeightsFollowCaptionAndIcon) {
    editor::CUIPageList& list = List();
    // A caption without an icon measures one line, which is the base for the other entries.
    const int oneLine = list.EntryHeight(QStringLiteral("Three"), false);
    EXPECT_EQ(Entry(2).height(), oneLine);  // "Three" has no icon
    const int icon = list.style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, &list);
    // An icon adds the style's large icon size plus 2 pixels.
    EXPECT_EQ(Entry(0).height(), oneLine + icon + 2);  // "One" with the program's icon 1
    // The second caption wraps, so it is at least two more font lines tall, with 2 pixels of
    // slack.
    EXPECT_GE(Entry(1).height(), oneLine + 2 * list.fontMetrics().height() - 2);  // wrapped caption
    EXPECT_EQ(list.geometry(), QRect(0, 0, 100, 375));
}

TEST_F(PageList, SelectingAnEntryShowsOnlyItsPage) {
    editor::CUIPageList& list = List();
    // Clicking entry 2 makes it both the current and the active page and leaves only page 2
    // visible.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, Entry(2).center());
    EXPECT_EQ(editor->CurrentPageIndex(), 2);
    EXPECT_EQ(editor->ActivePageIndex(), 2);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(editor->Pages()[static_cast<std::size_t>(p)]->isVisible(), p == 2) << p;
    // Clicking the selected entry again must not hide its page; the page sits at x 106, to the
    // right of the 100-pixel-wide list.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, Entry(2).center());  // again
    EXPECT_TRUE(editor->Pages()[2]->isVisible());
    EXPECT_EQ(editor->Pages()[2]->x(), 106);
}

TEST_F(PageList, HotTrackingRepaintsTheOldAndTheNewEntry) {
    editor::CUIPageList& list = List();
    QTest::mouseMove(list.viewport(), Entry(0).center());
    EXPECT_EQ(list.HotEntry(), 0);
    // Flushes the paints from entering entry 0 before the recorder is installed, so it sees only
    // the move from 0 to 1.
    QApplication::processEvents();
    PaintRecorder recorder;
    list.viewport()->installEventFilter(&recorder);
    QTest::mouseMove(list.viewport(), Entry(1).center());
    QApplication::processEvents();
    list.viewport()->removeEventFilter(&recorder);
    EXPECT_EQ(list.HotEntry(), 1);
    QRegion painted;
    for (const QRegion& r : recorder.painted)
        painted += r;
    // The union of painted regions must equal exactly the old and new entries, so the move
    // repaints nothing else.
    EXPECT_EQ(painted, QRegion(Entry(0)) + QRegion(Entry(1)));
    // A Leave event clears the hot entry to -1.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&list, &leave);
    EXPECT_EQ(list.HotEntry(), -1);
}

}  // namespace
}  // namespace quillon::test
