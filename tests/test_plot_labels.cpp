// Plot labels: replacing and appending across overlays, the overlay
// counters, the bounds of a label, and label patterns.
#include <gtest/gtest.h>

#include <string>

#include "qor.h"

namespace {

constexpr int M = QOR_MISSING;

class PlotLabels : public ::testing::Test {
protected:
    // PLT label state is global and would carry over between tests, so each test starts from fresh
    // labels, label type 0, overlay 0 and overlay base 0.
    void SetUp() override {
        PLT_init_labels();
        PLT_set_label_type(0);
        PLT_set_overlay(0);
        PLT_set_overlay_base(0);
    }
    // A null result maps to "(null)", so checks can compare std::string and still tell a null
    // label from an empty one.
    static std::string label(int lab, int over) {
        const char *text = PLT_get_label(lab, over);
        return text ? text : "(null)";
    }
};

TEST_F(PlotLabels, AppendingOverlaysFollowTheBaseLabel) {
    // With type -1, each overlay's text is appended to the base label at position 0 instead of
    // getting its own slot. The final checks expect the type to read -3 after two overlays.
    PLT_set_label_type(-1);
    PLT_label_up_left("500 MB HEIGHTS");
    EXPECT_EQ(PLT_next_overlay(), 1);
    PLT_label_up_left("TEMPERATURE");
    EXPECT_EQ(label(0, 0), "500 MB HEIGHTS TEMPERATURE");
    PLT_label_up_left("DEWPOINT");  // the same overlay: replaces its own text
    EXPECT_EQ(label(0, 0), "500 MB HEIGHTS DEWPOINT");
    EXPECT_EQ(PLT_next_overlay(), 2);
    PLT_label_up_left("WIND");
    EXPECT_EQ(label(0, 0), "500 MB HEIGHTS DEWPOINT WIND");
    // In this mode overlay 1 has no text of its own.
    EXPECT_EQ(label(0, 1), "");
    EXPECT_EQ(PLT_get_label_type(), -3);
    EXPECT_EQ(PLT_get_num_over(), 2);
}

TEST_F(PlotLabels, OwnLabelsPerOverlayAndPosition) {
    // With type 1, each overlay keeps its own text at each of the six positions, and after one
    // overlay the type reads 2.
    PLT_set_label_type(1);
    const struct {
        int (*set)(const char *);
        int position;
    } positions[] = {{PLT_label_up_left, 0},  {PLT_label_up_center, 1},  {PLT_label_up_right, 2},
                     {PLT_label_low_left, 3}, {PLT_label_low_center, 4}, {PLT_label_low_right, 5}};
    for (const auto &p : positions) p.set(("base " + std::to_string(p.position)).c_str());
    PLT_next_overlay();
    for (const auto &p : positions) p.set(("over " + std::to_string(p.position)).c_str());
    for (const auto &p : positions) {
        EXPECT_EQ(label(p.position, 0), "base " + std::to_string(p.position));
        EXPECT_EQ(label(p.position, 1), "over " + std::to_string(p.position));
    }
    EXPECT_EQ(PLT_get_label_type(), 2);
    // Position 6 and overlay -1 are outside the table, so both give null.
    EXPECT_EQ(label(6, 0), "(null)");
    EXPECT_EQ(label(0, -1), "(null)");
}

TEST_F(PlotLabels, OverlayCounters) {
    // The overlay is capped, and the overlay count follows it to 5.
    PLT_set_overlay(9);  // capped at the last overlay
    EXPECT_EQ(PLT_get_num_over(), 5);
    PLT_label_up_left("last");
    EXPECT_EQ(label(0, 5), "last");
    EXPECT_EQ(PLT_next_overlay(), -1);  // nothing after the last
    PLT_label_up_left("still last");
    EXPECT_EQ(label(0, 5), "still last");

    PLT_init_labels();
    EXPECT_EQ(PLT_get_num_over(), 0);
    // A positive value only raises the count, so 3 and then 2 leaves 3. A negative value sets the
    // count to its magnitude, so -2 gives 2.
    PLT_set_num_overlay(3);
    PLT_set_num_overlay(2);  // only raises
    EXPECT_EQ(PLT_get_num_over(), 3);
    PLT_set_num_overlay(-2);  // sets
    EXPECT_EQ(PLT_get_num_over(), 2);
    // The base is capped at 5, and it raises the overlay count to match.
    PLT_set_overlay_base(7);
    EXPECT_EQ(PLT_get_overlay_base(), 5);
    EXPECT_EQ(PLT_get_num_over(), 5);

    PLT_set_overlay(-1);  // a negative overlay takes no labels
    EXPECT_EQ(PLT_label_up_left("hidden"), 0);
    for (int over = 0; over < 6; ++over) EXPECT_EQ(label(0, over), "") << over;
}

TEST_F(PlotLabels, TextsStayInsideTheirLabel) {
    const std::string long_text(100, 'x');
    // The copy is cut to PLT_LABEL_LEN - 1 characters plus the terminator, and it still reports
    // success.
    EXPECT_EQ(PLT_label_strcpy(0, long_text.c_str()), 0);
    EXPECT_EQ(label(0, 0), std::string(PLT_LABEL_LEN - 1, 'x'));
    EXPECT_EQ(label(0, 1), "");  // the next label is untouched
    PLT_label_up_left("short");  // a full label can still be replaced
    EXPECT_EQ(label(0, 0), "short");

    PLT_set_label_type(-1);
    PLT_label_up_center("BASE");
    PLT_next_overlay();
    EXPECT_EQ(PLT_label_up_center(std::string(55, 'a').c_str()), 0);  // 4 + 55 < 60
    // A text that does not fit fails with -1 and leaves the label as it was, as the next check
    // shows.
    EXPECT_EQ(PLT_label_up_center(std::string(56, 'b').c_str()), -1);
    EXPECT_EQ(label(1, 0), "BASE " + std::string(55, 'a'));

    EXPECT_EQ(PLT_label_strcpy(6, "x"), -1);
    EXPECT_EQ(PLT_label_strcat(-1, "x"), -1);
    EXPECT_EQ(PLT_label_strcat(0, nullptr), -1);
}

TEST_F(PlotLabels, Patterns) {
    struct Case {
        const char *form;
        long fhour;
        const char *text;
    };
    // "%%" gives one percent sign, a lone '%' at the end is dropped, and a forecast hour too large
    // for the code leaves the whole text empty.
    const Case cases[] = {
        {"%D_%f", 24, "1830Z  5 MAR 24 24 hour"},
        {"%y%m%d_%h%n", 0, "240305 1830"},
        {"%b|%F|%f", 36, "MAR|1.5 day|36 hour"},
        {"%V", 6, "0Z WED  6 MAR 24"},
        {"100%%_%q", 0, "100% "},
        {"ends with %", 0, "ends with "},
        {"%f", 5000000000L, ""},  // beyond a forecast code: missing
    };
    const Date evening{2024, 3, 5, M, M, 18, 30, 0};
    for (const Case &c : cases) {
        // The date and forecast hour are set again for every case because formatting can change
        // them, as %W does below.
        PLT_label_date(&evening);
        PLT_label_for_time(c.fhour);
        char out[PLT_FORMAT_LEN];
        EXPECT_EQ(PLT_label_format(c.form, out), 0) << c.form;
        EXPECT_STREQ(out, c.text) << c.form;
    }
    // %W labels by days and leaves the hour missing for what follows.
    PLT_label_date(&evening);
    PLT_label_for_time(6);
    char out[PLT_FORMAT_LEN];
    PLT_label_format("%W|%h", out);
    // The hour that %W leaves missing prints as -9999.
    EXPECT_STREQ(out, "TUE  5 MAR 24|-9999");

    EXPECT_EQ(PLT_label_format(nullptr, out), -1);
    EXPECT_EQ(PLT_label_format("%D", nullptr), -1);
    EXPECT_EQ(PLT_label_date(nullptr), -1);
}

}  // namespace
