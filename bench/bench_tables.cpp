// Stored location tables as a plotting program uses them: store a whole
// location file of 4000 records (kind 1) and look up every report's
// station by identifier. Measured in the same run against references:
//   lookups: 10^6 CTY_search calls against the same lookups with copy-out
//            in a std::unordered_map<std::string, CTY_data> of the same
//            records;
//   storing: CTY_store per record against reading the same file line by
//            line (fgets), and against reading its records (CTY_read).
// After the runs the ratios (median CPU time of the repetitions) are
// printed with the goal of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "qor.h"
#include "qorcty.h"

namespace {

constexpr int kRecords = 4000;
constexpr int kLookups = 1000000;
constexpr int kRepetitions = 5;

// A scratch location file of kRecords stations with distinct four-letter
// identifiers, removed at exit.
struct LocationFile {
    std::string dir, path;
    std::vector<std::string> ids;

    LocationFile() {
        char tmpl[] = "/tmp/bench_tables_XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        path = dir + "/bench.cty";
        FILE *fp = std::fopen(path.c_str(), "w");
        if (!fp) std::abort();
        for (int i = 0; i < kRecords; ++i) {
            // Spread over the 17576 three-letter tails, in no order.
            const int n = (i * 7919) % 17576;
            const std::string id = std::string("K") + char('A' + n / 676) + char('A' + n / 26 % 26) +
                                   char('A' + n % 26);
            ids.push_back(id);
            std::fprintf(fp, "STATION_%04d    XX US %-4s %d    %6.2f %7.2f %4d %05d 0\n", i, id.c_str(),
                         i % 10, 20.0 + (i % 400) * 0.1, -130.0 + (i % 700) * 0.1, i % 3000, 10000 + i);
        }
        std::fclose(fp);
    }
    ~LocationFile() {
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
};

const LocationFile &location_file() {
    static const LocationFile f;
    return f;
}

// The identifiers of 10^6 reports, drawn from the stored stations.
const std::vector<std::string> &lookups() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        std::uint32_t seed = 2463534242u;
        for (int i = 0; i < kLookups; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            out.push_back(location_file().ids[seed % kRecords]);
        }
        return out;
    }();
    return ids;
}

void store_kind1() {
    if (CTY_store(location_file().path.c_str(), 1, nullptr, 9) <= 0 || CTY_get_table()->num_entry != kRecords)
        std::abort();
    CTY_close(0);
}

void BM_CTY_search(benchmark::State &state) {
    store_kind1();
    const std::vector<std::string> &ids = lookups();
    CTY_data out;
    for (auto _ : state) {
        long found = 0;
        for (const std::string &id : ids) found += CTY_search(id.c_str(), &out);
        if (found != kLookups) state.SkipWithError("a lookup failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
    CTY_clear();
}

void BM_unordered_map(benchmark::State &state) {
    std::unordered_map<std::string, CTY_data> map;
    CTY_open(location_file().path.c_str(), 0, 0);
    CTY_data d;
    for (CTY_data_init(&d); CTY_read(0, &d) > 0; CTY_data_init(&d)) map.emplace(d.id, d);
    CTY_close(0);
    const std::vector<std::string> &ids = lookups();
    CTY_data out;
    for (auto _ : state) {
        long found = 0;
        for (const std::string &id : ids) {
            const auto it = map.find(id);
            if (it == map.end()) continue;
            out = it->second;
            ++found;
        }
        if (found != kLookups) state.SkipWithError("a lookup failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_CTY_store(benchmark::State &state) {
    for (auto _ : state) store_kind1();
    state.SetItemsProcessed(state.iterations() * kRecords);
    CTY_clear();
}

void BM_fgets_lines(benchmark::State &state) {
    char line[256];
    for (auto _ : state) {
        FILE *fp = std::fopen(location_file().path.c_str(), "r");
        long n = 0;
        while (std::fgets(line, sizeof line, fp)) ++n;
        std::fclose(fp);
        if (n != kRecords) state.SkipWithError("short read");
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_CTY_read(benchmark::State &state) {
    CTY_data d;
    for (auto _ : state) {
        CTY_open(location_file().path.c_str(), 0, 0);
        long n = 0;
        while (CTY_read(0, &d) > 0) ++n;
        CTY_close(0);
        if (n != kRecords) state.SkipWithError("short read");
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Prints every run as usual and keeps the CPU time per iteration of each
// repetition (milliseconds), to give the ratio of the medians of two
// benchmarks per item.
class Ratios : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                ms_[r.run_name.function_name].push_back(r.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    void ratio(const char *what, const std::string &ours, const std::string &reference, int items,
               const char *goal) {
        const double a = median(ours) * 1e6 / items, b = median(reference) * 1e6 / items;
        if (a <= 0 || b <= 0) {
            std::printf("%-42s not measured\n", what);
            return;
        }
        std::printf("%-42s %8.1f ns %8.1f ns   ratio %.2f%s%s\n", what, a, b, a / b, goal ? "   goal " : "",
                    goal ? goal : "");
    }

private:
    double median(const std::string &name) {
        std::vector<double> &v = ms_[name];
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    std::map<std::string, std::vector<double>> ms_;
};

} // namespace

int main(int argc, char **argv) {
    MESS_set_str("error");
    location_file();
    lookups();
    for (auto *b : {benchmark::RegisterBenchmark("CTY_search", BM_CTY_search),
                    benchmark::RegisterBenchmark("unordered_map", BM_unordered_map),
                    benchmark::RegisterBenchmark("CTY_store", BM_CTY_store),
                    benchmark::RegisterBenchmark("fgets_lines", BM_fgets_lines),
                    benchmark::RegisterBenchmark("CTY_read", BM_CTY_read)})
        b->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time per item (median of %d repetitions), library / reference\n", kRepetitions);
    reporter.ratio("CTY_search / unordered_map find + copy", "CTY_search", "unordered_map", kLookups, "2 or less");
    reporter.ratio("CTY_store / fgets lines, per record", "CTY_store", "fgets_lines", kRecords, nullptr);
    reporter.ratio("CTY_store / CTY_read, per record", "CTY_store", "CTY_read", kRecords, nullptr);
    benchmark::Shutdown();
    return 0;
}
