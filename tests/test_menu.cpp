// Menus: layout in one and two columns, way-out lines, answers by number,
// abbreviation and name, "?", and the look-ups used without a menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qor.h"
#include "support.h"

namespace {

#define ON {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}

const MENU_item units[] = {
    {"Exit program", "exit", 0, ON},
    {"Height in meters", "Hm", 1, ON},
    {"Height in feet", "Hft", 2, ON},
    {"Pressure in millibars", "Pmb", 3, ON},
    {"Pressure in pascals", "Ppas", 4, ON},
    {"Pressure in mm (Hg)", "PmmHg", 5, ON},
    {"Pressure in in (Hg)", "PinHg", 6, ON},
    {"Pressure in lb/sq. in", "Ppsi", 7, ON},
    {"Pressure in atmospheres", "Patm", 8, ON},
    {nullptr, nullptr, 0, {0}},
};

// Variant 0 shows every entry; variant 1 hides "b"; "c" has switch 2, which
// MENU_check counts as shown although the menu does not show it.
const MENU_item variants[] = {
    {"Return to main menu", "main", 0, {1, 1}},
    {"Alpha", "a", 10, {1, 1}},
    {"Beta", "b", 20, {1, 0}},
    {"Gamma", "c", 30, {2, 2}},
    {"Delta", "d", 40, {1, 1}},
    {nullptr, nullptr, 0, {0}},
};

std::vector<MENU_item> numbered_menu(int n, const std::vector<std::string> &names) {
    std::vector<MENU_item> menu;
    menu.push_back({"Return to main menu", "main", 0, ON});
    for (int i = 0; i < n; ++i) menu.push_back({names[i].c_str(), names[i].c_str(), i + 1, ON});
    menu.push_back({nullptr, nullptr, 0, {0}});
    return menu;
}

std::vector<std::string> entry_names(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back("Entry " + std::to_string(i));
    return names;
}

std::string printed(const MENU_item *menu, int menu_num, int flag) {
    return run_in_child([&] { return MENU_print("  Title\n", menu, menu_num, flag); }).out;
}

// One numbered cell as the menu lays it out: number in two places, name
// padded to 30.
std::string cell(int k, const std::string &name) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %2d: %-30s", k, name.c_str());
    return buf;
}

TEST(Menu, UnitsMenuOneColumn) {
    const std::string expect =
        "     Units menu\n"
        "\n"
        "  1: Height in meters              \n"
        "  2: Height in feet                \n"
        "  3: Pressure in millibars         \n"
        "  4: Pressure in pascals           \n"
        "  5: Pressure in mm (Hg)           \n"
        "  6: Pressure in in (Hg)           \n"
        "  7: Pressure in lb/sq. in         \n"
        "  8: Pressure in atmospheres       \n"
        "  0: Exit program                  \n"
        "\n";
    ChildResult r = run_in_child([] { return MENU_print("     Units menu\n", units, 0, 1); });
    EXPECT_EQ(r.out, expect);
    EXPECT_EQ(r.status, 1);
}

// Twelve entries still fit one column; thirteen take two, the odd last
// row holding one entry; fourteen fill every row.
TEST(Menu, TwoColumnLayout) {
    const std::vector<std::string> names = entry_names(14);
    struct Case {
        int n;
        std::vector<std::string> rows;
    } cases[] = {
        {12, {cell(1, names[0]), cell(2, names[1]), cell(3, names[2]), cell(4, names[3]),
              cell(5, names[4]), cell(6, names[5]), cell(7, names[6]), cell(8, names[7]),
              cell(9, names[8]), cell(10, names[9]), cell(11, names[10]), cell(12, names[11])}},
        {13, {cell(1, names[0]) + " " + cell(8, names[7]), cell(2, names[1]) + " " + cell(9, names[8]),
              cell(3, names[2]) + " " + cell(10, names[9]), cell(4, names[3]) + " " + cell(11, names[10]),
              cell(5, names[4]) + " " + cell(12, names[11]), cell(6, names[5]) + " " + cell(13, names[12]),
              cell(7, names[6])}},
        {14, {cell(1, names[0]) + " " + cell(8, names[7]), cell(2, names[1]) + " " + cell(9, names[8]),
              cell(3, names[2]) + " " + cell(10, names[9]), cell(4, names[3]) + " " + cell(11, names[10]),
              cell(5, names[4]) + " " + cell(12, names[11]), cell(6, names[5]) + " " + cell(13, names[12]),
              cell(7, names[6]) + " " + cell(14, names[13])}},
    };
    for (const Case &c : cases) {
        std::vector<MENU_item> menu = numbered_menu(c.n, names);
        std::string expect = "  Title\n\n";
        for (const std::string &row : c.rows) expect += row + "\n";
        expect += "\n";
        EXPECT_EQ(printed(menu.data(), 0, 0), expect) << c.n;
    }
}

