// menu: numbered text menus. A menu is shown in one or two columns, one
// answer is read (a number, an abbreviation, a name, "?" or a way-out word)
// and the chosen entry's index returned; the same table serves to look up
// a choice given on the command line.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"
#include "mess_internal.h"
#include "qor.h"

namespace {

// Bits of the flag argument.
constexpr int kExitMenu = 1;
constexpr int kMainMenu = 2;
constexpr int kHelpLine = 4;

constexpr int kMaxShown = 79;
constexpr int kOneColumnMax = 12;
constexpr int kNumVariants = 10;
constexpr int kAnswerSize = 20; // the word prompt reads at most 19 characters

constexpr const char *kSeparatorCell = " --------------------               ";
constexpr const char *kExitLine = "Exit program";
constexpr const char *kMainLine = "Return to main menu";

const char *text_or_empty(const char *text) { return text ? text : ""; }

bool is_separator(const MENU_item &item) { return item.name && item.name[0] == '-'; }

bool has_entry_zero(const MENU_item *menu) { return menu && menu[0].name; }

// The entries offered in variant menu_num, in array order, entry 0 never
// among them.
std::vector<const MENU_item *> shown_entries(const MENU_item *menu, int menu_num) {
    std::vector<const MENU_item *> shown;
    if (!has_entry_zero(menu) || menu_num < 0 || menu_num >= kNumVariants) return shown;
    for (const MENU_item *item = menu + 1; item->name; ++item) {
        if (item->disp[menu_num] != 1) continue;
        shown.push_back(item);
        if (static_cast<int>(shown.size()) == kMaxShown) break;
    }
    return shown;
}

// One numbered cell; a separator keeps its number but does not show it.
void print_cell(int number, const MENU_item &item, bool line_end) {
    if (is_separator(item))
        MESS_print(M_PRINT, "%s%s", kSeparatorCell, line_end ? "\n" : "");
    else if (line_end)
        MESS_print(M_PRINT, " %2d: %-30s\n", number, item.name);
    else
        MESS_print(M_PRINT, " %2d: %-30s ", number, item.name);
}

void print_one_column(const std::vector<const MENU_item *> &shown) {
    for (std::size_t k = 0; k < shown.size(); ++k)
        print_cell(static_cast<int>(k) + 1, *shown[k], true);
}

// Entry k on the left, entry k + rows on the right; an odd last row holds
// its left cell alone, ended as a right cell.
void print_two_columns(const std::vector<const MENU_item *> &shown) {
    int n = static_cast<int>(shown.size());
    int rows = (n + 1) / 2;
    for (int k = 1; k <= rows; ++k) {
        bool has_right = k + rows <= n;
        print_cell(k, *shown[k - 1], !has_right);
        if (has_right) print_cell(k + rows, *shown[k + rows - 1], true);
    }
}

void print_way_out(const MENU_item *menu, int flag, bool two_columns) {
    const char *zero_name = has_entry_zero(menu) ? menu[0].name : "";
    bool exit_menu = (flag & kExitMenu) != 0;
    bool main_menu = (flag & kMainMenu) != 0;
    if (exit_menu && main_menu) {
        MESS_print(M_PRINT, two_columns ? "  0: %-30s " : "  0: %-30s\n", zero_name);
        MESS_print(M_PRINT, " -1: Exit program                  \n");
    } else if (exit_menu) {
        MESS_print(M_PRINT, "  0: Exit program                  \n");
    } else if (main_menu) {
        MESS_print(M_PRINT, "  0: %-30s\n", zero_name);
    }
}

// Answers that leave the menu, by the way-out bits of the flag: the line's
// own text in exact case, or the short word in any case.
struct WayOut {
    int flag_bits; // the way-out bits exactly as they must be set
    const char *line;
    const char *word;
    int result;
};

constexpr WayOut kWayOuts[] = {
    {kExitMenu | kMainMenu, kExitLine, "exit", -1},
    {kExitMenu | kMainMenu, kMainLine, "main", 0},
    {kExitMenu, kExitLine, "exit", 0},
    {kMainMenu, kMainLine, "main", 0},
};

bool way_out(const char *answer, int flag, int *result) {
    for (const WayOut &w : kWayOuts) {
        if ((flag & (kExitMenu | kMainMenu)) != w.flag_bits) continue;
        if (std::strcmp(answer, w.line) == 0 || stricmp(answer, w.word) == 0) {
            *result = w.result;
            return true;
        }
    }
    return false;
}

int lowest_number(int flag) {
    if (flag & kExitMenu) return -1;
    if (flag & kMainMenu) return 0;
    return 1;
}

bool matches(const MENU_item &item, const char *answer) {
    return stricmp(item.abbr, answer) == 0 || stricmp(item.name, answer) == 0;
}

// The chosen entry's abbreviation goes to the caller's buffer, when given.
// The answer buffer holds kAnswerSize characters: a longer abbreviation is
// cut to fit it.
int choose(const MENU_item &item, char *string) {
    if (string) qor::copy_text(string, kAnswerSize, text_or_empty(item.abbr));
    return item.index;
}

// choices[0] is entry 0, choices[k] the k-th shown entry.
bool number_choice(const char *answer, const std::vector<const MENU_item *> &choices,
                   int min_item, int *result, char *string) {
    if (!string_is_num(answer)) return false;
    long k = std::strtol(answer, nullptr, 10);
    long n = static_cast<long>(choices.size()) - 1;
    if (k < min_item || k > n) return false;
    *result = k <= 0 ? static_cast<int>(k) : choose(*choices[k], string);
    return true;
}

bool name_choice(const char *answer, const std::vector<const MENU_item *> &choices, int *result,
                 char *string) {
    for (const MENU_item *item : choices) {
        if (matches(*item, answer)) {
            *result = choose(*item, string);
            return true;
        }
    }
    return false;
}

void print_abbreviations(const std::vector<const MENU_item *> &choices) {
    std::string list;
    for (std::size_t k = 0; k < choices.size(); ++k) {
        if (k > 0) list += ',';
        list += text_or_empty(choices[k]->abbr);
    }
    MESS_print(M_PRINT, "%s", list.c_str());
    MESS_print(M_PRINT, "\n\n");
}

} // namespace

