// Speed of the ticket editor's grid on a structure of 1,000 rows and 8 columns, each against a
// baseline measured in the same run:
//  - RefreshFromRecord of the grid against filling a plain table widget of the same size with
//    the same texts (made beforehand) plus the 8,000 FieldValue reads (target: at most 2x);
//  - "delItem"/"addItem" on its LIST column against setting the option list of 1,000 plain
//    cells (target: at most 2x).
// Baseline and grid are timed alternately in each iteration on the thread's CPU clock; the
// ratios (medians of five repetitions) are printed after the table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QTableWidget>

#include "armat/Armature.h"
#include "armat/RegistryFile.h"
#include "armat/Text.h"
#include "bench/RatioReporter.h"
#include "core/tickets/ModelBinding.h"
#include "gui/editor/UIEditor.h"
#include "gui/editor/controls/UIControl.h"
#include "gui/editor/controls/UIGrid.h"

namespace {

using namespace quillon;

constexpr int kRows = 1000;
constexpr int kColumns = 8;

// kind is pasted inside the xsi:type quotes and carries its own closing quote, so one string
// writes two attributes: for Tray it yields xsi:type="ByteField" length="1".
struct ColumnSpec {
    const char* field;
    const char* kind;
    const char* type;
};

// Media, at index 2, is the only LIST column; BM_ListColumnItems relies on both that index and
// that name.
const ColumnSpec kSpecs[kColumns] = {
    {"linemark", "ByteField\" length=\"1", "BOOL"},
    {"Name", "StringField\" length=\"16", "STRING"},
    {"Media", "StringField\" length=\"16", "LIST"},
    {"Sheets", "LongField\" length=\"4", "NUM"},
    {"Duplex", "BooleanField\" length=\"1", "BOOL"},
    {"Weight", "WordField\" length=\"2", "NUM"},
    {"Note", "StringField\" length=\"16", "STRING"},
    {"Tray", "ByteField\" length=\"1", "NUM"},
};

// ModelXml builds a model with one structure of kRows records and a dialog holding a single grid
// linked to it, one column per spec. Each field's defaultValue is "glossy" for the LIST column and
// "1" otherwise, so the LIST default is one of the four items written below.
std::string ModelXml() {
    std::string xml =
        "<JTDescription xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<Version MinVersion=\"1.0\" MaxVersion=\"1.9\"><Data><JTData><DataItem name=\"Main\">"
        "<Structure name=\"Rows\" count=\"" +
        std::to_string(kRows) + "\">";
    for (const ColumnSpec& c : kSpecs)
        xml += std::string("<Field name=\"") + c.field + "\" xsi:type=\"" + c.kind +
               "\" defaultValue=\"" + (std::string(c.type) == "LIST" ? "glossy" : "1") + "\"/>";
    xml +=
        "</Structure></DataItem></JTData></Data><UserInterface><JTDialog><UI><Tab stringRef=\"G\">"
        "<Control xsi:type=\"UIGrid\" name=\"Grid\" X=\"0\" Y=\"0\" W=\"300\" H=\"200\">"
        "<Link Key=\"Rows\"/>";
    for (const ColumnSpec& c : kSpecs) {
        xml += std::string("<Column Name=\"") + c.field + "\" Title=\"" + c.field + "\" Type=\"" +
               c.type + "\" Width=\"50\" Min=\"0\" Max=\"100000\">";
        // Only the LIST column gets Item children, four options each named after its value.
        if (std::string(c.type) == "LIST")
            for (const char* m : {"plain", "glossy", "matt", "card"})
                xml += std::string("<Item name=\"") + m + "\" Value=\"" + m + "\"/>";
        xml += "</Column>";
    }
    return xml + "</Control></Tab></UI></JTDialog></UserInterface></Version></JTDescription>";
}

// CPU time of the calling thread in seconds, so time spent in other threads or while descheduled
// is not counted.
double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Built once through TheSetup and shared by both benchmarks; the registry file must exist and
// ARMAT_REGISTRY be set before AttachModel reads the model.
struct Setup {
    std::filesystem::path model;
    ModelBinding binding;
    std::unique_ptr<QWidget> host;
    editor::CUIEditor* editor = nullptr;
    editor::CUIElement* grid = nullptr;
    std::unique_ptr<QTableWidget> plain;
    std::vector<std::string> fields;

