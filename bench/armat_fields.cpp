// Speed of the record engine on a description of 5,000 fields (4,990 top-level fields of
// every kind and a structure of 200 rows with 10 fields), each against a baseline measured in
// the same run:
//  - FieldValue get and put by full name against a std::unordered_map<std::string, offset>
//    lookup plus a copy of the element (target: at most 2x);
//  - SwapRows, CompareRows and GetFieldCount on the structure against a loop over the
//    structure's own fields doing the same byte work;
//  - AttachItems plus GetDefaultData against loading the description file with pugixml
//    alone (target: at most 3x).
// The ratios (medians of five interleaved repetitions) are printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "armat/Text.h"
#include "armat/XmlDocument.h"
#include "engine/ArmatureEngine.h"

namespace {

using namespace armat;

constexpr int kTopFields = 4990;
constexpr int kRows = 200;

struct FieldSpec {
    std::string name;
    const char* type;
    int length;
    const char* defaultValue;
};

const FieldSpec kKinds[] = {
    {"", "LongField", 4, "12"},  {"", "ShortField", 2, "-3"},     {"", "StringField", 24, "Plain"},
    {"", "WordField", 2, "600"}, {"", "BooleanField", 1, "True"}, {"", "DWordField", 4, "70000"},
    {"", "ByteField", 1, "7"},   {"", "IntegerField", 4, "1"},
};

std::vector<FieldSpec> TopFields() {
    std::vector<FieldSpec> fields;
    for (int i = 0; i < kTopFields; ++i) {
        FieldSpec f = kKinds[i % 8];
        f.name = "JTSetting" + std::to_string(i) + (i % 3 ? "Mode" : "Value");
        fields.push_back(f);
    }
    return fields;
}

const FieldSpec kRowFields[] = {
    {"Type", "StringField", 16, "Plain"}, {"Weight", "WordField", 2, "80"},
    {"Size", "LongField", 4, "4"},        {"Color", "ByteField", 1, "1"},
    {"Name", "StringField", 24, ""},      {"Coated", "BooleanField", 1, "False"},
    {"Sheets", "LongField", 4, "0"},      {"Tray", "ShortField", 2, "2"},
    {"Grain", "ByteField", 1, "0"},       {"Note", "StringField", 12, "n"},
};

std::string FieldXml(const FieldSpec& f) {
    return "<Field name=\"" + f.name + "\" xsi:type=\"" + f.type + "\" length=\"" +
           std::to_string(f.length) + "\" defaultValue=\"" + f.defaultValue + "\"/>\n";
}

std::string ModelXml() {
    std::string xml =
        "<JTDescription><Version MinVersion=\"1.0\" MaxVersion=\"1.9\"><Data><JTData>"
        "<DataItem name=\"Main\">\n";
    const std::vector<FieldSpec> top = TopFields();
    for (int i = 0; i < kTopFields; ++i) {
        xml += FieldXml(top[i]);
        if (i == kTopFields / 2) {
            xml += "<Structure name=\"Media\" count=\"" + std::to_string(kRows) + "\">\n";
            for (const FieldSpec& f : kRowFields)
                xml += FieldXml(f);
            xml += "</Structure>\n";
        }
    }
    return xml + "</DataItem></JTData></Data></Version></JTDescription>";
}

struct Model {
    std::string xml = ModelXml();
    ComPtr<IXmlDocument> doc = XmlDocumentObject::Create();
    ArmatureEngine engine{EngineHooks{}};
    std::vector<std::uint8_t> record;
    std::vector<std::u16string> names;  // every top-level field, UTF-16 as calls bring them

    // The baseline's own table: name -> (offset, element size).
    std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>> map;
    std::vector<std::string> utf8Names;
    // The structure's fields as a caller that knows them would hold them.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rowFields;

