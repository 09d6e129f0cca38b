/*
 * Runs the ticket editor without the main window: RunPreview picks the model version, attaches the
 * model to a ModelBinding and optionally reads a ticket file over the defaults, then builds a
 * CUIEditor in a plain window sized by FormSize. Messages go to stderr, and any Error message
 * marks the run as failed. With dump the built form is printed to stdout and the status is 0;
 * otherwise the window is shown and the event loop's status is returned.
 */
#include "gui/app/Preview.h"

#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QLoggingCategory>
#include <QWidget>

#include "core/platform/XmlLoad.h"
#include "core/tickets/JobTicket.h"
#include "core/tickets/ModelBinding.h"
#include "core/tickets/TicketFiles.h"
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

// The first version range's MinVersion; empty when the model has no Version.
std::string FirstVersion(const fs::path& model) {
    pugi::xml_document doc;
    if (!LoadXmlQuietly(model, doc)) return {};
    for (const pugi::xml_node& v : doc.child("JTDescription").children("Version"))
        return v.attribute("MinVersion").value();
    return {};
}

// Room for every control of every page beside the page list.
QSize FormSize(const editor::CUIEditor& e) {
    int right = 0;
    // bottom starts so that bottom + kMargin equals kMinimumHeight. Example: controls reaching
    // right 500 and bottom 400 give width max(640, 106 + 500 + 8) = 640 and height 408.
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
    bool failed = false;
    // failed tells later steps whether the sink already printed an error, so a failure is not
    // reported twice.
    const MessageSink sink = [&failed](MessageIcon icon, const std::string& text) {
        if (icon == MessageIcon::Error) failed = true;
        Line(text);
    };
    std::string version = options.modelVersion.toStdString();
    if (version.empty()) version = FirstVersion(model);
    if (version.empty()) {
        Line("The model description " + model.string() + " cannot be read or has no version.");
        return 1;
    }
    ModelBinding binding;
    CJobTicket ticket;
    if (!binding.AttachModel(model, version, &ticket, sink)) {
        if (!failed)
            Line("The model " + model.string() + " has no ticket record for version " + version +
                 ".");
        return 1;
    }
    if (!options.ticket.isEmpty()) {
        const fs::path file = options.ticket.toStdString();
        // A load that returns true but sent an Error message still fails the run.
        if (file.extension() != kTicketExtension || !LoadTicket(file, ticket, binding, {}, sink) ||
            failed) {
            if (!failed) Line("The job ticket " + file.string() + " cannot be read.");
            return 1;
        }
    }

    StderrServices stderrServices;
    QWidget window;
    window.setObjectName(QStringLiteral("previewWindow"));
    const QString title =
        QString::fromStdString(model.stem().string()) + QStringLiteral(" — preview");
    window.setWindowTitle(title);
    window.setAccessibleName(title);
    window.resize(kDefaultWidth, kMinimumHeight);
    // Error boxes go to stderr only under dump; otherwise the editor gets null services.
    auto* e = new editor::CUIEditor(binding.Component(), model, "JTDialog", version, options.page,
                                    options.dump ? &stderrServices : nullptr);
    if (!e->Create(&window, nullptr)) {
        Line("The ticket editor cannot listen to the ticket component.");
        delete e;
        return 1;
    }
    // Sized only after Create, once the pages and their controls exist.
    window.resize(FormSize(*e));
    e->setGeometry(window.rect());
    // The first refresh runs with loading set; constraints are evaluated after it, and only the
    // second refresh's failure is reported.
    e->SetLoading(true);
    e->RefreshFromRecord();
    e->SetLoading(false);
    e->EvaluateAllConstraints();
    if (!e->RefreshFromRecord()) Line(e->LastError());

    int status = 0;
    if (options.dump) {
        std::fputs(editor::DumpForm(*e).toUtf8().constData(), stdout);
        std::fflush(stdout);
    } else {
        window.show();
        status = QApplication::exec();
    }
    delete e;  // before the component goes with the binding
    return status;
}

}  // namespace quillon::app
