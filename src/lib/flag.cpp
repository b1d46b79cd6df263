// flag: the process-wide numbered flags through which start-up tells the
// library about batch mode, help, the device, the plot type and the file
// parameter, and the switches that turn drawing components on and off.
#include "qor.h"

namespace {

constexpr int kNumFlags = 30;
constexpr int kNumPlot = 13;

// Drawing switches: 1 to 6 are the text corners, 7 to 11 single components,
// 0 and 12 are totals kept in step with the components.
constexpr int kPlotText = 0;
constexpr int kPlotFirstCorner = 1;
constexpr int kPlotLastCorner = 6;
constexpr int kPlotAll = 12;

constexpr int kFlagBatch = 19;
constexpr int kFlagHelp = 20;

struct FlagState {
    long flags[kNumFlags] = {};
    int plot_it[kNumPlot] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

FlagState state;

bool valid_slot(int flag) { return flag >= 0 && flag < kNumFlags; }

void set_range(int first, int last, int val) {
    for (int i = first; i <= last; ++i) state.plot_it[i] = val;
}

int sum_range(int first, int last) {
    int sum = 0;
    for (int i = first; i <= last; ++i) sum += state.plot_it[i];
    return sum;
}

void recompute_totals() {
    state.plot_it[kPlotText] = sum_range(kPlotFirstCorner, kPlotLastCorner);
    state.plot_it[kPlotAll] = sum_range(kPlotText, kPlotAll - 1);
}

} // namespace

extern "C" int FLAG_get(int flag) { return static_cast<int>(FLAG_getl(flag)); }

extern "C" long FLAG_getl(int flag) { return valid_slot(flag) ? state.flags[flag] : 0; }

extern "C" int FLAG_set(int flag, int value) { return FLAG_setl(flag, value); }

extern "C" int FLAG_setl(int flag, long value) {
    if (!valid_slot(flag)) return -1;
    state.flags[flag] = value;
    return 0;
}

extern "C" int FLAG_reset(int value) { return FLAG_resetl(value); }

extern "C" int FLAG_resetl(long value) {
    for (long &slot : state.flags) slot = value;
    return 0;
}

extern "C" int FLAG_batch(void) { return state.flags[kFlagBatch] > 0 ? 1 : 0; }

extern "C" int FLAG_set_batch(int val) { return FLAG_setl(kFlagBatch, val); }

extern "C" int FLAG_help(void) { return state.flags[kFlagHelp] > 0 ? 1 : 0; }

// Setting a total sets its components as well; either way the totals are
// recomputed so that they always count the components that are on.
extern "C" int FLAG_setplot(int type, int val) {
    if (type < 0 || type >= kNumPlot) return -1;
    state.plot_it[type] = val;
    if (type == kPlotAll) set_range(kPlotText, kPlotAll - 1, val);
    if (type == kPlotText) set_range(kPlotText, kPlotLastCorner, val);
    recompute_totals();
    return 0;
}

extern "C" int FLAG_getplot(int type) {
    return type >= 0 && type < kNumPlot ? state.plot_it[type] : 0;
}

// Sets every switch, totals included, without recomputing them.
extern "C" int FLAG_resetplot(int val) {
    for (int &sw : state.plot_it) sw = val;
    return 0;
}
