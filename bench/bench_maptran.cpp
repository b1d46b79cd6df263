// MAP_tran and MAP_untran against PROJ on the same sphere and the same
// points: polar stereographic and Lambert conformal, forward and inverse,
// 10^7 transforms each, against proj_trans (one call per point) and
// proj_trans_generic (all points of a batch in one call). Each side gets
// its points in its own units (degrees and 100 km; radians and meters),
// prepared before the clock runs. After the runs the ratios of PROJ's time
// per point to the library's are printed, and beside them the time of the
// bare double-precision arithmetic of each transform.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "qorgrd.h"

namespace {

constexpr int kBatch = 10000;      // points per iteration
constexpr int kIterations = 1000; // 10^7 transforms per benchmark
const double kR = 63.7122f * 1e5;  // the library's sphere, meters

struct Map {
    const char *name;
    Domain dom;
    std::string proj;
};

Domain domain(int proj, float clat, float clon) {
    Domain d;
    DOM_init(&d);
    d.proj = proj;
    d.clat = clat;
    d.clon = clon;
    d.nx = 25;
    d.ny = 17;
    d.dx = d.dy = 1.0f;
    return d;
}

const Map kMaps[] = {
    {"stereo", domain(1, 60, -105),
     "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-105 +R=" + std::to_string(kR)},
    {"lambert", domain(4, 40, -100),
     "+proj=lcc +lat_1=30 +lat_2=60 +lat_0=90 +lon_0=-100 +R=" + std::to_string(kR)},
};

// One map's points in both sides' units, forward inputs and inverse inputs.
struct Points {
    std::vector<float> lat, lon, x, y;           // degrees; 100 km
    std::vector<double> lam, phi, xm, ym;        // radians; meters
};

// A fixed spread over North America and the North Atlantic.
Points make_points(const Map &m) {
    Points p;
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    MAP_domain(&m.dom);
    for (int i = 0; i < kBatch; ++i) {
        const float lat = static_cast<float>(15 + 70 * next());
        const float lon = static_cast<float>(-170 + 150 * next());
        float x, y;
        MAP_tran(lat, lon, &x, &y);
        p.lat.push_back(lat);
        p.lon.push_back(lon);
        p.x.push_back(x);
        p.y.push_back(y);
        p.lam.push_back(proj_torad(lon));
        p.phi.push_back(proj_torad(lat));
        p.xm.push_back(x * 1e5);
        p.ym.push_back(y * 1e5);
    }
    return p;
}

struct Proj {
    PJ_CONTEXT *ctx = proj_context_create();
    PJ *pj;
    explicit Proj(const std::string &def) : pj(proj_create(ctx, def.c_str())) {}
    ~Proj() {
        proj_destroy(pj);
        proj_context_destroy(ctx);
    }
};

void finish(benchmark::State &state) {
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void library(benchmark::State &state, const Map &m, bool forward) {
    Points p = make_points(m);
    std::vector<float> a(kBatch), b(kBatch);
    MAP_domain(&m.dom);
    for (auto _ : state) {
        if (forward)
            for (int i = 0; i < kBatch; ++i) MAP_tran(p.lat[i], p.lon[i], &a[i], &b[i]);
        else
            for (int i = 0; i < kBatch; ++i) MAP_untran(p.x[i], p.y[i], &a[i], &b[i]);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    finish(state);
}

// The floor: only the double-precision calls each transform must make per
// point (the same functions on the same points, with no checks, caches or
// calls between), so that the ratios can be read against what the
// arithmetic alone costs.
void arithmetic(benchmark::State &state, const Map &m, bool forward) {
    Points p = make_points(m);
    std::vector<float> a(kBatch), b(kBatch);
    const bool conic = m.dom.proj == 4;
    const double n = 0.716, k = 0.017453292519943334;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            if (forward) {
                double r = std::tan((45.0 - p.lat[i] / 2.0) * k);
                if (conic) r = std::exp(n * std::log(r));
                const double t = (conic ? n : 1.0) * (p.lon[i] + 100.0) * k;
                a[i] = static_cast<float>(r * std::sin(t));
                b[i] = static_cast<float>(r * std::cos(t));
            } else {
                const double r = std::sqrt(double(p.x[i]) * p.x[i] + double(p.y[i]) * p.y[i]);
                const double u = conic ? std::exp(std::log(r) / n) : r;
                a[i] = static_cast<float>(std::atan(u));
                b[i] = static_cast<float>(std::atan2(p.x[i], p.y[i]));
            }
        }
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    finish(state);
}

void proj_per_point(benchmark::State &state, const Map &m, bool forward) {
    Points p = make_points(m);
    Proj proj(m.proj);
    std::vector<PJ_COORD> out(kBatch);
    const std::vector<double> &u = forward ? p.lam : p.xm, &v = forward ? p.phi : p.ym;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            out[i] = proj_trans(proj.pj, forward ? PJ_FWD : PJ_INV, proj_coord(u[i], v[i], 0, 0));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    finish(state);
}

void proj_generic(benchmark::State &state, const Map &m, bool forward) {
    Points p = make_points(m);
    Proj proj(m.proj);
    const std::vector<double> &u = forward ? p.lam : p.xm, &v = forward ? p.phi : p.ym;
    std::vector<double> a(kBatch), b(kBatch);
    for (auto _ : state) {
        // proj_trans_generic works in place: each batch starts from the inputs.
        std::memcpy(a.data(), u.data(), sizeof(double) * kBatch);
        std::memcpy(b.data(), v.data(), sizeof(double) * kBatch);
        proj_trans_generic(proj.pj, forward ? PJ_FWD : PJ_INV, a.data(), sizeof(double), kBatch,
                           b.data(), sizeof(double), kBatch, nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    finish(state);
}

// Keeps each run's processor time per point, to print the ratios at the
// end. Processor time, not wall time: on a shared machine the wall time
// also counts what other processes did.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                per_point_[r.run_name.function_name] =
                    r.cpu_accumulated_time / static_cast<double>(r.iterations * kBatch);
        ConsoleReporter::ReportRuns(runs);
    }
    void print_ratios() const {
        std::printf("\nProcessor time per point (ns), and PROJ's over the library's (above 1: the "
                    "library is faster)\n");
        std::printf("%-18s %10s %12s %8s %12s %8s %12s %8s\n", "transform", "MAP", "proj_trans", "ratio",
                    "generic", "ratio", "arithmetic", "ratio");
        for (const Map &m : kMaps) {
            for (const char *dir : {"forward", "inverse"}) {
                const std::string key = std::string(m.name) + "/" + dir;
                const double lib = get("MAP/" + key), one = get("proj_trans/" + key),
                             all = get("proj_trans_generic/" + key), bare = get("arithmetic/" + key);
                if (lib <= 0) continue;
                std::printf("%-18s %10.1f %12.1f %8.2f %12.1f %8.2f %12.1f %8.2f\n", key.c_str(),
                            lib * 1e9, one * 1e9, one / lib, all * 1e9, all / lib, bare * 1e9,
                            bare / lib);
            }
        }
    }

private:
    double get(const std::string &name) const {
        auto it = per_point_.find(name);
        return it == per_point_.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> per_point_;
};

} // namespace

int main(int argc, char **argv) {
    for (const Map &m : kMaps) {
        for (bool forward : {true, false}) {
            const std::string key = std::string(m.name) + (forward ? "/forward" : "/inverse");
            benchmark::RegisterBenchmark(("MAP/" + key).c_str(), library, m, forward)
                ->Iterations(kIterations)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("arithmetic/" + key).c_str(), arithmetic, m, forward)
                ->Iterations(kIterations)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("proj_trans/" + key).c_str(), proj_per_point, m, forward)
                ->Iterations(kIterations)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("proj_trans_generic/" + key).c_str(), proj_generic, m,
                                         forward)
                ->Iterations(kIterations)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
