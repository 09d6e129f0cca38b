#include "gui/app/Preview.h"

#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QLoggingCategory>
#include <QWidget>

#include "core/workspace/ModelPreview.h"
#include "gui/adapters/EditorAdapter.h"
#include "gui/editor/FormDump.h"
#include "gui/editor/UIEditor.h"
#include "gui/editor/UIPage.h"

namespace quillon::app {

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultWidth = 640;
constexpr int kMinimumHeight = 375;
constexpr int kMargin = 8;

void Line(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Messages as single lines on stderr (no message box under --dump).
class StderrServices : public editor::EditorServices {
public:
    void ShowError(QWidget*, const QString& caption, const QString& text) override {
        Line((caption + QStringLiteral(": ") + text).toStdString());
    }
};

// Room for every control of every page beside the page list.
QSize FormSize(const editor::CUIEditor& e) {
    int right = 0;
    int bottom = kMinimumHeight - kMargin;
    for (const editor::CUIPage* page : e.Pages())
        for (const auto& c : page->Controls()) {
            right = std::max(right, c->rect.right);
            bottom = std::max(bottom, c->rect.bottom);
        }
    return {std::max(kDefaultWidth, 106 + right + kMargin), bottom + kMargin};
}

}  // namespace

int RunPreview(const PreviewOptions& options) {
    if (options.trace) {
        QLoggingCategory::setFilterRules(QStringLiteral("quillon.editor.constraints.debug=true"));
        qSetMessagePattern(QStringLiteral("%{message}"));
    }
    const fs::path model = options.model.toStdString();
    ModelPreview preview;
    if (!preview.Open(model, options.modelVersion.toStdString(), options.ticket.toStdString(),
                      [](MessageIcon, const std::string& text) { Line(text); }))
        return 1;

    StderrServices stderrServices;
    QWidget window;
    window.setObjectName(QStringLiteral("previewWindow"));
    const QString title =
        QString::fromStdString(model.stem().string()) + QStringLiteral(" — preview");
    window.setWindowTitle(title);
    window.setAccessibleName(title);
    window.resize(kDefaultWidth, kMinimumHeight);
    editor::CUIEditor* e = nullptr;
    const TicketEditorFactory factory =
        [&](const TicketEditorSource& s) -> std::unique_ptr<ITicketEditor> {
        auto* built = new editor::CUIEditor(s.component, s.modelPath, s.dialogName, s.version,
                                            s.pageIndex, options.dump ? &stderrServices : nullptr);
        if (!built->Create(&window, nullptr)) {
            delete built;
            return nullptr;
        }
        window.resize(FormSize(*built));
        built->setGeometry(window.rect());
        e = built;
        return std::make_unique<EditorAdapter>(built);
    };
    if (!preview.ShowEditor(factory, options.page)) {
        if (!e) {
            Line("The ticket editor cannot listen to the ticket component.");
            return 1;
        }
        Line(e->LastError());
    }

    int status = 0;
    if (options.dump) {
        std::fputs(editor::DumpForm(*e).toUtf8().constData(), stdout);
        std::fflush(stdout);
    } else {
        window.show();
        status = QApplication::exec();
    }
    return status;
}

}  // namespace quillon::app