// The way-out lines by flag, in both layouts, and the help line.
TEST(Menu, WayOutLines) {
    const std::string exit_line = "  0: Exit program                  \n";
    const std::string minus_one = " -1: Exit program                  \n";
    const std::string main_cell = cell(0, "Return to main menu");
    const std::string help = " 99: Help                          \n";
    const std::vector<std::string> names = entry_names(13);
    std::vector<MENU_item> small = numbered_menu(2, names);
    std::vector<MENU_item> big = numbered_menu(13, names);
    struct Case {
        const char *what;
        const MENU_item *menu;
        int flag;
        std::string tail; // what follows the numbered entries
    } cases[] = {
        {"no way out", small.data(), 0, "\n"},
        {"exit only", small.data(), 1, exit_line + "\n"},
        {"main only", small.data(), 2, main_cell + "\n\n"},
        {"both, one column", small.data(), 3, main_cell + "\n" + minus_one + "\n"},
        {"both, two columns share a line", big.data(), 3, main_cell + " " + minus_one + "\n"},
        {"help line first", small.data(), 5, help + exit_line + "\n"},
    };
    for (const Case &c : cases) {
        std::string out = printed(c.menu, 0, c.flag);
        ASSERT_GE(out.size(), c.tail.size()) << c.what;
        EXPECT_EQ(out.substr(out.size() - c.tail.size()), c.tail) << c.what;
    }
}

// A separator prints its line, keeps its number unprinted, and entries not
// switched on for the variant are neither shown nor numbered.
TEST(Menu, SeparatorsAndVariants) {
    const MENU_item menu[] = {
        {"Exit program", "exit", 0, {1, 1}},
        {"First", "f", 1, {1, 1}},
        {"-", "", 0, {1, 1}},
        {"Hidden", "h", 2, {1, 0}},
        {"Second", "s", 3, {1, 1}},
        {nullptr, nullptr, 0, {0}},
    };
    const std::string sep = " --------------------               \n";
    EXPECT_EQ(printed(menu, 0, 0), "  Title\n\n" + cell(1, "First") + "\n" + sep +
                                       cell(3, "Hidden") + "\n" + cell(4, "Second") + "\n\n");
    EXPECT_EQ(printed(menu, 1, 0),
              "  Title\n\n" + cell(1, "First") + "\n" + sep + cell(3, "Second") + "\n\n");
}

struct Answer {
    int result;
    std::string string;
    ChildResult run;
};

// Runs MENU_process in a child and reads its result from the last line.
Answer answer(const MENU_item *menu, int menu_num, int flag, const std::string &input,
              const char *preset = "") {
    ChildResult r = run_in_child(
        [&] {
            char string[80];
            std::snprintf(string, sizeof string, "%s", preset);
            int result = MENU_process("  Title\n", menu, menu_num, "Choose: ", string, flag);
            std::printf("\n#%d %s", result, string);
            return 0;
        },
        input);
    Answer a{QOR_MISSING, "", r};
    std::size_t mark = r.out.rfind("\n#");
    if (mark != std::string::npos) {
        char buf[80] = "";
        std::sscanf(r.out.c_str() + mark + 2, "%d %79s", &a.result, buf);
        a.string = buf;
        a.run.out = r.out.substr(0, mark);
    }
    return a;
}

TEST(Menu, UnitsMenuAnswers) {
    struct Case {
        const char *input;
        int result;
        const char *string; // the answer buffer afterwards
    } cases[] = {
        {"3\n", 3, "Pmb"},
        {"pmb\n", 3, "Pmb"},                    // abbreviation, any case
        {"PMB\n", 3, "Pmb"},
        {"hft\n", 2, "Hft"},
        {"2\n", 2, "Hft"},                      // a number copies the abbreviation too
        {"Pressure in millibars\n", -9999, "Pressure"}, // only the first word is read
        {"0\n", 0, "0"},
        {"-1\n", -1, "-1"},                     // accepted with the exit bit, though not shown
        {"9\n", -9999, "9"},                    // above the last entry
        {"99\n", -9999, "99"},
        {"-2\n", -9999, "-2"},
        {"main\n", -9999, "main"},              // no main-menu bit
        {"?\n4\n", 4, "Ppas"},
        {"set\n3\n", 3, "Pmb"},                 // the set command asks again
        {"  Patm   \n", 8, "Patm"},
    };
    for (const Case &c : cases) {
        Answer a = answer(units, 0, 1, c.input);
        EXPECT_EQ(a.result, c.result) << c.input;
        EXPECT_EQ(a.string, c.string) << c.input;
        EXPECT_EQ(a.run.status, 0) << c.input;
    }
}

