// The netCDF access layer against the same work done with netCDF's own
// calls on the same open file, in the same run: one value at a position,
// a block, and a block read as another type (the layer converts itself,
// netCDF's typed call converts). The last lines give each pair's ratio,
// layer over netCDF, of the real and of the CPU times (the CPU figure is
// steadier on a busy machine).
#include <benchmark/benchmark.h>
#include <netcdf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "qorgrd.h"

namespace {

constexpr int kPoints = 100000;

// One scratch file in data mode, written and read by both sides.
struct Scratch {
    std::string dir;
    int fd = -1;
    int var = -1;
    Scratch() {
        char tmpl[] = "/tmp/bench_cdf-XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        dir = tmpl;
        fd = CDF_open((dir + "/b.nc").c_str(), 1);
        CDF_set_shape(1, CDF_def_dim("point", kPoints));
        var = CDF_def_float_var("t");
        CDF_end_def();
        std::vector<float> all(kPoints, 280.5f);
        CDF_set_range(1, 0, kPoints);
        if (fd < 0 || var < 0 || CDF_put_float_array(var, all.data()) != 1) std::abort();
    }
    ~Scratch() {
        CDF_close();
        std::remove((dir + "/b.nc").c_str());
        rmdir(dir.c_str());
    }
};

Scratch &scratch() {
    static Scratch s;
    return s;
}

void put_float_layer(benchmark::State &state) {
    const int var = scratch().var;
    int i = 0;
    for (auto _ : state) {
        CDF_set_pos(1, i++ % kPoints);
        benchmark::DoNotOptimize(CDF_put_float(var, 281.0f));
    }
}

void put_float_netcdf(benchmark::State &state) {
    const Scratch &s = scratch();
    long i = 0;
    const float v = 281.0f;
    for (auto _ : state) {
        const long index = i++ % kPoints;
        benchmark::DoNotOptimize(ncvarput1(s.fd, s.var, &index, &v));
    }
}

void get_float_layer(benchmark::State &state) {
    const int var = scratch().var;
    int i = 0;
    for (auto _ : state) {
        CDF_set_pos(1, i++ % kPoints);
        benchmark::DoNotOptimize(CDF_get_float(var));
    }
}

void get_float_netcdf(benchmark::State &state) {
    const Scratch &s = scratch();
    long i = 0;
    for (auto _ : state) {
        const long index = i++ % kPoints;
        float v;
        benchmark::DoNotOptimize(ncvarget1(s.fd, s.var, &index, &v));
        benchmark::DoNotOptimize(v);
    }
}

// The whole variable as a block, read by the layer into T.
template <class T, int (*read)(int, T *)>
void get_block_layer(benchmark::State &state) {
    std::vector<T> out(kPoints);
    for (auto _ : state) {
        CDF_set_range(1, 0, kPoints);
        benchmark::DoNotOptimize(read(scratch().var, out.data()));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void get_block_netcdf(benchmark::State &state) {
    const Scratch &s = scratch();
    std::vector<float> out(kPoints);
    const long start = 0, count = kPoints;
    for (auto _ : state) benchmark::DoNotOptimize(ncvarget(s.fd, s.var, &start, &count, out.data()));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void get_converted_netcdf(benchmark::State &state) {
    const Scratch &s = scratch();
    std::vector<double> out(kPoints);
    const size_t start = 0, count = kPoints;
    for (auto _ : state) benchmark::DoNotOptimize(nc_get_vara_double(s.fd, s.var, &start, &count, out.data()));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

struct Pair {
    const char *name;
    void (*layer)(benchmark::State &);
    void (*netcdf)(benchmark::State &);
};

const Pair kPairs[] = {
    {"put_float", put_float_layer, put_float_netcdf},
    {"get_float", get_float_layer, get_float_netcdf},
    {"get_float_array", get_block_layer<float, CDF_get_float_array>, get_block_netcdf},
    {"get_double_array_of_floats", get_block_layer<double, CDF_get_double_array>, get_converted_netcdf},
};

// The console report, then layer/netCDF for each pair: of the medians when
// the runs are repeated (--benchmark_repetitions), else of the one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const auto &run : runs) {
            const std::string name = run.run_name.str();
            const Times t = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = t;
            else if (run.run_type == Run::RT_Iteration && !medians_.count(name))
                times_[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto &m : medians_) times_[m.first] = m.second;
        for (const auto &p : kPairs) {
            const std::string name = p.name;
            const auto layer = times_.find(name + "/layer");
            const auto netcdf = times_.find(name + "/netcdf");
            if (layer != times_.end() && netcdf != times_.end())
                std::printf("ratio %-28s layer/netcdf real %.3f cpu %.3f\n", p.name,
                            layer->second.real / netcdf->second.real, layer->second.cpu / netcdf->second.cpu);
        }
    }

private:
    struct Times {
        double real, cpu;
    };
    std::map<std::string, Times> times_, medians_;
};

}  // namespace

int main(int argc, char **argv) {
    CDF_print_errors(1);
    for (const auto &p : kPairs) {
        benchmark::RegisterBenchmark((std::string(p.name) + "/layer").c_str(), p.layer);
        benchmark::RegisterBenchmark((std::string(p.name) + "/netcdf").c_str(), p.netcdf);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
