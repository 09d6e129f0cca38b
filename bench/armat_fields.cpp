// Speed of the record engine on a description of 5,000 fields (4,990 top-level fields of
// every kind and a structure of 200 rows with 10 fields), each against a baseline measured in
// the same run:
//  - FieldValue get and put by full name against a std::unordered_map<std::string, offset>
//    lookup plus a copy of the element (target: at most 2x);
//  - SwapRows, CompareRows and GetFieldCount on the structure against a loop over the
//    structure's own fields doing the same byte work;
//  - AttachItems plus GetDefaultData against loading the description file with pugixml
//    alone (target: at most 3x).
// Each benchmark times its baseline and the engine alternately in the same iteration, on the
// thread's CPU clock, so both see the same state of a shared machine; the ratios (medians of
// five repetitions) are printed after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "armat/Text.h"
#include "armat/XmlDocument.h"
#include "bench/RatioReporter.h"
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

double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Runs the baseline and the measured operation alternately, batch times each per iteration,
// timing both on the thread's CPU clock, so that both see the same state of the machine.
// Reports the time per operation of each and their ratio. Cleanup runs untimed after both.
template <class Baseline, class Measured, class Cleanup = void (*)()>
void Paired(
    benchmark::State& state, int batch, Baseline&& baseline, Measured&& measured,
    Cleanup cleanup = [] {}) {
    double base = 0;
    double mine = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        for (int i = 0; i < batch; ++i)
            baseline(i);
        const double t1 = ThreadSeconds();
        for (int i = 0; i < batch; ++i)
            measured(i);
        const double t2 = ThreadSeconds();
        base += t1 - t0;
        mine += t2 - t1;
        cleanup();
    }
    const double ops = static_cast<double>(state.iterations()) * batch;
    state.counters["baseline_ns"] = base / ops * 1e9;
    state.counters["engine_ns"] = mine / ops * 1e9;
    state.counters["ratio"] = base > 0 ? mine / base : 0;
}

void MapLookupAndCopy(Model& m, int i) {
    std::uint8_t element[32];
    const auto it = m.map.find(m.utf8Names[static_cast<std::size_t>(i)]);
    std::memcpy(element, m.record.data() + it->second.first, it->second.second);
    benchmark::DoNotOptimize(element);
}

void BM_FieldValueGet(benchmark::State& state) {
    Model& m = TheModel();
    Variant v;
    Paired(
        state, kTopFields, [&](int i) { MapLookupAndCopy(m, i); },
        [&](int i) {
            m.engine.get_FieldValue(m.names[static_cast<std::size_t>(i)].c_str(), 0, &v);
            benchmark::DoNotOptimize(v);
        });
}
BENCHMARK(BM_FieldValueGet);

void BM_FieldValuePut(benchmark::State& state) {
    Model& m = TheModel();
    // The value each field would get from an editor control: its own kind.
    std::vector<Variant> values;
    for (const std::u16string& name : m.names) {
        Variant v;
        m.engine.get_FieldValue(name.c_str(), 0, &v);
        values.push_back(v);
    }
    Paired(
        state, kTopFields, [&](int i) { MapLookupAndCopy(m, i); },
        [&](int i) {
            const auto k = static_cast<std::size_t>(i);
            m.engine.put_FieldValue(m.names[k].c_str(), 0, values[k]);
        });
}
BENCHMARK(BM_FieldValuePut);

// A loop over the structure's own fields, as a caller that knows them would write it.
void LoopSwap(Model& m) {
    std::uint8_t tmp[32];
    for (const auto& [offset, size] : m.rowFields) {
        std::uint8_t* a = m.record.data() + offset + 3 * size;
        std::uint8_t* b = m.record.data() + offset + 150 * size;
        std::memcpy(tmp, a, size);
        std::memcpy(a, b, size);
        std::memcpy(b, tmp, size);
    }
    benchmark::ClobberMemory();
}

bool LoopCompare(Model& m) {
    bool equal = true;
    for (const auto& [offset, size] : m.rowFields) {
        const std::uint8_t* a = m.record.data() + offset + 3 * size;
        const std::uint8_t* b = m.record.data() + offset + 150 * size;
        equal = equal && std::memcmp(a, b, size) == 0;
    }
    benchmark::DoNotOptimize(equal);
    return equal;
}

void BM_SwapRows(benchmark::State& state) {
    Model& m = TheModel();
    Paired(
        state, 100, [&](int) { LoopSwap(m); }, [&](int) { m.engine.SwapRows(u"Media", 3, 150); });
}
BENCHMARK(BM_SwapRows);

void BM_CompareRows(benchmark::State& state) {
    Model& m = TheModel();
    VARIANT_BOOL equal = 0;
    Paired(
        state, 100, [&](int) { LoopCompare(m); },
        [&](int) {
            m.engine.CompareRows(u"Media", 3, 150, u"", &equal);
            benchmark::DoNotOptimize(equal);
        });
}
BENCHMARK(BM_CompareRows);

void BM_GetFieldCount(benchmark::State& state) {
    Model& m = TheModel();
    std::int32_t count = 0;
    Paired(
        state, 100, [&](int) { LoopCompare(m); },
        [&](int) {
            m.engine.GetFieldCount(u"Media", &count);
            benchmark::DoNotOptimize(count);
        });
}
BENCHMARK(BM_GetFieldCount);

// Against loading the description file as the host does before handing it over; the engine
// then works on the document just loaded.
void BM_AttachItemsAndDefaults(benchmark::State& state) {
    Model& m = TheModel();
    const std::string path =
        (std::filesystem::temp_directory_path() / "armat_fields_bench.xml").string();
    std::ofstream(path, std::ios::binary) << m.xml;
    ComPtr<IXmlDocument> doc;
    std::vector<std::uint8_t> record;
    Paired(
        state, 1,
        [&](int) {
            doc = XmlDocumentObject::Create();
            benchmark::DoNotOptimize(doc->Document().load_file(path.c_str(), kXmlParseOptions));
        },
        [&](int) {
            ArmatureEngine engine{EngineHooks{}};
            engine.put_XMLDOM(doc.Get());
            engine.SetVersion(u"1.0");
            engine.AttachItems(u"/JTDescription", u"");
            std::int32_t size = 0;
            engine.GetSize(&size);
            record.assign(static_cast<std::size_t>(size), 0);
            engine.GetDefaultData(record.data());
            benchmark::DoNotOptimize(record.data());
        },
        [&] { doc.Reset(); });
    std::remove(path.c_str());
}
BENCHMARK(BM_AttachItemsAndDefaults)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    quillon::bench::RatioReporter reporter(
        "Ratios, engine against baseline, measured side by side:",
        {
            {"BM_FieldValueGet", "map lookup + element copy, target <= 2"},
            {"BM_FieldValuePut", "map lookup + element copy, target <= 2"},
            {"BM_SwapRows", "loop over the structure's 10 fields"},
            {"BM_CompareRows", "loop over the structure's 10 fields"},
            {"BM_GetFieldCount", "loop comparing the structure's 10 fields"},
            {"BM_AttachItemsAndDefaults", "loading the file with pugixml, target <= 3"},
        });
    return quillon::bench::RunRepeated(argc, argv, reporter);
}
