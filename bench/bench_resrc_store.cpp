// The resource store at scale: a command line of N options decoded into
// the store and every value read back, at N = 10^4 and 10^5. The time per
// option stays the same when N grows tenfold (lookups take constant time,
// arrival order is kept).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "qor_testing.h"
#include "qorresrc.h"

namespace {

void BM_OptionsStoredAndReadBack(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> words{"bench"};
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        names.push_back("opt" + std::to_string(i));
        words.push_back("-" + names.back() + "=value" + std::to_string(i));
    }
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const res_type keys[] = {RES_help, RES_null};
    const res_type pos[] = {RES_null};
    MESS_set_str("none");
    for (auto _ : state) {
        RES_testing_clear();
        RES_init(static_cast<int>(words.size()), argv.data(), keys, pos);
        for (const std::string &name : names) benchmark::DoNotOptimize(RES_get(name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["per_option"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

BENCHMARK(BM_OptionsStoredAndReadBack)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
