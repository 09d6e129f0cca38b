// Rendering speed of a sorted, grouped loop over a structure of 1,000 rows and 20 fields,
// against one pass that reads every field of every row through FieldValue, both timed in the
// same iteration on the same component, in thread CPU time. Each render runs as a submission
// renders one file: record copied, commands rendered, record put back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "armat/Armature.h"
#include "armat/ComPtr.h"
#include "armat/RegistryFile.h"
#include "armat/Text.h"
#include "armat/XmlDocument.h"
#include "core/commands/FileCommands.h"
#include "core/commands/JTCommandSet.h"
#include "core/platform/ComponentActivation.h"

namespace {

using namespace armat;

// Thread CPU time: the machine is shared, and waiting for a core is not the renderer's cost.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

constexpr int kRows = 1000;

// 20 fields: the mark, the grouping field, the sort field and 17 more of every kind.
std::vector<std::pair<std::string, std::string>> Fields() {
    // Each kind string ends inside the xsi:type attribute and opens a length attribute, so placing
    // it between quotes gives, for example, xsi:type="ByteField" length="1".
    std::vector<std::pair<std::string, std::string>> f = {
        {"linemark", "ByteField\" length=\"1"}, {"Tray", "ByteField\" length=\"1"},
        {"Name", "StringField\" length=\"24"},  {"Weight", "WordField\" length=\"2"},
        {"Size", "StringField\" length=\"16"},  {"Sheets", "LongField\" length=\"4"},
    };
    const char* kinds[] = {"ShortField\" length=\"2", "LongField\" length=\"4",
                           "ByteField\" length=\"1", "StringField\" length=\"12"};
    // Six named fields plus Extra0 to Extra13, whose kinds cycle through short, long, byte and
    // 12-byte string.
    for (int i = 0; f.size() < 20; ++i)
        f.push_back({"Extra" + std::to_string(i), kinds[i % 4]});
    return f;
}

std::string ModelXml() {
    std::string fields;
    for (const auto& [name, kind] : Fields())
        fields += "<Field name=\"" + name + "\" xsi:type=\"" + kind + "\"/>";
    // The Media command loops over all 1,000 rows, sorted by Media.Name ascending and grouped by
    // Media.Tray with "+" between groups; each row's text refers to seven of the 20 fields.
    return "<JTDescription xmlns:xsi=\"x\"><Version MinVersion=\"1.0\" MaxVersion=\"1.9\">"
           "<Data><JTData><DataItem name=\"J\"><Structure name=\"Media\" count=\"" +
           std::to_string(kRows) + "\">" + fields +
           "</Structure></DataItem></JTData></Data><JobTickets><JTCommandSet><Media>"
           "<Format PositionStart=\"true\" SortBy=\"Media.Name\" SortType=\"ascending\" "
           "GroupBy=\"Media.Tray\" GroupSeparator=\"+\" Description=\"MEDIA%loop Media%&#13;&#10;"
           "TRAY=%Media.Tray% NAME=%Media.Name% SIZE=%Media.Size% WEIGHT=%Media.Weight% "
           "SHEETS=%Media.Sheets% X=%Media.Extra0%/%Media.Extra1%$$$;%endloop%\"/>"
           "</Media></JTCommandSet></JobTickets></Version></JTDescription>";
}

// Turns a failed HRESULT into an exception, so a failed setup aborts the benchmark instead of
// timing a half-built component.
void Check(HRESULT hr, const char* what) {
    if (FAILED(hr)) throw std::runtime_error(what);
}

struct Setup {
    ComPtr<IXmlDocument> doc;
    ComPtr<IArmature> component;
    std::vector<std::uint8_t> record;
    std::vector<std::u16string> names;  // every Media.F
    std::unique_ptr<quillon::CJTCommandSet> commands;

