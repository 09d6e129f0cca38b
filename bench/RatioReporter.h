// The console reporter of Google Benchmark, which also keeps each benchmark's "ratio" counter
// (the median when repeated, else the last run) and prints the ratios after the table, each
// with what it was measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillon::bench {

struct RatioRow {
    const char* name;     // the benchmark's function name
    const char* against;  // its baseline and target, as printed
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(const char* title, std::vector<RatioRow> rows)
        : title_(title), rows_(std::move(rows)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("ratio");
            if (it == r.counters.end()) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[r.run_name.function_name] = it->second.value;
            else if (r.run_type == Run::RT_Iteration)
                last_[r.run_name.function_name] = it->second.value;
        }
    }

    void Print() const {
        std::printf("\n%s\n", title_);
        int width = 0;
        for (const RatioRow& row : rows_)
            width = std::max(width, static_cast<int>(std::strlen(row.name)));
        for (const RatioRow& row : rows_) {
            auto it = medians_.find(row.name);
            if (it == medians_.end()) it = last_.find(row.name);
            if (it == last_.end()) continue;
            std::printf("%-*s %6.2f  (%s)\n", width, row.name, it->second, row.against);
        }
    }

private:
    const char* title_;
    std::vector<RatioRow> rows_;
    std::map<std::string, double> medians_;
    std::map<std::string, double> last_;
};

// Runs the benchmarks five times each by default (flags on the command line come later and win)
// and prints the table, then the ratios.
inline int RunRepeated(int argc, char** argv, RatioReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, aggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print();
    benchmark::Shutdown();
    return 0;
}

}  // namespace quillon::bench