    Model() {
        doc->Document().load_string(xml.c_str(), kXmlParseOptions);
        engine.put_XMLDOM(doc.Get());
        engine.SetVersion(Bstr("1.0"));
        engine.AttachItems(Bstr("/JTDescription"), Bstr(""));
        std::int32_t size = 0;
        engine.GetSize(&size);
        record.assign(static_cast<std::size_t>(size), 0);
        engine.GetDefaultData(record.data());

        std::uint32_t offset = 0;
        const std::vector<FieldSpec> top = TopFields();
        for (int i = 0; i < kTopFields; ++i) {
            map.emplace(top[i].name, std::make_pair(offset, std::uint32_t(top[i].length)));
            utf8Names.push_back(top[i].name);
            names.push_back(Utf8ToUtf16(top[i].name));
            offset += static_cast<std::uint32_t>(top[i].length);
            if (i == kTopFields / 2) {
                for (const FieldSpec& f : kRowFields) {
                    rowFields.emplace_back(offset, f.length);
                    offset += static_cast<std::uint32_t>(f.length) * kRows;
                }
            }
        }
        if (offset != record.size()) std::fprintf(stderr, "layout mismatch\n");
    }
};

Model& TheModel() {
    static Model m;
    return m;
}

void BM_Baseline_MapLookupAndCopy(benchmark::State& state) {
    Model& m = TheModel();
    std::size_t i = 0;
    std::uint8_t element[32];
    for (auto _ : state) {
        const auto it = m.map.find(m.utf8Names[i]);
        std::memcpy(element, m.record.data() + it->second.first, it->second.second);
        benchmark::DoNotOptimize(element);
        if (++i == m.utf8Names.size()) i = 0;
    }
}
BENCHMARK(BM_Baseline_MapLookupAndCopy);

void BM_FieldValueGet(benchmark::State& state) {
    Model& m = TheModel();
    std::size_t i = 0;
    Variant v;
    for (auto _ : state) {
        m.engine.get_FieldValue(m.names[i].c_str(), 0, &v);
        benchmark::DoNotOptimize(v);
        if (++i == m.names.size()) i = 0;
    }
}
BENCHMARK(BM_FieldValueGet);

void BM_FieldValuePut(benchmark::State& state) {
    Model& m = TheModel();
    // The value each field would get from an editor control: its own kind.
    std::vector<Variant> values;
    for (std::size_t k = 0; k < m.names.size(); ++k) {
        Variant v;
        m.engine.get_FieldValue(m.names[k].c_str(), 0, &v);
        values.push_back(v);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        m.engine.put_FieldValue(m.names[i].c_str(), 0, values[i]);
        if (++i == m.names.size()) i = 0;
    }
}
BENCHMARK(BM_FieldValuePut);

void BM_Baseline_StructureLoopSwap(benchmark::State& state) {
    Model& m = TheModel();
    std::uint8_t tmp[32];
    for (auto _ : state) {
        for (const auto& [offset, size] : m.rowFields) {
            std::uint8_t* a = m.record.data() + offset + 3 * size;
            std::uint8_t* b = m.record.data() + offset + 150 * size;
            std::memcpy(tmp, a, size);
            std::memcpy(a, b, size);
            std::memcpy(b, tmp, size);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_StructureLoopSwap);

void BM_SwapRows(benchmark::State& state) {
    Model& m = TheModel();
    for (auto _ : state)
        m.engine.SwapRows(u"Media", 3, 150);
}
BENCHMARK(BM_SwapRows);

void BM_Baseline_StructureLoopCompare(benchmark::State& state) {
    Model& m = TheModel();
    for (auto _ : state) {
        bool equal = true;
        for (const auto& [offset, size] : m.rowFields) {
            const std::uint8_t* a = m.record.data() + offset + 3 * size;
            const std::uint8_t* b = m.record.data() + offset + 150 * size;
            equal = equal && std::memcmp(a, b, size) == 0;
        }
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_Baseline_StructureLoopCompare);

void BM_CompareRows(benchmark::State& state) {
    Model& m = TheModel();
    VARIANT_BOOL equal = 0;
    for (auto _ : state) {
        m.engine.CompareRows(u"Media", 3, 150, u"", &equal);
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_CompareRows);

void BM_GetFieldCount(benchmark::State& state) {
    Model& m = TheModel();
    std::int32_t count = 0;
    for (auto _ : state) {
        m.engine.GetFieldCount(u"Media", &count);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_GetFieldCount);

void BM_Baseline_ParseDescription(benchmark::State& state) {
    // The description file as the host loads it before handing it over.
    Model& m = TheModel();
    const std::string path =
        (std::filesystem::temp_directory_path() / "armat_fields_bench.xml").string();
    std::ofstream(path, std::ios::binary) << m.xml;
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_file(path.c_str(), kXmlParseOptions));
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_Baseline_ParseDescription)->Unit(benchmark::kMicrosecond);

void BM_AttachItemsAndDefaults(benchmark::State& state) {
    Model& m = TheModel();
    std::vector<std::uint8_t> record;
    for (auto _ : state) {
        ArmatureEngine engine{EngineHooks{}};
        engine.put_XMLDOM(m.doc.Get());
        engine.SetVersion(u"1.0");
        engine.AttachItems(u"/JTDescription", u"");
        std::int32_t size = 0;
        engine.GetSize(&size);
        record.assign(static_cast<std::size_t>(size), 0);
        engine.GetDefaultData(record.data());
        benchmark::DoNotOptimize(record.data());
    }
}
BENCHMARK(BM_AttachItemsAndDefaults)->Unit(benchmark::kMicrosecond);

// Keeps every result's CPU time per iteration (the machine may be shared) so the ratios can be
// printed at the end; with repetitions, the median of each.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double seconds =
                r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians[r.run_name.function_name] = seconds;
            } else if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                times[r.run_name.function_name] = seconds;
            }
        }
    }
    std::map<std::string, double> Times() const {
        std::map<std::string, double> t = times;
        for (const auto& [name, seconds] : medians)
            t[name] = seconds;
        return t;
    }

private:
    std::map<std::string, double> times;
    std::map<std::string, double> medians;
};

void PrintRatio(const std::map<std::string, double>& t, const char* what, const char* base,
                const char* target) {
    const auto a = t.find(what);
    const auto b = t.find(base);
    if (a == t.end() || b == t.end() || b->second <= 0) return;
    std::printf("%-28s / %-34s = %6.2f  %s\n", what, base, a->second / b->second, target);
}

}  // namespace

int main(int argc, char** argv) {
    // Repeated and interleaved by default, so a busy moment of the machine does not decide a
    // ratio; flags given on the command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = reporter.Times();
    std::printf("\nRatios (same run):\n");
    PrintRatio(t, "BM_FieldValueGet", "BM_Baseline_MapLookupAndCopy", "(target <= 2)");
    PrintRatio(t, "BM_FieldValuePut", "BM_Baseline_MapLookupAndCopy", "(target <= 2)");
    PrintRatio(t, "BM_SwapRows", "BM_Baseline_StructureLoopSwap", "");
    PrintRatio(t, "BM_CompareRows", "BM_Baseline_StructureLoopCompare", "");
    PrintRatio(t, "BM_GetFieldCount", "BM_Baseline_StructureLoopCompare", "");
    PrintRatio(t, "BM_AttachItemsAndDefaults", "BM_Baseline_ParseDescription", "(target <= 3)");
    benchmark::Shutdown();
    return 0;
}
