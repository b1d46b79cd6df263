// Byte-order reversal of a grid-sized block of 4-byte values, against a
// plain copy of the same block measured in the same run: the ratio of the
// two times is what to compare between machines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "qor.h"

namespace {

constexpr int kValues = 1 << 20;  // a 1024 x 1024 grid

std::vector<uint32_t> grid() {
    std::vector<uint32_t> values(kValues);
    std::iota(values.begin(), values.end(), 0u);
    return values;
}

// The reference: copying the block once.
void BM_CopyBlock(benchmark::State &state) {
    std::vector<uint32_t> from = grid(), to(kValues);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kValues * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kValues * sizeof(uint32_t));
}

void BM_SwapLongs(benchmark::State &state) {
    swap_setup(0);  // always reverse
    std::vector<uint32_t> values = grid();
    for (auto _ : state) {
        swap_longs(values.data(), kValues);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kValues * sizeof(uint32_t));
}

// Value by value, as a reader of a file does it.
void BM_SwapLongEach(benchmark::State &state) {
    swap_setup(0);
    std::vector<uint32_t> values = grid();
    for (auto _ : state) {
        for (uint32_t &v : values) swap_long(&v);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kValues * sizeof(uint32_t));
}

BENCHMARK(BM_CopyBlock);
BENCHMARK(BM_SwapLongs);
BENCHMARK(BM_SwapLongEach);

}  // namespace

BENCHMARK_MAIN();
