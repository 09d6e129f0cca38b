// The Quillon program: the main window, or --version, the automation switches, and --preview
// of a model's ticket editor.
#include <cstdio>
#include <cstring>
#include <optional>

#include <QApplication>
#include <QCommandLineParser>

#include "core/workspace/Startup.h"
#include "gui/adapters/MessageBoxPrompt.h"
#include "gui/app/Automation.h"
#include "gui/app/DesktopSeams.h"
#include "gui/app/Preview.h"
#include "gui/app/SingleInstance.h"

namespace {

// Scans the raw argv before QApplication exists; only an exact match counts, so "--version=1" is
// not seen here.
bool HasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

// The ordinary start: one instance per user, the folders, the registration that lets the bus
// start the program, and the main window.
int RunMainWindow(bool startedByBus) {
    using namespace quillon;
    // Only a start by the bus may run beside another instance: it serves that client.
    app::SingleInstance instance;
    // With the lock held elsewhere, the holder is asked to raise its window and this start exits
    // with 0; if no holder answers, it exits with 1.
    if (!startedByBus && !instance.Acquire()) {
        if (instance.AskHolderToRaise()) return 0;
        std::fprintf(stderr, "Quillon is already running, but its window does not answer.\n");
        return 1;
    }

    // No parent yet because the window does not exist; SetParent below moves later boxes over it.
    MessageBoxPrompt prompt(nullptr);
    const std::optional<Folders> folders = ResolveFolders("", "", prompt.Sink());
    if (!folders) return 1;
    if (startedByBus)
        app::ServeAutomation();
    else if (const auto home = DataHome())
        // Without the registration only automation is lost: nothing to tell the operator.
        RegisterAutomation(*home, QCoreApplication::applicationFilePath().toStdString());

    app::WindowSeams seams;
    seams.prompt = &prompt;
    PrintFileChooser chooser;
    app::CFerruleDlg window(*folders, seams);
    // From here on message boxes open over the main window.
    prompt.SetParent(&window);
    app::InstallDesktopSeams(window, prompt, chooser);
    window.Initialise();
    // Only the instance holding the lock listens for raise requests; a bus start never took the
    // lock.
    if (!startedByBus)
        instance.ServeRaise([&window] {
            // Clearing only the minimized flag keeps a maximized window maximized when it comes
            // back.
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
            window.show();
            window.raise();
            window.activateWindow();
        });
    window.show();
    // The exit status is the event loop's; instance, prompt and window live until it returns.
    return QApplication::exec();
}

}  // namespace

// LeakSanitizer: fontconfig keeps its caches, allocated once for the process, until exit; they
// are not ours to free. Only that library is excused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    // Handled before QApplication is built, so printing the version needs no display.
    if (HasArgument(argc, argv, "--version")) {
        std::printf("Quillon %s\n", QUILLON_VERSION);
        return 0;
    }
    // The form dump needs no display.
    if (HasArgument(argc, argv, "--unregserver")) {
        const auto home = quillon::DataHome();
        // Without a data home there is no registration to remove, and the command succeeds.
        const std::string error = home ? quillon::UnregisterAutomation(*home) : std::string();
        if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
        return error.empty() ? 0 : 1;
    }
    // The platform must be chosen before QApplication is constructed; offscreen lets the dump run
    // with no display.
    if (HasArgument(argc, argv, "--dump")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("Quillon"));  // Quillon.desktop

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quillon: job tickets for production printers"));
    parser.addHelpOption();
    const QCommandLineOption preview(QStringLiteral("preview"),
                                     QStringLiteral("Show the ticket editor of a model alone."),
                                     QStringLiteral("MODEL.xml"));
    const QCommandLineOption modelVersion(
        QStringLiteral("model-version"),
        QStringLiteral("The model version (default: the first range)."), QStringLiteral("V"));
    const QCommandLineOption ticket(QStringLiteral("ticket"),
                                    QStringLiteral("Read a ticket file over the defaults."),
                                    QStringLiteral("FILE.jt2"));
    const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("Open on page N."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption dump(QStringLiteral("dump"),
                                  QStringLiteral("Print the built form instead of showing it."));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Write the constraint trace to stderr."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Print the version."));
    const QCommandLineOption automation(QStringLiteral("automation"),
                                        QStringLiteral("Started by the session bus."));
    const QCommandLineOption embedding(QStringLiteral("embedding"),
                                       QStringLiteral("Started by the session bus."));
    const QCommandLineOption unregister(QStringLiteral("unregserver"),
                                        QStringLiteral("Remove the automation registration."));
    parser.addOptions({preview, modelVersion, ticket, page, dump, trace, version, automation,
                       embedding, unregister});
    // Unknown options or missing values end the start with status 2 and the parser's message.
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // showHelp prints the options and ends the process with status 0.
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    // Without --preview the preview switches are ignored; either bus switch marks a start by the
    // bus.
    if (!parser.isSet(preview))
        return RunMainWindow(parser.isSet(automation) || parser.isSet(embedding));
    bool pageOk = false;
    // The page value defaults to "0"; a value such as "two" ends the start with status 2.
    const int pageIndex = parser.value(page).toInt(&pageOk);
    if (!pageOk) {
        std::fprintf(stderr, "--page needs a number.\n");
        return 2;
    }
    quillon::app::PreviewOptions options;
    options.model = parser.value(preview);
    options.modelVersion = parser.value(modelVersion);
    options.ticket = parser.value(ticket);
    options.page = pageIndex;
    options.dump = parser.isSet(dump);
    options.trace = parser.isSet(trace);
    return quillon::app::RunPreview(options);
}
