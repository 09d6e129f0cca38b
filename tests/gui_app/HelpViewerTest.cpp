// The help window: help files shown inside the program, the links between them followed there,
// web and mail links passed out, and a help file that is not there said in a message.
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "../workspace/WorkspaceSupport.h"
#include "gui/app/HelpViewer.h"

namespace quillon::test {
namespace {

class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(dir_ / "main.html",
                   "<html><head><title>Main</title></head><body><p>The main page.</p>"
                   "<a href='other%20one.html#part'>other</a></body></html>");
        WriteBytes(dir_ / "other one.html",
                   "<html><head><title>Other</title></head><body><h2 id='part'>Part</h2>"
                   "<p>The other page.</p></body></html>");
        WriteBytes(dir_ / "untitled.html", "<html><body><p>No title.</p></body></html>");
    }

    void Show(const std::string& name) {
        app::ShowHelp(&window_, prompt_, dir_ / name,
                      [this](const QUrl& url) { outside_.push_back(url.toString()); });
    }

    app::HelpViewer* Viewer() {
        const auto viewers = window_.findChildren<app::HelpViewer*>();
        EXPECT_EQ(viewers.size(), 1);
        return viewers.isEmpty() ? nullptr : viewers.first();
    }

    QString Text() { return Viewer()->browser()->toPlainText(); }

    TempDir dir_;
    QWidget window_;
    ScriptedPrompt prompt_;
    std::vector<QString> outside_;
};

TEST_F(HelpViewerTest, LinksBetweenHelpFilesStayInsideAndWebAndMailLinksGoOut) {
    Show("main.html");
    app::HelpViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->objectName(), "helpViewer");
    EXPECT_EQ(viewer->windowTitle(), "Main");
    EXPECT_EQ(viewer->accessibleName(), "Main");
    EXPECT_TRUE(Text().contains("The main page."));

    struct Case {
        const char* link;
        const char* outside;  // the link given to the desktop, or none
        const char* told;     // the start of the message, or none
    };
    const Case cases[] = {
        {"http://example.com/a", "http://example.com/a", nullptr},
        {"https://example.com/b", "https://example.com/b", nullptr},
        {"mailto:desk@example.com", "mailto:desk@example.com", nullptr},
        {"ftp://example.com/c", nullptr, nullptr},
        {"gone.html", nullptr, "The help file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        outside_.clear();
        prompt_.told.clear();
        emit viewer->browser()->anchorClicked(QUrl(QString::fromUtf8(c.link)));
        EXPECT_EQ(outside_, c.outside ? std::vector<QString>{c.outside} : std::vector<QString>{});
        if (c.told) {
            ASSERT_EQ(prompt_.told.size(), 1u);
            EXPECT_EQ(prompt_.told[0].second,
                      "The help file " + (dir_ / "gone.html").string() + " cannot be found.");
        } else {
            EXPECT_TRUE(prompt_.told.empty());
        }
        EXPECT_EQ(viewer->windowTitle(), "Main");
    }

    // A relative link with a space and an anchor, then Back and Forward.
    auto* back = viewer->findChild<QPushButton*>("helpBack");
    auto* forward = viewer->findChild<QPushButton*>("helpForward");
    EXPECT_FALSE(back->isEnabled());
    emit viewer->browser()->anchorClicked(QUrl("other%20one.html#part"));
    EXPECT_EQ(viewer->windowTitle(), "Other");
    EXPECT_EQ(viewer->accessibleName(), "Other");
    EXPECT_TRUE(Text().contains("The other page."));
    EXPECT_TRUE(outside_.empty());
    ASSERT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(viewer->windowTitle(), "Main");
    ASSERT_TRUE(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(viewer->windowTitle(), "Other");
}

TEST_F(HelpViewerTest, OneViewerServesEveryRequestAndAMissingFileIsSaid) {
    Show("main.html");
    app::HelpViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    // Esc closes it, as does its Close button; the next request shows the same window.
    viewer->activateWindow();
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
    Show("untitled.html");
    EXPECT_EQ(Viewer(), viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), "Quillon Help");
    QTest::mouseClick(viewer->findChild<QPushButton*>("helpClose"), Qt::LeftButton);
    EXPECT_FALSE(viewer->isVisible());

    Show("main.html");
    Show("missing.html");
    ASSERT_EQ(prompt_.told.size(), 1u);
    EXPECT_EQ(prompt_.told[0].first, MessageIcon::Warning);
    EXPECT_EQ(prompt_.told[0].second,
              "The help file " + (dir_ / "missing.html").string() + " cannot be found.");
    EXPECT_EQ(Viewer(), viewer);
    EXPECT_EQ(viewer->windowTitle(), "Main");
}

// The queue dialog's Help button: a modal dialog would block a viewer that is not modal too.
TEST_F(HelpViewerTest, OverAModalDialogTheViewerIsModalAndUsable) {
    QDialog dialog(&window_);
    QWidget* activeModal = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        Show("main.html");
        activeModal = QApplication::activeModalWidget();
        Viewer()->close();
        dialog.reject();
    });
    dialog.exec();
    app::HelpViewer* viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(activeModal, viewer);
    // Later requests from the window itself leave the window free.
    Show("main.html");
    EXPECT_EQ(viewer->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace quillon::test