    Setup() {
        // A registration file holding only the InprocServer32 entry for this build's library,
        // named through ARMAT_REGISTRY so that CreateInstance loads it; the process id keeps
        // concurrent runs apart.
        const auto registry = std::filesystem::temp_directory_path() /
                              ("quillon-bench-registry-" + std::to_string(getpid()));
        std::ofstream(registry) << "[CLSID\\" << GuidToString(CLSID_Armature)
                                << "\\InprocServer32]\n@=" << QUILLON_BIN_DIR << "/"
                                << kArmatLibraryFile << "\n";
        setenv("ARMAT_REGISTRY", registry.c_str(), 1);
        doc = XmlDocumentObject::Create();
        const std::string xml = ModelXml();
        if (!doc->Document().load_string(xml.c_str(), kXmlParseOptions))
            throw std::runtime_error("xml");
        Check(quillon::CreateInstance(CLSID_Armature, IID_IArmature, component.PutVoid()),
              "create");
        // Removed as soon as the instance exists; the benchmark reads no registration after this
        // point.
        std::filesystem::remove(registry);
        Check(component->put_XMLDOM(doc.Get()), "XMLDOM");
        Check(component->SetVersion(Bstr("1.0")), "version");
        Check(component->AttachItems(Bstr("/JTDescription"), Bstr("")), "attach");
        std::int32_t size = 0;
        Check(component->GetSize(&size), "size");
        // The record buffer is GetSize bytes of defaults; the rows themselves are filled through
        // put_FieldValue by Fill.
        record.assign(size, 0);
        Check(component->GetDefaultData(record.data()), "defaults");
        for (const auto& f : Fields())
            names.push_back(Utf8ToUtf16("Media." + f.first));
        Fill();
        // Built last, once the component holds the filled rows, from the same document the
        // component was attached to.
        commands = std::make_unique<quillon::CJTCommandSet>(doc, "bench.xml", "1.0");
    }

    // 250 media in four trays each, in scrambled order; names vary in case.
    void Fill() {
        auto put = [&](const char* name, int row, const Variant& v) {
            Check(component->put_FieldValue(Bstr(name), static_cast<std::uint16_t>(row), v), "put");
        };
        for (int r = 0; r < kRows; ++r) {
            // 7919 shares no factor with 250, so every block of 250 rows visits each medium once
            // in scrambled order: row 1 gives 169 and row 2 gives 88. Over 1,000 rows each medium
            // occurs four times.
            const int media = (r * 7919) % 250;
            put("Media.linemark", r, Variant::UI1(1));
            put("Media.Tray", r, Variant::UI1(static_cast<std::uint8_t>(r % 4 + 1)));
            // Odd media get "Paper" and even ones "paper", so the sort meets names that differ
            // only in case.
            const std::string name =
                std::string(media % 2 ? "Paper" : "paper") + std::to_string(media);
            put("Media.Name", r, Variant::Str(Utf8ToUtf16(name)));
            put("Media.Weight", r, Variant::I2(static_cast<std::int16_t>(60 + media % 200)));
            put("Media.Size", r, Variant::Str(media % 3 ? u"A4" : u"A3"));
            put("Media.Sheets", r, Variant::I4(media * 100));
        }
    }
};

void BM_RenderSortedGroupedLoop(benchmark::State& state) {
    Setup s;
    double renderSeconds = 0, baselineSeconds = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const double t0 = CpuSeconds();
        // The baseline makes 20 fields times 1,000 rows, that is 20,000 get_FieldValue calls, per
        // iteration.
        for (const std::u16string& name : s.names) {
            for (int r = 0; r < kRows; ++r) {
                Variant v;
                s.component->get_FieldValue(name.c_str(), static_cast<std::uint16_t>(r), &v);
                benchmark::DoNotOptimize(v);
            }
        }
        const double t1 = CpuSeconds();
        const quillon::FileCommands out = quillon::RenderFileCommands(
            *s.commands, s.component.Get(), quillon::HeaderLineFeed::Always);
        const double t2 = CpuSeconds();
        // A failed render marks the run as errored with the renderer's message.
        if (!out.Ok()) state.SkipWithError(out.error.c_str());
        bytes = out.header.size();
        baselineSeconds += t1 - t0;
        renderSeconds += t2 - t1;
        // Only the render time becomes the iteration time (manual time, see below); the read-all
        // time appears only in the counters.
        state.SetIterationTime(t2 - t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["render_ms"] = renderSeconds / n * 1e3;
    state.counters["read_all_ms"] = baselineSeconds / n * 1e3;
    // Above 1 means rendering the grouped loop costs more CPU than reading every field once; for
    // example, 30 ms against 20 ms gives 1.5.
    state.counters["ratio"] = renderSeconds / baselineSeconds;
    // Size of the rendered header from the last iteration.
    state.counters["header_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderSortedGroupedLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The standard benchmark main: the ratio shows as a counter column, with no summary after the
// table.
BENCHMARK_MAIN();
