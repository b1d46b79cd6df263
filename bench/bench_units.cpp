// Unit conversion against udunits2, in the same run: 10^7 floats converted
// from K to degF (one remembered pair) value by value with UNIT_cvt, as a
// field with UNIT_cvt_array, and with udunits2's converter both ways
// (cv_convert_float per value, cv_convert_floats per field). After the
// runs it prints the two ratios that matter, from the median CPU time of
// three repetitions of each:
//   UNIT_cvt_array / cv_convert_floats   (goal: 1 or less)
//   UNIT_cvt       / cv_convert_float    (goal: 3 or less)
//
// `bench_units --check` instead converts with every entry of the shipped
// units.lup and compares the results with udunits2's; it exits 1 on a
// mismatch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qor.h"
#include "qorresrc.h"

#if QOR_HAVE_UDUNITS2
#include <udunits2.h>
#endif

namespace {

constexpr long kCount = 10'000'000;
constexpr int kRepetitions = 3;
constexpr const char *kFrom = "K";
constexpr const char *kTo = "degF";

// Temperatures from 200 to 320 K, one value in a hundred missing.
const std::vector<float> &input() {
    static const std::vector<float> values = [] {
        std::vector<float> v(kCount);
        for (long i = 0; i < kCount; ++i) v[i] = i % 100 == 99 ? QOR_MISSING : 200.0f + static_cast<float>(i % 1200) * 0.1f;
        return v;
    }();
    return values;
}

void point_at_share() { RES_put("file_path", QOR_SHARE_DIR); }

// Converts the input into a second field each round with `convert`.
template <class Convert>
void convert_rounds(benchmark::State &state, Convert convert) {
    const std::vector<float> &in = input();
    std::vector<float> out(kCount);
    for (auto _ : state) {
        convert(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_UNIT_cvt(benchmark::State &state) {
    point_at_share();
    UNIT_cvt(300, kFrom, kTo);  // looks the pair up once
    convert_rounds(state, [](const float *in, float *out) {
        for (long i = 0; i < kCount; ++i) out[i] = UNIT_cvt(in[i], kFrom, kTo);
    });
}
BENCHMARK(BM_UNIT_cvt)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_UNIT_cvt_array(benchmark::State &state) {
    point_at_share();
    const std::vector<float> &in = input();
    std::vector<float> field(kCount);
    UNIT_cvt(300, kFrom, kTo);
    for (auto _ : state) {
        // The conversion is in place: a fresh copy each round, not timed.
        state.PauseTiming();
        std::memcpy(field.data(), in.data(), sizeof(float) * kCount);
        state.ResumeTiming();
        if (UNIT_cvt_array(field.data(), kCount, kFrom, kTo) != 0) state.SkipWithError("UNIT_cvt_array failed");
        benchmark::DoNotOptimize(field.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_UNIT_cvt_array)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

#if QOR_HAVE_UDUNITS2

// The unit system and the K to degF converter, made once.
struct Udunits {
    ut_system *system = nullptr;
    cv_converter *converter = nullptr;

    Udunits() {
        ut_set_error_message_handler(ut_ignore);
        system = ut_read_xml(nullptr);
        if (system) converter = between(kFrom, kTo);
    }
    cv_converter *between(const char *from, const char *to) const {
        ut_unit *a = ut_parse(system, from, UT_ASCII);
        ut_unit *b = ut_parse(system, to, UT_ASCII);
        cv_converter *c = a && b && ut_are_convertible(a, b) ? ut_get_converter(a, b) : nullptr;
        ut_free(a);
        ut_free(b);
        return c;
    }
};

const Udunits &udunits() {
    static const Udunits u;
    return u;
}

// The K to degF converter, or the benchmark skipped without one.
const cv_converter *converter_or_skip(benchmark::State &state) {
    const cv_converter *c = udunits().converter;
    if (!c) state.SkipWithError("udunits2 has no K to degF converter");
    return c;
}

void BM_cv_convert_float(benchmark::State &state) {
    if (const cv_converter *c = converter_or_skip(state))
        convert_rounds(state, [c](const float *in, float *out) {
            for (long i = 0; i < kCount; ++i) out[i] = cv_convert_float(c, in[i]);
        });
}
BENCHMARK(BM_cv_convert_float)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_cv_convert_floats(benchmark::State &state) {
    if (const cv_converter *c = converter_or_skip(state))
        convert_rounds(state, [c](const float *in, float *out) { cv_convert_floats(c, in, kCount, out); });
}
BENCHMARK(BM_cv_convert_floats)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

// The names udunits2 knows the shipped units by ("mb" would be a millibarn
// there, "mph" not a speed).
const std::map<std::string, std::string> kUdunitsNames = {
    {"K", "K"},           {"degC", "degC"},         {"degF", "degF"},           {"Pa", "Pa"},
    {"hPa", "hPa"},       {"mb", "mbar"},           {"inHg", "inch_Hg"},        {"mmHg", "mmHg"},
    {"psi", "psi"},       {"atm", "atm"},           {"m/s", "m/s"},             {"knots", "knot"},
    {"mph", "mile/hour"}, {"km/h", "km/h"},         {"m", "m"},                 {"ft", "ft"},
    {"km", "km"},         {"mi", "mile"},           {"nmi", "nautical_mile"},   {"mm", "mm"},
    {"in", "inch"},       {"g/kg", "g/kg"},         {"kg/kg", "kg/kg"},
};

// Every entry of the shipped unit file against udunits2 at a few values; a
// difference above 1e-6 of the largest term (result, scaled value, offset)
// is a mismatch: about ten single-precision roundings, far below a wrong
// seventh digit in a factor.
int check_shipped_file() {
    if (!udunits().system) {
        std::fprintf(stderr, "udunits2 could not read its unit database\n");
        return 1;
    }
    point_at_share();
    std::ifstream file(std::string(QOR_SHARE_DIR) + "/units.lup");
    std::string line;
    int entries = 0, mismatches = 0;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string in, out;
        if (!(words >> in) || in[0] == '#' || !(words >> out)) continue;
        ++entries;
        const auto a = kUdunitsNames.find(in), b = kUdunitsNames.find(out);
        cv_converter *c = a != kUdunitsNames.end() && b != kUdunitsNames.end()
                              ? udunits().between(a->second.c_str(), b->second.c_str())
                              : nullptr;
        if (!c) {
            std::printf("%-6s -> %-6s  udunits2 cannot convert\n", in.c_str(), out.c_str());
            ++mismatches;
            continue;
        }
        const double offset = cv_convert_double(c, 0.0);
        const double slope = cv_convert_double(c, 1.0) - offset;
        for (double x : {-40.0, 1.0, 300.0, 1013.25}) {
            const double want = cv_convert_double(c, x);
            const double got = UNIT_cvt(static_cast<float>(x), in.c_str(), out.c_str());
            // Single precision rounds each term: the largest sets the size.
            const double size = std::fmax(std::fmax(std::fabs(want), std::fabs(slope * x)), std::fabs(offset));
            if (std::fabs(got - want) > 1e-6 * size) {
                std::printf("%-6s -> %-6s  %g: %.9g, udunits2 %.9g\n", in.c_str(), out.c_str(), x, got, want);
                ++mismatches;
            }
        }
        cv_free(c);
    }
    std::printf("%d entries of units.lup checked against udunits2: %d mismatches\n", entries, mismatches);
    return entries > 0 && mismatches == 0 ? 0 : 1;
}

#endif  // QOR_HAVE_UDUNITS2

// Collects the CPU time of each repetition while printing as usual, and
// gives ratios of medians. CPU time, not wall time: on a shared machine
// the wall clock also counts the time other processes had the processor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                seconds_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    void print_ratio(const char *label, const char *ours, const char *theirs, double goal) const {
        const double a = median(ours), b = median(theirs);
        if (a <= 0 || b <= 0) {
            std::printf("%s: not measured\n", label);
            return;
        }
        const double ratio = a / b;
        std::printf("%s: %.2f (CPU time, median of runs; goal %.0f or less: %s)\n", label, ratio, goal,
                    ratio <= goal ? "met" : "missed");
    }

private:
    double median(const std::string &name) const {
        const auto found = seconds_.find(name);
        if (found == seconds_.end() || found->second.empty()) return 0;
        std::vector<double> v = found->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
#if QOR_HAVE_UDUNITS2
        return check_shipped_file();
#else
        std::fprintf(stderr, "built without udunits2: nothing to check against\n");
        return 0;
#endif
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.print_ratio("UNIT_cvt_array / cv_convert_floats", "BM_UNIT_cvt_array", "BM_cv_convert_floats", 1);
    reporter.print_ratio("UNIT_cvt / cv_convert_float", "BM_UNIT_cvt", "BM_cv_convert_float", 3);
    benchmark::Shutdown();
    return 0;
}
