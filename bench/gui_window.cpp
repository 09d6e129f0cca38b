// The main window against plain Qt doing the same visible work, as ratios measured in one run:
//   start-up   = the window with 200 queues and a 500-control form, shown and painted, against a
//                plain window with the same two lists filled and 500 plain widgets;
//   switching  = clicking the other of two queues of different models (detach, attach, build
//                the editor, list 200 tickets, load one; neither side paints), against building
//                500 plain widgets, parsing the model and reading the 200 ticket headers.
// Each ratio is the median over paired runs; the ratio of the fastest runs is printed beside it.
// Targets: start-up <= 1.5, switching <= 2.0. Runs offscreen.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSpinBox>
#include <QTreeWidget>
#include <pugixml.hpp>

#include "bench/PairedRuns.h"
#include "core/queues/QueueListFile.h"
#include "core/tickets/TicketFiles.h"
#include "gui/app/FerruleDlg.h"
#include "tests/BuiltComponent.h"

namespace fs = std::filesystem;
using namespace quillon;
using namespace quillon::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kQueues = 200;
constexpr int kControls = 500;
constexpr int kTickets = 200;
constexpr int kRuns = 31;

// Parent folders are created first; binary mode writes the text unchanged.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A model of kControls fields, each bound to an edit, a spin box or a check box, five pages.
std::string ModelXml(const std::string& name) {
    std::string fields, pages;
    for (int page = 0; page < 5; ++page) {
        pages += "<Tab stringRef=\"Page " + std::to_string(page) + "\">";
        for (int i = page * 100; i < (page + 1) * 100; ++i) {
            const std::string f = "F" + std::to_string(i);
            // Four columns of 25 rows per page: i=205 gives x=8+1*60=68 and y=4+(5/4)*13=17.
            const int x = 8 + (i % 4) * 60, y = 4 + ((i % 100) / 4) * 13;
            const std::string at =
                "X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\" W=\"50\" H=\"11\"";
            // The kind rotates with i: F0 is an edit over a StringField, F1 a spin box over a
            // WordField, F2 a check box over a ByteField; the tickets' F1 and F2 values fall on
            // the spin box and the check box.
            switch (i % 3) {
                case 0:
                    fields += "<Field name=\"" + f +
                              "\" xsi:type=\"StringField\" length=\"16\" defaultValue=\"x\"/>";
                    pages += "<Control xsi:type=\"UIEdit\" name=\"" + f + "\" " + at +
                             " length=\"16\"><Link Key=\"" + f + "\"/></Control>";
                    break;
                case 1:
                    fields += "<Field name=\"" + f +
                              "\" xsi:type=\"WordField\" length=\"2\" defaultValue=\"1\"/>";
                    pages += "<Control xsi:type=\"UISpin\" name=\"" + f + "\" " + at +
                             " SpinMin=\"0\" SpinMax=\"999\" SpinStep=\"1\"><Link Key=\"" + f +
                             "\"/></Control>";
                    break;
                default:
                    fields += "<Field name=\"" + f +
                              "\" xsi:type=\"ByteField\" length=\"1\" defaultValue=\"0\"/>";
                    pages += "<Control xsi:type=\"UICheckBox\" name=\"" + f + "\" stringRef=\"" +
                             f + "\" " + at + "><Link Key=\"" + f + "\"/></Control>";
            }
        }
        pages += "</Tab>";
    }
    // The Model element names the model, and the released version 1.0 matches the version written
    // into every queue and ticket.
    return "<JTDescription xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<Miscellaneous><Model>" +
           name +
           "</Model></Miscellaneous><Version MinVersion=\"1.0\" MaxVersion=\"1.9\" "
           "ReleasedVersions=\"1.0\"><Data><JTData><DataItem name=\"JobTicket\">" +
           fields + "</DataItem></JTData></Data><UserInterface><JTDialog><UI>" + pages +
           "</UI></JTDialog></UserInterface></Version></JTDescription>";
}

