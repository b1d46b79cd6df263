// Stored location tables: the location database loaded into one keyed
// table, filtered by identifier selectors, priority and map domain,
// and searched by identifier or by position; and the conversion between a
// location identifier and its station number through the station table.
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal.h"
#include "qor.h"
#include "qorcty.h"
#include "qorgrd.h"
#include "qorresrc.h"

namespace {

constexpr float kMissing = QOR_MISSING;
constexpr int kDefaultPriorLimit = 10;   // every priority digit passes
constexpr int kUnsizedBuckets = 997;     // a database whose size gives no estimate
constexpr int kSearchRings = 50;         // tenths of a degree searched around a position
constexpr int kNoStation = 99999;        // the station number of a location without one
constexpr int kMinFields = 7;            // a record must reach its longitude to be placed
constexpr M_type kTraceSkip = qor::kDebugC;

// ---------------------------------------------------------------------------
// Entries of the stored table: the record, then the reference to the
// caller's data block (null when there is none).

struct FullEntry {
    CTY_data data;
    void *block;
};

struct CompactEntry {
    CTY_locate loc;
    void *block;
};

// ---------------------------------------------------------------------------
// Module state

// The station table, as last read from `path` (or found missing there).
struct StationTable {
    std::string path;
    long size = -1;
    long modtime = -1;
    std::unordered_map<std::string, int> number_of;  // upper-case identifier -> number
    std::unordered_map<int, std::string> id_of;
};

struct StoredTables {
    TAB_table table{};
    int kind = 0;  // 1, 2 or 3; 0 while nothing is stored
    int id_type = 0;
    int data_size = 0;
    CTY_enter_fn enter_func = nullptr;
    StationTable stations;
};

StoredTables g_cty;

// ---------------------------------------------------------------------------
// Texts

std::string upper(std::string_view text) {
    std::string out(text);
    for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool all_digits(std::string_view text) {
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !text.empty();
}

// A station number as the searches and the number key write it ("%05d").
std::string five_digits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", number);
    return text;
}

// The number key of a record: "b%05d" for a buoy (region "B_"), else
// "%05d" of its station number.
std::string number_key(const CTY_data &d) {
    return (std::strcmp(d.region, "B_") == 0 ? "b" : "") + five_digits(d.wmo);
}

// The position key: tenths of a degree of latitude and longitude.
std::string position_key(float tenth_lat, float tenth_lon) {
    char text[100];
    std::snprintf(text, sizeof text, "%5.0f%6.0f", static_cast<double>(tenth_lat),
                  static_cast<double>(tenth_lon));
    return text;
}

// ---------------------------------------------------------------------------
// The station table

void warn_skipped(const std::string &path, int line, const char *text) {
    MESS_print(qor::kWarn, "Station table %s, line %d skipped: %s\n", qor::escaped(path).c_str(), line,
               qor::escaped(text).c_str());
}

enum class Line { kBlank, kEntry, kBad };

// One entry: a station number of up to five digits and an identifier of up
// to CTY_ID_LEN - 1 characters, separated by blanks; '#' begins a comment.
Line read_entry(std::string_view line, int &number, std::string &id) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t from = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > from) words.push_back(line.substr(from, i - from));
    }
    if (words.empty()) return Line::kBlank;
    long n = 0;
    if (words.size() != 2 || words[0].size() > 5 || !all_digits(words[0]) ||
        !qor::parse_long(words[0], 0, kNoStation, n) || !qor::fits(words[1], CTY_ID_LEN))
        return Line::kBad;
    number = static_cast<int>(n);
    id = std::string(words[1]);
    return Line::kEntry;
}