    Setup() {
        // The process id in the file names keeps concurrent runs from sharing temporary files.
        const auto registry = std::filesystem::temp_directory_path() /
                              ("quillon-bench-registry-" + std::to_string(getpid()));
        std::ofstream(registry) << "[CLSID\\" << armat::GuidToString(armat::CLSID_Armature)
                                << "\\InprocServer32]\n@=" << QUILLON_BIN_DIR << "/"
                                << armat::kArmatLibraryFile << "\n";
        setenv("ARMAT_REGISTRY", registry.c_str(), 1);
        model = std::filesystem::temp_directory_path() /
                ("quillon-bench-grid-" + std::to_string(getpid()) + ".xml");
        std::ofstream(model) << ModelXml();
        // Any failure to attach, create or find the grid aborts, since no benchmark could run
        // without them.
        if (!binding.AttachModel(model, "1.0", nullptr, nullptr)) std::abort();
        std::filesystem::remove(registry);
        host = std::make_unique<QWidget>();
        host->resize(800, 500);
        // editor is a raw pointer deleted in ~Setup; that body runs before the members, including
        // host, are destroyed.
        editor = new editor::CUIEditor(binding.Component(), model, "JTDialog", "1.0", 0);
        if (!editor->Create(host.get(), nullptr)) std::abort();
        editor->SetLoading(false);
        grid = editor->FindControl("Grid");
        // The grid reports one row more than the structure has records, so 1,000 records give
        // 1,001 rows.
        if (!grid || grid->GetRowCount() != kRows + 1) std::abort();
        // Items are made once here, so the baseline only sets texts and data and never allocates
        // cells.
        plain = std::make_unique<QTableWidget>(kRows, kColumns);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                plain->setItem(r, c, new QTableWidgetItem());
        // Field names are taken in the grid's column order, so the baseline reads the same fields
        // in the same order as the grid.
        for (int c = 0; c < kColumns; ++c)
            fields.push_back(grid->GetColumnFieldName(c));
    }
    ~Setup() {
        delete editor;
        std::filesystem::remove(model);
    }
};

// Function-local static: built on the first benchmark call, after main has created the
// QApplication.
Setup& TheSetup() {
    static Setup s;
    return s;
}

// Each iteration times the baseline and then the measured side, and both get the same index i so
// alternating actions stay in step. Example: 100 iterations with 0.5 s baseline and 0.8 s grid
// give baseline_us 5000, grid_us 8000, ratio 1.6.
template <class Baseline, class Measured>
void Paired(benchmark::State& state, Baseline&& baseline, Measured&& measured) {
    double base = 0;
    double mine = 0;
    int i = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        baseline(i);
        const double t1 = ThreadSeconds();
        measured(i);
        const double t2 = ThreadSeconds();
        base += t1 - t0;
        mine += t2 - t1;
        ++i;
    }
    const double ops = static_cast<double>(state.iterations());
    state.counters["baseline_us"] = base / ops * 1e6;
    state.counters["grid_us"] = mine / ops * 1e6;
    // A zero baseline total gives a ratio of 0 instead of a division by zero.
    state.counters["ratio"] = base > 0 ? mine / base : 0;
}

void BM_GridRefresh(benchmark::State& state) {
    Setup& s = TheSetup();
    armat::IArmature* component = s.binding.Component();
    // Names are converted once, outside the timed part.
    std::vector<armat::Bstr> names;
    for (const std::string& f : s.fields)
        names.emplace_back(f);
    // The texts the grid shows, made beforehand: the baseline only reads and fills.
    std::vector<QString> texts;
    // One refresh first, so the grid's cells hold the texts the baseline will copy.
    s.editor->RefreshFromRecord();
    auto* grid = qobject_cast<QTableWidget*>(static_cast<editor::CUIControl*>(s.grid)->Window());
    // Texts are stored column by column: the text of column c, row r sits at c*kRows + r, e.g.
    // column 2, row 5 at 2005, the same order the baseline's t walks.
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            texts.push_back(grid->item(r, c)->text());
    Paired(
        state,
        [&](int) {
            std::size_t t = 0;
            for (int c = 0; c < kColumns; ++c) {
                for (int r = 0; r < kRows; ++r) {
                    armat::Variant v;
                    // The value read is discarded; the read is there only for its cost. The row
                    // index 999 fits in 16 bits.
                    component->get_FieldValue(names[static_cast<std::size_t>(c)],
                                              static_cast<std::uint16_t>(r), &v);
                    s.plain->item(r, c)->setText(texts[t++]);
                }
            }
        },
        [&](int) { s.editor->RefreshFromRecord(); });
}
BENCHMARK(BM_GridRefresh)->Unit(benchmark::kMillisecond);

void BM_ListColumnItems(benchmark::State& state) {
    Setup& s = TheSetup();
    const QStringList all{"plain", "glossy", "matt", "card"};
    const QStringList without{"plain", "matt", "card"};
    // Index of Media in kSpecs.
    const int media = 2;
    Paired(
        state,
        [&](int i) {
            // Even iterations set the list without glossy while the grid deletes glossy; odd ones
            // restore it on both sides, so each side alternates between three and four options.
            const QVariant list(i % 2 ? all : without);
            for (int r = 0; r < kRows; ++r)
                s.plain->item(r, media)->setData(editor::kOptionsRole, list);
        },
        [&](int i) {
            s.grid->ApplyAction(i % 2 ? "Media addItem glossy" : "Media delItem glossy");
        });
}
BENCHMARK(BM_ListColumnItems)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // offscreen is only a default; a platform already chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quillon::bench::RatioReporter reporter(
        "Ratios, grid against baseline, measured side by side:",
        {
            {"BM_GridRefresh", "plain table fill + 8,000 FieldValue reads, target <= 2"},
            {"BM_ListColumnItems", "option lists of 1,000 plain cells, target <= 2"},
        });
    return quillon::bench::RunRepeated(argc, argv, reporter);
}
