// The Quillon program. For now: --version, and --preview of a model's ticket editor.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QCommandLineParser>

#include "gui/app/Preview.h"

namespace {

bool HasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

}  // namespace

// LeakSanitizer: fontconfig keeps its caches, allocated once for the process, until exit; they
// are not ours to free. Only that library is excused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    if (HasArgument(argc, argv, "--version")) {
        std::printf("Quillon %s\n", QUILLON_VERSION);
        return 0;
    }
    // The form dump needs no display.
    if (HasArgument(argc, argv, "--dump")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));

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
    parser.addOptions({preview, modelVersion, ticket, page, dump, trace, version});
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    if (!parser.isSet(preview)) {
        std::fprintf(stderr, "The main window is not built yet: use --preview MODEL.xml.\n");
        return 2;
    }
    bool pageOk = false;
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