extern "C" int MENU_print(const char *title, const MENU_item *menu, int menu_num, int flag) {
    return qor::guarded<int>(0, [&]() -> int {
        std::vector<const MENU_item *> shown = shown_entries(menu, menu_num);
        bool two_columns = static_cast<int>(shown.size()) > kOneColumnMax;
        if (title) print_own_format(title);
        MESS_print(M_PRINT, "\n");
        if (two_columns)
            print_two_columns(shown);
        else
            print_one_column(shown);
        if (flag & kHelpLine) MESS_print(M_PRINT, " 99: Help                          \n");
        print_way_out(menu, flag, two_columns);
        MESS_print(M_PRINT, "\n");
        return 1;
    });
}

extern "C" int MENU_process(const char *title, const MENU_item *menu, int menu_num,
                            const char *prompt, char *string, int flag) {
    return qor::guarded<int>(QOR_MISSING, [&]() -> int {
        MENU_print(title, menu, menu_num, flag);
        std::vector<const MENU_item *> choices = shown_entries(menu, menu_num);
        if (has_entry_zero(menu)) choices.insert(choices.begin(), menu);

        char own[kAnswerSize] = ""; // the answer's buffer when the caller gives none
        char *answer = string ? string : own;
        for (;;) {
            QOR_promptl(prompt, answer);
            if (std::strcmp(answer, "?") != 0) break;
            print_abbreviations(choices);
        }

        int result = QOR_MISSING;
        if (way_out(answer, flag, &result)) return result;
        if (number_choice(answer, choices, lowest_number(flag), &result, string)) return result;
        if (name_choice(answer, choices, &result, string)) return result;
        return QOR_MISSING;
    });
}

extern "C" int MENU_search(const char *item, const MENU_item *menu) {
    if (item == nullptr || menu == nullptr) return QOR_MISSING;
    for (const MENU_item *entry = menu; entry->name; ++entry)
        if (matches(*entry, item)) return entry->index;
    return QOR_MISSING;
}

extern "C" const char *MENU_get_abbr(int index, const MENU_item *menu) {
    if (menu == nullptr) return nullptr;
    for (const MENU_item *entry = menu; entry->name; ++entry)
        if (entry->index == index) return entry->abbr;
    return nullptr;
}

extern "C" int MENU_check(int index, const MENU_item *menu, int menu_num) {
    if (menu == nullptr || menu_num < 0 || menu_num >= kNumVariants) return 0;
    for (const MENU_item *entry = menu; entry->name; ++entry)
        if (entry->index == index) return entry->disp[menu_num] != 0 ? 1 : 0;
    return 0;
}