void read_stations(FILE *fp, StationTable &t) {
    char line[256];
    for (int lineno = 1; std::fgets(line, sizeof line, fp); ++lineno) {
        const std::size_t len = std::strlen(line);
        int number = 0;
        std::string id;
        Line kind = Line::kBad;
        if (len + 1 == sizeof line && line[len - 1] != '\n') {
            // Longer than any entry: the rest of the line goes with it.
            int c;
            do c = std::getc(fp);
            while (c != EOF && c != '\n');
            line[40] = '\0';
        } else {
            kind = read_entry(line, number, id);
        }
        if (kind == Line::kBad) {
            line[std::strcspn(line, "\r\n")] = '\0';
            warn_skipped(t.path, lineno, line);
        } else if (kind == Line::kEntry) {
            // The first entry of an identifier or a number is the one used.
            t.number_of.emplace(upper(id), number);
            t.id_of.emplace(number, id);
        }
    }
}

// The station table of the file_path directory, read again when its name,
// size or time of change differs from the copy held. A table that cannot
// be opened is warned about once and converts nothing.
const StationTable &stations() {
    StationTable &t = g_cty.stations;
    char path[FILE_NAME_LEN] = "";
    if (!FILE_add_path(RES_get("file_path"), CTY_STATION_TABLE, path)) {
        t = StationTable{};
        return t;
    }
    const long size = FILE_size(path), modtime = FILE_modtime(path);
    if (t.path == path && t.size == size && t.modtime == modtime) return t;
    t = StationTable{};
    t.path = path;
    t.size = size;
    t.modtime = modtime;
    qor::Stream fp = qor::open_stream(path, "r", qor::resource_origin("file_path"), "station table");
    if (!fp) {
        MESS_print(qor::kWarn, "Station table not found: %s\n", qor::escaped(path).c_str());
        return t;
    }
    read_stations(fp.get(), t);
    return t;
}

int id_to_wmo(const char *id) {
    if (!id) return QOR_MISSING;
    const StationTable &t = stations();
    const auto found = t.number_of.find(upper(id));
    return found == t.number_of.end() ? QOR_MISSING : found->second;
}

const std::string *wmo_to_id(int wmo) {
    const StationTable &t = stations();
    const auto found = t.id_of.find(wmo);
    return found == t.id_of.end() ? nullptr : &found->second;
}

// ---------------------------------------------------------------------------
// Identifier selectors
//
// A selector is items separated by ':'; every item must be a condition
// that holds. The conditions, tested in this order: an item that begins
// with `word` (case-blind) gives the rest of the item as its first value,
// followed by `more` further items; a word marked `alone` must be the whole
// item, and its value is the next item.

enum class Subject { kName, kState, kRegion, kId, kRange, kPrior, kLat, kLon, kElev, kWmoText, kWmo };
enum class Relation { kBegins, kEqual, kAtMost, kAtLeast };

struct Condition {
    const char *word;
    bool alone;
    int more;
    Subject subject;
    Relation relation;
};

constexpr Condition kConditions[] = {
    // word    alone  more  subject             relation
    {"Name=", false, 0, Subject::kName, Relation::kBegins},
    {"ST=", false, 0, Subject::kState, Relation::kEqual},
    {"ST", true, 1, Subject::kState, Relation::kEqual},
    {"CN=", false, 0, Subject::kRegion, Relation::kEqual},
    {"CN", true, 1, Subject::kRegion, Relation::kEqual},
    {"ID=", false, 0, Subject::kId, Relation::kEqual},
    {"RA<", false, 2, Subject::kRange, Relation::kAtMost},
    {"P=", false, 0, Subject::kPrior, Relation::kEqual},
    {"P<", false, 0, Subject::kPrior, Relation::kAtMost},
    {"P>", false, 0, Subject::kPrior, Relation::kAtLeast},
    {"Lat=", false, 0, Subject::kLat, Relation::kEqual},
    {"Lat<", false, 0, Subject::kLat, Relation::kAtMost},
    {"Lat>", false, 0, Subject::kLat, Relation::kAtLeast},
    {"Lon=", false, 0, Subject::kLon, Relation::kEqual},
    {"Lon<", false, 0, Subject::kLon, Relation::kAtMost},
    {"Lon>", false, 0, Subject::kLon, Relation::kAtLeast},
    {"Elev=", false, 0, Subject::kElev, Relation::kEqual},
    {"Elev<", false, 0, Subject::kElev, Relation::kAtMost},
    {"Elev>", false, 0, Subject::kElev, Relation::kAtLeast},
    {"WMO=", false, 0, Subject::kWmoText, Relation::kEqual},
    {"WMO<", false, 0, Subject::kWmo, Relation::kAtMost},
    {"WMO>", false, 0, Subject::kWmo, Relation::kAtLeast},
};

