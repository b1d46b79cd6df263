// Process flags and drawing switches.
#include <gtest/gtest.h>

#include <vector>

#include "qor.h"

namespace {

std::vector<int> plot_switches() {
    std::vector<int> v;
    for (int i = 0; i <= 12; ++i) v.push_back(FLAG_getplot(i));
    return v;
}

// Static storage starts at 0 for flags and 1 for every drawing switch.
// First in the file, so that it sees the state before any other test.
TEST(Flag, StartValues) {
    for (int i = 0; i < 30; ++i) EXPECT_EQ(FLAG_getl(i), 0) << i;
    EXPECT_EQ(FLAG_batch(), 0);
    EXPECT_EQ(plot_switches(), std::vector<int>(13, 1));
}

// Slot numbers outside 0 to 29 are refused and read as 0, never touching
// memory beside the table.
TEST(Flag, SlotRangeIsGuarded) {
    FLAG_reset(7);
    struct Case {
        int slot;
        int set_result;
        int read_back;
    } cases[] = {
        {0, 0, 5},    // first slot
        {29, 0, 5},   // last slot
        {30, -1, 0},  // one past the end
        {-1, -1, 0},  // below the start
        {1000, -1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FLAG_set(c.slot, 5), c.set_result) << c.slot;
        EXPECT_EQ(FLAG_get(c.slot), c.read_back) << c.slot;
        EXPECT_EQ(FLAG_getl(c.slot), c.read_back) << c.slot;
    }
    EXPECT_EQ(FLAG_get(28), 7) << "a refused slot must not spill into its neighbours";
}

// Slots hold 64 bits; FLAG_get gives the low 32.
TEST(Flag, LongValuesKeepAllBits) {
    const long big = (1L << 40) + 3;
    EXPECT_EQ(FLAG_setl(3, big), 0);
    EXPECT_EQ(FLAG_getl(3), big);
    EXPECT_EQ(FLAG_get(3), 3);
    FLAG_resetl(big);
    EXPECT_EQ(FLAG_getl(17), big);
}

// Batch and help are on only for a value above 0: the start-up value -9999
// means "not set", not "on".
TEST(Flag, BatchAndHelpNeedPositiveValues) {
    struct Case {
        long value;
        int on;
    } cases[] = {{-9999, 0}, {0, 0}, {1, 1}, {2, 1}};
    for (const Case &c : cases) {
        FLAG_resetl(c.value);
        EXPECT_EQ(FLAG_batch(), c.on) << c.value;
        EXPECT_EQ(FLAG_help(), c.on) << c.value;
    }
    FLAG_reset(-9999);
    FLAG_set_batch(1);
    EXPECT_EQ(FLAG_get(19), 1);
    EXPECT_EQ(FLAG_batch(), 1);
    EXPECT_EQ(FLAG_help(), 0);
}

// Totals follow their components after every change.
TEST(Flag, PlotTotalsAreRecomputed) {
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> calls;
        std::vector<int> expect; // switches 0 to 12
    } cases[] = {
        {"all on", {{12, 1}}, {6, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 17}},
        {"all off", {{12, 0}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"text off keeps the five others", {{12, 1}, {0, 0}}, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 5}},
        {"one corner off", {{12, 1}, {3, 0}}, {5, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 15}},
        {"map off", {{12, 1}, {8, 0}}, {6, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 16}},
    };
    for (const Case &c : cases) {
        for (auto [type, val] : c.calls) EXPECT_EQ(FLAG_setplot(type, val), 0);
        EXPECT_EQ(plot_switches(), c.expect) << c.what;
    }
}

TEST(Flag, ResetPlotLeavesTotalsAsGiven) {
    FLAG_resetplot(1);
    EXPECT_EQ(plot_switches(), std::vector<int>(13, 1));
    // An index outside the table is refused rather than written.
    EXPECT_EQ(FLAG_setplot(13, 0), -1);
    EXPECT_EQ(FLAG_setplot(-1, 0), -1);
    EXPECT_EQ(plot_switches(), std::vector<int>(13, 1));
}

} // namespace