// Lays out a temporary tree named by process id: two models with kTickets tickets each, kQueues
// queues and settings naming queue 0 as current; the destructor removes it all, taking errors into
// an error_code so cleanup never throws.
struct Fixture {
    fs::path root;
    Folders folders;

    Fixture() {
        root = fs::temp_directory_path() / ("quillon-bench-" + std::to_string(::getpid()));
        folders.installFolder = root / "install";
        folders.modelsFolder = root / "install" / "Models";
        folders.sniffersFolder = root / "install" / "Sniffers";
        folders.helpFolder = root / "install" / "Help";
        folders.userFolder = root / "user";
        folders.ticketRoot = root / "user" / "JobTickets";
        folders.queueFolder = root / "user" / "Queues";
        std::vector<CPrintQueue> queues;
        for (const char* model : {"BenchA", "BenchB"}) {
            Write(folders.modelsFolder / (std::string(model) + ".xml"), ModelXml(model));
            for (int t = 0; t < kTickets; ++t) {
                // Tickets are named Ticket 1000 to Ticket 1199 under each model, so every queue's
                // ticket "Ticket 1000" exists for either model.
                const std::string name = "Ticket " + std::to_string(1000 + t);
                Write(folders.ticketRoot / model / (name + ".jt2"),
                      "Name=" + name + "\nDescription=" + model + " ticket " + std::to_string(t) +
                          "\nModel=" + model + "\nVersion=1.0\nF1=7\nF2=1\n");
            }
        }
        for (int i = 0; i < kQueues; ++i) {
            CPrintQueue q;
            q.name = "Queue " + std::to_string(i);
            q.description = "a printer on the third floor, number " + std::to_string(i);
            // Odd queues use BenchB and even ones BenchA, so rows 0 and 1 have different models,
            // which the switching run depends on.
            q.model = i % 2 ? "BenchB" : "BenchA";
            q.version = "1.0";
            q.ticketName = "Ticket 1000";
            q.ipAddress = 0x0A000001;
            queues.push_back(q);
        }
        Write(folders.QueueListFile(), WriteQueueList(queues));
        Write(folders.SettingsFile(), "[Ferrule]\nCurrentQueue=0\n");
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// 500 plain widgets of the same kinds on a page.
QWidget* PlainForm(QWidget* parent) {
    // Same kind rotation as ModelXml; widgets belong to form and are deleted with its parent.
    auto* form = new QWidget(parent);
    for (int i = 0; i < kControls; ++i) {
        QWidget* w = nullptr;
        switch (i % 3) {
            case 0:
                w = new QLineEdit(QStringLiteral("x"), form);
                break;
            case 1:
                w = new QSpinBox(form);
                break;
            default:
                w = new QCheckBox(QStringLiteral("F%1").arg(i), form);
        }
        w->setGeometry(120 + (i % 4) * 90, 4 + ((i % 100) / 4) * 20, 85, 18);
        // One page of five is shown, as in the editor.
        if (i >= 100) w->hide();
    }
    return form;
}

// Passing the tree as parent adds each item at top level.
void FillList(QTreeWidget* list, int rows) {
    list->setColumnCount(2);
    for (int i = 0; i < rows; ++i)
        new QTreeWidgetItem(list, {QStringLiteral("Queue %1").arg(i),
                                   QStringLiteral("a printer, number %1").arg(i)});
}

// Building, filling, showing and grabbing (painting) are all timed; the return value is computed
// before the locals are destroyed, so teardown stays outside the timing.
double PlainStart() {
    const auto t0 = Clock::now();
    QMainWindow w;
    w.menuBar()->addMenu(QStringLiteral("&Queues"));
    auto* client = new QWidget(&w);
    w.setCentralWidget(client);
    auto* queues = new QTreeWidget(client);
    queues->setGeometry(8, 8, 440, 190);
    FillList(queues, kQueues);
    auto* tickets = new QTreeWidget(client);
    tickets->setGeometry(8, 206, 440, 280);
    FillList(tickets, kTickets);
    PlainForm(client)->setGeometry(476, 8, 660, 480);
    w.resize(1150, 520);
    w.show();
    w.grab();
    return Seconds(Clock::now() - t0);
}

// Times the real window's construction, Initialise, show and paint; as in PlainStart, its
// destruction falls outside the measured time.
double WindowStart(const Folders& folders, IPrompt& prompt) {
    const auto t0 = Clock::now();
    app::WindowSeams seams;
    seams.prompt = &prompt;
    app::CFerruleDlg w(folders, seams);
    w.Initialise();
    w.show();
    w.grab();
    return Seconds(Clock::now() - t0);
}

// The model follows the parity of i the same way the window's rows alternate; nothing is shown or
// painted, and a wrong ticket count only prints a warning.
double PlainSwitch(const Folders& folders, int i) {
    const std::string model = i % 2 ? "BenchB" : "BenchA";
    const auto t0 = Clock::now();
    QWidget host;
    PlainForm(&host);
    pugi::xml_document doc;
    // parse_ws_pcdata keeps whitespace-only text nodes during parsing.
    doc.load_file((folders.modelsFolder / (model + ".xml")).c_str(),
                  pugi::parse_default | pugi::parse_ws_pcdata);
    std::vector<TicketRow> rows = ListTicketRows(folders.ticketRoot / model, model, "1.0", {});
    if (rows.size() != kTickets) std::fprintf(stderr, "expected %d tickets\n", kTickets);
    return Seconds(Clock::now() - t0);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test::RegisterBuiltComponent();
    QApplication qapp(argc, argv);
    Fixture fx;
    SilentPrompt prompt;

    // Both sides run once untimed before Compare.
    PlainStart();  // warm-up: fonts, styles, plugins
    WindowStart(fx.folders, prompt);
    const Comparison start = Compare(
        kRuns, [&] { return WindowStart(fx.folders, prompt); }, PlainStart);

    // A second window stays alive for the switching runs, which click within it.
    app::WindowSeams seams;
    seams.prompt = &prompt;
    app::CFerruleDlg w(fx.folders, seams);
    w.Initialise();
    w.show();
    auto* queues = w.findChild<QTreeWidget*>(QStringLiteral("queueList"));
    // row toggles from 0, so the first click selects row 1 (BenchB); ++i gives PlainSwitch 1
    // first, which also picks BenchB, keeping both sides on the same model each run.
    int row = 0, i = 0;
    const Comparison switching = Compare(
        kRuns,
        [&] {
            row = 1 - row;
            const auto t0 = Clock::now();
            // As a click does: the window's own handler selects the queue and refills the lists.
            queues->setCurrentItem(queues->topLevelItem(row));
            // Only the selection change and the work its handler does synchronously are timed.
            return Seconds(Clock::now() - t0);
        },
        [&] { return PlainSwitch(fx.folders, ++i); });
    // After the last click the window must still list every ticket of the selected model; a
    // mismatch is reported but does not change the exit status.
    if (w.workspace().TicketRows().size() != kTickets)
        std::fprintf(stderr, "the window lists %zu tickets\n", w.workspace().TicketRows().size());

    std::printf("start-up : window %.1f ms, plain %.1f ms, ratio %.2f, best %.2f (target <= 1.5)\n",
                start.window * 1e3, start.plain * 1e3, start.ratio, start.bestRatio);
    std::printf("switching: window %.1f ms, plain %.1f ms, ratio %.2f, best %.2f (target <= 2.0)\n",
                switching.window * 1e3, switching.plain * 1e3, switching.ratio,
                switching.bestRatio);
    // Exits with 0 whatever the ratios; the targets are only printed.
    return 0;
}