const Condition *condition_of(std::string_view item) {
    for (const Condition &c : kConditions)
        if (c.alone ? qor::iequals(item, c.word) : qor::istarts_with(item, c.word)) return &c;
    return nullptr;
}

enum class Outcome { kHolds, kFails, kMalformed };

Outcome holds(bool yes) { return yes ? Outcome::kHolds : Outcome::kFails; }

template <class T> bool related(T field, T value, Relation r) {
    switch (r) {
    case Relation::kAtMost:
        return field <= value;
    case Relation::kAtLeast:
        return field >= value;
    default:
        return field == value;
    }
}

// A whole-number condition; a number that is not one makes the item
// malformed.
Outcome compare_int(int field, std::string_view value, Relation r) {
    long n = 0;
    if (!qor::parse_long(value, INT_MIN, INT_MAX, n)) return Outcome::kMalformed;
    return holds(related(field, static_cast<int>(n), r));
}

// A decimal condition; a missing field satisfies none.
Outcome compare_float(float field, std::string_view value, Relation r) {
    double v = 0;
    if (!qor::parse_double(value, v)) return Outcome::kMalformed;
    return holds(field != kMissing && related(field, static_cast<float>(v), r));
}

// State "CO" (a value of 2 characters) or state and region "CO_US" (5).
Outcome compare_state(const CTY_data &d, std::string_view value) {
    if (value.size() == 2) return holds(qor::iequals(d.state, value));
    if (value.size() != 5) return Outcome::kMalformed;
    char st_rg[16];
    std::snprintf(st_rg, sizeof st_rg, "%2s_%2s", d.state, d.region);
    return holds(qor::iequals(st_rg, value));
}

// Within range km of the point (values: latitude, longitude, range).
Outcome compare_range(const CTY_data &d, const std::string_view *values) {
    double lat = 0, lon = 0, range = 0;
    if (!qor::parse_double(values[0], lat) || !qor::parse_double(values[1], lon) ||
        !qor::parse_double(values[2], range))
        return Outcome::kMalformed;
    if (d.lat == kMissing || d.lon == kMissing) return Outcome::kFails;
    const float km = calc_earth_dist(static_cast<float>(lat), static_cast<float>(lon), d.lat, d.lon);
    return holds(km <= static_cast<float>(range));
}

Outcome check(const Condition &c, const std::string_view *values, const CTY_data &d) {
    const std::string_view v = values[0];
    switch (c.subject) {
    case Subject::kPrior:
        return compare_int(d.prior, v, c.relation);
    case Subject::kLat:
        return compare_float(d.lat, v, c.relation);
    case Subject::kLon:
        return compare_float(d.lon, v, c.relation);
    case Subject::kElev:
        return compare_float(d.el, v, c.relation);
    case Subject::kRange:
        return compare_range(d, values);
    case Subject::kWmo: {
        // A missing station number satisfies no comparison.
        const Outcome o = compare_int(d.wmo, v, c.relation);
        return o == Outcome::kHolds && d.wmo == QOR_MISSING ? Outcome::kFails : o;
    }
    default:
        break;
    }
    // The text conditions need a text.
    if (v.empty()) return Outcome::kMalformed;
    switch (c.subject) {
    case Subject::kName:
        return holds(qor::istarts_with(d.name, v));
    case Subject::kState:
        return compare_state(d, v);
    case Subject::kRegion:
        return holds(qor::iequals(d.region, v));
    case Subject::kId:
        return holds(qor::iequals(d.id, v));
    default:  // Subject::kWmoText
        return holds(d.wmo != QOR_MISSING && qor::iequals(five_digits(d.wmo), v));
    }
}

