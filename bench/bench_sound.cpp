// The whole index set that qorsound prints, for a sounding of 100 levels
// (the shipped capped severe-weather example, interpolated to 100 pressures
// from its surface to its top): soundings per second.
//
// `bench_sound --count N` instead analyses the sounding N times and nothing
// else, for an instruction count under callgrind that does not vary with the
// machine's load: bench/sound-callgrind runs it for two counts and reports
// instructions per sounding (goal: under 2 million).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis.h"
#include "sounding.h"

namespace {

constexpr int kLevels = 100;

std::vector<UPA_level> sounding_of_100_levels() {
    const std::string path = std::string(QOR_SHARE_DIR) + "/soundings/capped_severe.txt";
    std::FILE *fp = std::fopen(path.c_str(), "r");
    if (!fp) {
        std::fprintf(stderr, "bench_sound: cannot open %s\n", path.c_str());
        std::exit(2);
    }
    const sound::ReadResult r = sound::read_sounding(fp);
    std::fclose(fp);
    if (!r.problems.empty()) {
        std::fprintf(stderr, "bench_sound: %s: %s\n", path.c_str(), r.problems.front().text.c_str());
        std::exit(2);
    }
    const std::vector<UPA_level> &src = r.sounding.levels;
    const float bottom = src.front().p, top = src.back().p;
    std::vector<float> pressures(kLevels);
    for (int k = 0; k < kLevels; ++k) pressures[k] = bottom + (top - bottom) * k / (kLevels - 1);
    std::vector<UPA_level> out(kLevels);
    UPA_interp_levels(src.data(), static_cast<int>(src.size()), UPA_COORD_PRESSURE, pressures.data(), out.data(),
                      kLevels);
    return out;
}

void BM_AnalyseSounding(benchmark::State &state) {
    const std::vector<UPA_level> levels = sounding_of_100_levels();
    for (auto _ : state) {
        sound::Analysis a = sound::analyse(levels, nullptr);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items/s = soundings per second");
}
BENCHMARK(BM_AnalyseSounding)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--count") == 0) {
        const long n = std::strtol(argv[2], nullptr, 10);
        const std::vector<UPA_level> levels = sounding_of_100_levels();
        float sink = 0.0f;
        for (long i = 0; i < n; ++i) sink += sound::analyse(levels, nullptr).surface_parcel.Bplus;
        std::printf("%ld soundings (%g)\n", n, static_cast<double>(sink));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
