// Linting the larger shipped model against loading it for a queue (the component created, the
// description laid out and the record filled with defaults), both timed in the same iteration
// in thread CPU time. The target is a ratio of at most 3.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "RatioReporter.h"
#include "armat/RegistryFile.h"
#include "core/lint/ModelLint.h"
#include "core/tickets/ModelBinding.h"

namespace {

// Measures CPU time of the calling thread only, so time spent blocked or waiting is not counted.
// Seconds and nanoseconds are joined into one double.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

const std::string kModel = QUILLON_BIN_DIR "/Models/Nimbar 9.xml";

// Writes a registry file, named with the process id, whose InprocServer32 entry for the Armature
// class id points at the built library. ARMAT_REGISTRY is then set to that file's path.
void UseBuiltComponent() {
    const auto registry = std::filesystem::temp_directory_path() /
                          ("quillon-bench-registry-" + std::to_string(getpid()));
    std::ofstream(registry) << "[CLSID\\" << armat::GuidToString(armat::CLSID_Armature)
                            << "\\InprocServer32]\n@=" << QUILLON_BIN_DIR << "/"
                            << armat::kArmatLibraryFile << "\n";
    setenv("ARMAT_REGISTRY", registry.c_str(), 1);
}

// Each iteration loads the model once and then lints it once. The iteration time reported is the
// lint alone. The ratio is total lint time over total load time; for example, 30 ms of lint
// against 12 ms of load gives 2.5, under the target of 3.
void BM_LintAgainstLoad(benchmark::State& state) {
    UseBuiltComponent();
    quillon::LintOptions options;
    options.sniffersFolder = QUILLON_BIN_DIR "/Sniffers";
    // Any message during the load throws, so a load that reports a message ends the benchmark
    // rather than being timed.
    const quillon::MessageSink sink = [](quillon::MessageIcon, const std::string& text) {
        throw std::runtime_error(text);
    };
    double loadSeconds = 0, lintSeconds = 0;
    for (auto _ : state) {
        const double t0 = CpuSeconds();
        {
            quillon::ModelBinding binding;
            if (!binding.AttachModel(kModel, "3.0", nullptr, sink))
                throw std::runtime_error("no record");
        }
        const double t1 = CpuSeconds();
        const auto findings = quillon::LintModelFile(kModel, options);
        // Passing the findings' data to DoNotOptimize keeps the lint result from being optimized
        // away.
        benchmark::DoNotOptimize(findings.data());
        const double t2 = CpuSeconds();
        loadSeconds += t1 - t0;
        lintSeconds += t2 - t1;
        state.SetIterationTime(t2 - t1);
    }
    state.counters["ratio"] = lintSeconds / loadSeconds;
}

BENCHMARK(BM_LintAgainstLoad)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    quillon::bench::RatioReporter reporter(
        "Lint time / load time (target <= 3)",
        {{"BM_LintAgainstLoad", "linting Nimbar 9.xml against loading it for a queue"}});
    return quillon::bench::RunRepeated(argc, argv, reporter);
}