// The items of one selector, condition by condition.
Outcome check_items(const std::string &sel, const CTY_data &d) {
    const std::vector<std::string> items = qor::split(sel, ':');
    if (items.empty()) return Outcome::kFails;
    for (std::size_t i = 0; i < items.size();) {
        const Condition *c = condition_of(items[i]);
        if (!c) return Outcome::kFails;
        std::string_view values[3];
        std::size_t n = 0;
        if (!c->alone) values[n++] = std::string_view(items[i]).substr(std::strlen(c->word));
        ++i;
        for (int k = 0; k < c->more; ++k, ++i) {
            if (i >= items.size()) return Outcome::kMalformed;
            values[n++] = items[i];
        }
        const Outcome o = check(*c, values, d);
        if (o != Outcome::kHolds) return o;
    }
    return Outcome::kHolds;
}

// The whole selector as a station number, an identifier, or the
// beginning (more than four characters) of a name.
bool names_location(std::string_view sel, const CTY_data &d) {
    if (sel.size() == 5 && d.wmo != QOR_MISSING && sel == five_digits(d.wmo)) return true;
    if (qor::iequals(sel, d.id)) return true;
    return sel.size() > 4 && qor::istarts_with(d.name, sel);
}

bool selector_holds(const char *sel, const CTY_data &d) {
    if (!sel || !*sel) return false;
    const Outcome o = check_items(sel, d);
    if (o == Outcome::kMalformed) return false;
    return o == Outcome::kHolds || names_location(sel, d);
}

int data_cmp(int numid, char *const *ids, const CTY_data &d) {
    if (numid <= 0 || !ids) return 1;
    for (int i = 0; i < numid; ++i)
        if (selector_holds(ids[i], d)) return i;
    return -1;
}

bool is_condition(const char *sel) {
    const std::string_view s(sel);
    return condition_of(s.substr(0, s.find(':'))) != nullptr;
}

bool id_matches(const char *sel, const char *id) {
    return sel && (is_condition(sel) || (id && qor::iequals(sel, id)));
}

// The selectors of the identifier resource, blanks around each
// removed; none for "all" or when the resource is not set.
std::vector<std::string> identifier_selectors() {
    std::vector<std::string> selectors;
    const char *value = RES_get("identifier");
    if (!value) return selectors;
    for (std::string s : qor::split(value, ',')) {
        const std::size_t from = s.find_first_not_of(" \t");
        const std::size_t to = s.find_last_not_of(" \t");
        selectors.push_back(from == std::string::npos ? std::string() : s.substr(from, to - from + 1));
    }
    if (selectors.size() == 1 && qor::iequals(selectors[0], "all")) selectors.clear();
    return selectors;
}

// ---------------------------------------------------------------------------
// The stored table

int entry_size(int kind) { return kind == 1 ? sizeof(FullEntry) : sizeof(CompactEntry); }

std::size_t block_offset(int kind) {
    return kind == 1 ? offsetof(FullEntry, block) : offsetof(CompactEntry, block);
}

void *block_of(const void *record) {
    void *block = nullptr;
    std::memcpy(&block, static_cast<const char *>(record) + block_offset(g_cty.kind), sizeof block);
    return block;
}

void set_block(void *record, void *block) {
    std::memcpy(static_cast<char *>(record) + block_offset(g_cty.kind), &block, sizeof block);
}

// Every stored record in order of entry; the cursor of CTY_next_data stays
// where it was.
template <class Visit> void each_record(Visit &&visit) {
    TAB_entry *const cursor = g_cty.table.data_ptr;
    TAB_first(&g_cty.table);
    while (void *record = TAB_next(&g_cty.table)) visit(record);
    g_cty.table.data_ptr = cursor;
}

void free_blocks() {
    if (g_cty.kind == 0) return;
    each_record([](void *record) {
        delete[] static_cast<char *>(block_of(record));
        set_block(record, nullptr);
    });
}