// "?" lists the abbreviations and asks again without showing the menu again.
TEST(Menu, QuestionMarkListsAbbreviations) {
    Answer a = answer(units, 0, 1, "?\n1\n");
    EXPECT_EQ(a.result, 1);
    const std::string list = "Choose: exit,Hm,Hft,Pmb,Ppas,PmmHg,PinHg,Ppsi,Patm\n\nChoose: ";
    EXPECT_NE(a.run.out.find(list), std::string::npos) << a.run.out;
    EXPECT_EQ(a.run.out.find("Title"), a.run.out.rfind("Title")) << "menu printed twice";
}

// An empty line leaves the buffer as it was, so its old text is the answer.
TEST(Menu, EmptyAnswerKeepsTheBuffer) {
    EXPECT_EQ(answer(units, 0, 1, "\n", "Hm").result, 1);
    EXPECT_EQ(answer(units, 0, 1, "\n", "").result, -9999);
}

// A caller may give no answer buffer: the menu still reads and chooses.
TEST(Menu, WithoutAnswerBuffer) {
    ChildResult r = run_in_child(
        [] { return MENU_process("", units, 0, "", nullptr, 1); }, "Hft\n");
    EXPECT_EQ(r.status, 2);
}

// The way-out words and the lowest accepted number follow the flag bits.
TEST(Menu, WayOutAnswersByFlag) {
    struct Case {
        int flag;
        const char *input;
        int result;
    } cases[] = {
        {3, "main\n", 0}, {3, "MAIN\n", 0}, {3, "-1\n", -1}, {3, "0\n", 0},
        {2, "main\n", 0}, {2, "-1\n", -9999}, {2, "0\n", 0},
        {1, "-1\n", -1},  {1, "0\n", 0},
        {0, "0\n", -9999}, {0, "-1\n", -9999}, {0, "1\n", 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(answer(variants, 0, c.flag, c.input).result, c.result)
            << "flag " << c.flag << " " << c.input;
}

// Numbers count only the entries shown in the variant, and a hidden entry
// cannot be chosen by name in the menu.
TEST(Menu, VariantAnswers) {
    struct Case {
        int menu_num;
        const char *input;
        int result;
    } cases[] = {
        {0, "2\n", 20}, {1, "2\n", 40}, {1, "3\n", -9999}, {1, "b\n", -9999},
        {0, "Beta\n", 20}, {0, "c\n", -9999}, {0, "3\n", 40},
    };
    for (const Case &c : cases)
        EXPECT_EQ(answer(variants, c.menu_num, 0, c.input).result, c.result)
            << "variant " << c.menu_num << " " << c.input;
}

// Answers that end the process: "exit" inside the prompt with status 0, and
// the end of input (also after "?") with status 1 instead of a loop.
TEST(Menu, AnswersThatEndTheProcess) {
    struct Case {
        const char *input;
        int status;
        const char *err;
    } cases[] = {
        {"exit\n", 0, ""},
        {"Exit program\n", 0, ""},
        {"EXITING\n", 0, ""},
        {"", 1, "\nEnd of input\n"},
        {"?\n", 1, "\nEnd of input\n"},
        {"?", 1, "\nEnd of input\n"},
    };
    for (const Case &c : cases) {
        Answer a = answer(units, 0, 1, c.input);
        EXPECT_EQ(a.run.status, c.status) << c.input;
        EXPECT_EQ(a.run.err, c.err) << c.input;
        EXPECT_EQ(a.run.out.find("\n#"), std::string::npos) << c.input;
    }
}

TEST(Menu, Search) {
    struct Case {
        const char *item;
        int index;
    } cases[] = {
        {"EXIT", 0},               // entry 0 is searched too
        {"Exit program", 0},
        {"hm", 1},
        {"HEIGHT IN METERS", 1},   // the whole name, any case
        {"Height", -9999},         // the whole text must match
        {"Hm:x", -9999},
        {"", -9999},
    };
    for (const Case &c : cases) EXPECT_EQ(MENU_search(c.item, units), c.index) << c.item;
    EXPECT_EQ(MENU_search("c", variants), 30) << "display switches do not matter";
    EXPECT_EQ(MENU_search(nullptr, units), -9999);
}

TEST(Menu, AbbreviationAndCheck) {
    EXPECT_STREQ(MENU_get_abbr(3, units), "Pmb");
    EXPECT_STREQ(MENU_get_abbr(0, units), "exit");
    EXPECT_EQ(MENU_get_abbr(42, units), nullptr);

    struct Case {
        int index, menu_num, shown;
    } cases[] = {
        {20, 0, 1}, {20, 1, 0}, // shown in one variant only
        {30, 0, 1},             // switch 2 counts as shown
        {99, 0, 0},             // no such entry
        {10, 10, 0}, {10, -1, 0}, // no such variant
    };
    for (const Case &c : cases)
        EXPECT_EQ(MENU_check(c.index, variants, c.menu_num), c.shown)
            << c.index << " in variant " << c.menu_num;
}

} // namespace