void clear_stored() {
    free_blocks();
    TAB_clear(&g_cty.table);
    g_cty.kind = 0;
}

bool create_table(int kind, int buckets) {
    if (TAB_create(&g_cty.table, buckets, entry_size(kind), kind == 3 ? 3 : 2) != 0) return false;
    g_cty.kind = kind;
    return true;
}

// A new data block for a record, filled by the caller's function; null
// when no block size is set.
std::unique_ptr<char[]> new_block(const CTY_data &d) {
    if (g_cty.data_size <= 0) return nullptr;
    std::unique_ptr<char[]> block(new char[static_cast<std::size_t>(g_cty.data_size)]());
    if (g_cty.enter_func) g_cty.enter_func(block.get(), &d);
    return block;
}

// Enters an entry under its keys; the table then owns the block. A
// failure to enter is memory running out.
template <class Entry>
void enter(Entry &entry, std::unique_ptr<char[]> block, const char *key1, const char *key2,
           const char *key3 = nullptr) {
    entry.block = block.get();
    const int result = g_cty.kind == 3 ? TAB_enter(&g_cty.table, &entry, key1, key2, key3)
                                       : TAB_enter(&g_cty.table, &entry, key1, key2);
    if (result != 0) throw std::bad_alloc();
    block.release();
}

void enter_full(const CTY_data &d, const std::string &key2) {
    FullEntry e{d, nullptr};
    enter(e, new_block(d), d.id, key2.c_str());
}

// The identifier a compact entry carries, by the identifier type.
std::string compact_id(const CTY_data &d, const std::string &number) {
    const bool dashed = d.id[0] && d.id[1] == '-';
    switch (g_cty.id_type) {
    case 1:
        return d.wmo == kNoStation ? d.id : number;
    case 2:
        if (!dashed) return d.id;
        if (number[0] == 'b') return number;
        if (const std::string *id = wmo_to_id(d.wmo)) return *id;
        return number;  // a station the table does not know keeps its number
    default:
        return dashed ? number : d.id;
    }
}

void enter_compact(const CTY_data &d, const std::string &number, float x, float y) {
    CompactEntry e{};
    qor::copy_text(e.loc.id, sizeof e.loc.id, compact_id(d, number));
    e.loc.wmo = d.wmo;
    e.loc.x = x;
    e.loc.y = y;
    e.loc.el = d.el;
    e.loc.pr = d.prior;
    const std::string position = position_key(10.0f * d.lat, 10.0f * d.lon);
    enter(e, new_block(d), e.loc.id, number.c_str(), position.c_str());
}

struct Filter {
    int prior;
    std::vector<std::string> selectors;
    std::vector<char *> selector_ptrs;
};

void store_record(const CTY_data &d, const Filter &f) {
    if (d.prior > f.prior) return;
    const std::string number = number_key(d);
    if (data_cmp(static_cast<int>(f.selector_ptrs.size()), f.selector_ptrs.data(), d) < 0) return;
    // Transforms without a formula leave the position as it is.
    float x = d.lat, y = d.lon;
    if (!MAP_tran(d.lat, d.lon, &x, &y) || !MAP_in_grid_domain(x, y)) return;
    if (g_cty.kind == 1)
        enter_full(d, number);
    else
        enter_compact(d, number, x, y);
}

int store(const char *city_file, int kind, const Domain *domain, int prior) {
    clear_stored();
    if (kind < 1 || kind > 3) {
        MESS_print(qor::kError, "CTY_store: Unknown kind of stored table: %d\n", kind);
        return 0;
    }
    int num_stats = 0;
    const int fd = CTY_open_file(city_file, &num_stats);
    if (fd == -1) return 0;
    MAP_domain(domain);
    MESS_print(qor::kMess, "Reading the city database file...\n");

    Filter f{prior == QOR_MISSING ? CTY_get_prior() : prior, identifier_selectors(), {}};
    for (std::string &s : f.selectors) f.selector_ptrs.push_back(s.data());
    CTY_rewind(fd);
    if (!create_table(kind, num_stats > 0 ? num_stats : kUnsizedBuckets)) return 0;

    CTY_data d;
    for (;;) {
        // A fresh record each time: a short record must not keep the fields
        // of the one before it.
        CTY_data_init(&d);
        const int fields = CTY_read(fd, &d);
        if (fields <= 0) break;
        if (fields < kMinFields) {
            MESS_print(kTraceSkip, "CTY_store: record %s without a position skipped\n",
                       qor::escaped(d.name).c_str());
            continue;
        }
        store_record(d, f);
    }
    TAB_first(&g_cty.table);
    return fd;
}

int make_entry_simple(const char *id, const char *wmo) {
    if (!id || !wmo) return -1;
    if (g_cty.kind == 0 && !create_table(1, kUnsizedBuckets)) return -1;
    if (g_cty.kind != 1) {
        MESS_print(qor::kError, "CTY_make_entry_simple: the stored table holds compact entries\n");
        return -1;
    }
    CTY_data d;
    CTY_data_init(&d);
    qor::copy_text(d.id, sizeof d.id, id);
    const char *p = wmo;
    if (!qor::scan_int(p, d.wmo)) d.wmo = QOR_MISSING;
    enter_full(d, wmo);
    return 0;
}

// ---------------------------------------------------------------------------
// Searches

bool upper_letter(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool lower_letter(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }

// Key 2 by the station number an identifier converts to, else key 1 with
// the identifier itself.
void *by_converted(const char *id) {
    const int number = id_to_wmo(id);
    if (number != QOR_MISSING)
        if (void *record = TAB_search(&g_cty.table, 2, five_digits(number).c_str())) return record;
    return TAB_search(&g_cty.table, 1, id);
}

// CTY_search: station numbers ("72469", "b46001") on key 2; identifiers
// written as a letter, any character and three digits by their station
// number; anything else on key 1.
void *find_by_id(const char *id) {
    const std::string_view s(id);
    if ((s.size() == 5 && all_digits(s)) || (s.size() == 6 && s[0] == 'b'))
        return TAB_search(&g_cty.table, 2, id);
    if (s.size() == 5 && upper_letter(s[0]) && all_digits(s.substr(2))) return by_converted(id);
    return TAB_search(&g_cty.table, 1, id);
}

// CTY_get_data: numbers on key 2; four characters in lower case by their
// station number; anything else on key 1.
void *find_by_key(const char *key) {
    const std::string_view s(key);
    if (s.size() == 5 && std::isdigit(static_cast<unsigned char>(s[0]))) return TAB_search(&g_cty.table, 2, key);
    if (s.size() == 4 && lower_letter(s[0])) return by_converted(key);
    return TAB_search(&g_cty.table, 1, key);
}

int search(const char *id, void *out) {
    if (!id || !out || g_cty.kind == 0) return 0;
    const void *record = find_by_id(id);
    if (!record) return 0;
    // Sizes known here let the copy be a few moves.
    if (g_cty.kind == 1)
        std::memcpy(out, record, sizeof(CTY_data));
    else
        std::memcpy(out, record, sizeof(CTY_locate));
    return 1;
}

// The rings around a position, nearest first: ring i is the square of
// side 2i tenths of a degree, walked along its four sides.
int search_loc(float lat, float lon, CTY_locate *loc) {
    if (!loc || g_cty.kind != 3) return 0;
    const float tlat = 10.0f * lat, tlon = 10.0f * lon;
    auto found = [&](float a, float b) {
        const void *record = TAB_search(&g_cty.table, 3, position_key(a, b).c_str());
        if (record) std::memcpy(loc, record, sizeof *loc);
        return record != nullptr;
    };
    for (int i = 0; i < kSearchRings; ++i) {
        for (int j = i == 0 ? 0 : 1 - i; j <= i; ++j) {
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            if (found(tlat + fi, tlon + fj) || found(tlat + fj, tlon + fi) || found(tlat - fi, tlon + fj) ||
                found(tlat + fj, tlon - fi))
                return 1;
        }
        // The four sides above leave out the south-west corner.
        if (i > 0 && found(tlat - static_cast<float>(i), tlon - static_cast<float>(i))) return 1;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Settings

extern "C" int CTY_get_prior(void) {
    return qor::guarded(kDefaultPriorLimit, [] {
        int prior = kDefaultPriorLimit;
        return RES_getval("stat_prior", &prior, CV_int) ? prior : kDefaultPriorLimit;
    });
}

extern "C" int CTY_set_id_type(int type) {
    if (type < 0 || type > 2) return -1;
    g_cty.id_type = type;
    return 0;
}

extern "C" int CTY_data_size(int size) {
    if (size < 0) return -1;
    g_cty.data_size = size;
    return 0;
}

extern "C" int CTY_enter_func(CTY_enter_fn func) {
    g_cty.enter_func = func;
    return 0;
}

// ---------------------------------------------------------------------------
// Storing and filtering

extern "C" int CTY_store(const char *city_file, int store_kind, const Domain *domain, int prior) {
    return qor::guarded(0, [&] { return store(city_file, store_kind, domain, prior); });
}

extern "C" int CTY_data_cmp(int numid, char *const *ids, const CTY_data *data) {
    if (!data) return -1;
    return qor::guarded(-1, [&] { return data_cmp(numid, ids, *data); });
}

extern "C" int CTY_id_cmp(const char *ident, const char *id) {
    return qor::guarded(0, [&] { return id_matches(ident, id) ? 1 : 0; });
}

extern "C" int CTY_ids_cmp(int numid, char *const *ids, const char *id) {
    if (numid <= 0 || !ids) return 1;
    return qor::guarded(0, [&] {
        for (int i = 0; i < numid; ++i)
            if (id_matches(ids[i], id)) return 1;
        return 0;
    });
}

extern "C" int CTY_make_entry_simple(const char *id, const char *wmo) {
    return qor::guarded(-1, [&] { return make_entry_simple(id, wmo); });
}

// ---------------------------------------------------------------------------
// Searching

extern "C" int CTY_search(const char *id, void *data) {
    return qor::guarded(0, [&] { return search(id, data); });
}

extern "C" int CTY_search_loc(float lat, float lon, CTY_locate *loc) {
    return qor::guarded(0, [&] { return search_loc(lat, lon, loc); });
}

extern "C" void *CTY_get_data(const char *key) {
    return qor::guarded<void *>(nullptr, [&]() -> void * {
        if (!key || g_cty.kind == 0) return nullptr;
        const void *record = find_by_key(key);
        return record ? block_of(record) : nullptr;
    });
}

extern "C" void *CTY_next_data(int next) {
    if (g_cty.kind == 0) return nullptr;
    if (!next) TAB_first(&g_cty.table);
    while (const void *record = TAB_next(&g_cty.table))
        if (void *block = block_of(record)) return block;
    return nullptr;
}

extern "C" int CTY_clear_data(int flag) {
    if (g_cty.kind == 0) return 0;
    if (!flag) {
        free_blocks();
        return 0;
    }
    each_record([](void *record) {
        if (char *block = static_cast<char *>(block_of(record))) block[0] = '\0';
    });
    return 0;
}

extern "C" int CTY_clear(void) {
    clear_stored();
    return 0;
}

extern "C" TAB_table *CTY_get_table(void) { return &g_cty.table; }

// ---------------------------------------------------------------------------
// Identifiers and station numbers

extern "C" int CTY_id_to_wmo(const char *id) {
    return qor::guarded(static_cast<int>(QOR_MISSING), [&] { return id_to_wmo(id); });
}

extern "C" int CTY_wmo_to_id(int wmo, char *id) {
    if (!id) return -1;
    id[0] = '\0';
    return qor::guarded(0, [&] {
        const std::string *found = wmo_to_id(wmo);
        if (!found) return 0;
        qor::copy_text(id, CTY_ID_LEN, *found);
        return 1;
    });
}
