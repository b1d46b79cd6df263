// The stored location tables: a fuzzed identifier selector list (the
// first line of the input, split at commas as the identifier resource is)
// is compared with a few fixed records and identifiers, then filters a
// fuzzed location file (the rest of the input), which is stored as kind 3
// and searched; the same text read as the station table converts
// identifiers and numbers.
//
// The resource store is emptied after every input: values handed out stay
// in the store until it is cleared, and a store that grows with every input
// would make libFuzzer's leak check rescan an ever larger heap.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "internal.h"
#include "qor_testing.h"
#include "qorcty.h"
#include "qorresrc.h"

namespace {

// Selectors beyond this many add nothing the first ones do not reach.
constexpr std::size_t kMaxSelectors = 64;

CTY_data record(const char *name, const char *state, const char *region, const char *id,
                int prior, float lat, float lon, float el, int wmo) {
    CTY_data d;
    CTY_data_init(&d);
    qor::copy_text(d.name, sizeof d.name, name);
    qor::copy_text(d.state, sizeof d.state, state);
    qor::copy_text(d.region, sizeof d.region, region);
    qor::copy_text(d.id, sizeof d.id, id);
    d.prior = prior;
    d.lat = lat;
    d.lon = lon;
    d.el = el;
    d.wmo = wmo;
    return d;
}

// One record for each kind of field a condition reads: a station with a
// number, one abroad with a leading zero, a buoy without elevation, and an
// empty record.
const std::vector<CTY_data> &fixed_records() {
    static const std::vector<CTY_data> records = [] {
        std::vector<CTY_data> r;
        r.push_back(record("DENVER", "CO", "US", "KDEN", 1, 39.85f, -104.66f, 1656, 72565));
        r.push_back(record("LONDON", "--", "GB", "EGLL", 0, 51.48f, -0.45f, 25, 3772));
        r.push_back(record("BUOY_46001", "--", "B_", "B-01", 9, 40, -130, QOR_MISSING, 46001));
        CTY_data empty;
        CTY_data_init(&empty);
        r.push_back(empty);
        return r;
    }();
    return records;
}

void compare_selectors(const std::string &line) {
    std::vector<std::string> selectors = qor::split(line, ',');
    if (selectors.size() > kMaxSelectors) selectors.resize(kMaxSelectors);
    std::vector<char *> list;
    for (std::string &s : selectors) list.push_back(s.data());
    const int n = static_cast<int>(list.size());
    char *const *ids = list.empty() ? nullptr : list.data();
    for (const CTY_data &d : fixed_records()) {
        CTY_data_cmp(n, ids, &d);
        CTY_ids_cmp(n, ids, d.id);
        for (const std::string &s : selectors) CTY_id_cmp(s.c_str(), d.id);
    }
    CTY_data_cmp(0, nullptr, &fixed_records()[0]);
}

// A directory of its own for each input, by turns: the station table is
// read again when its path, size or time of change differs, and the time
// counts whole seconds, so a table of the same size written within the
// same second under the same path would be taken for the last input's.
// Gives the directory's name within the scratch directory.
std::string input_directory() {
    static unsigned turn = 0;
    const std::string dir = ++turn % 2 ? "a" : "b";
    mkdir((fuzz_scratch() + "/" + dir).c_str(), 0700);
    return dir;
}

// The position search near the first stored location (without a domain
// the stored position is the latitude and longitude), which finds it
// within a few rings; and, for one input in sixteen, at a fixed place,
// where most files have nothing: a miss walks all 49 rings, the same ten
// thousand keys every time, and done for every input it took two thirds
// of the target's time.
void search_positions(size_t size) {
    CTY_locate loc;
    TAB_table *tab = CTY_get_table();
    TAB_first(tab);
    if (const auto *first = static_cast<const CTY_locate *>(TAB_next(tab)))
        CTY_search_loc(first->x + 0.25f, first->y - 0.3f, &loc);
    if (size % 16 == 0) CTY_search_loc(40.0f, -105.0f, &loc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::size_t eol = input.find('\n');
    const std::string selectors = input.substr(0, eol);
    const std::string body = eol == std::string::npos ? std::string() : input.substr(eol + 1);
    compare_selectors(selectors);

    const std::string dir = input_directory();
    const auto *bytes = reinterpret_cast<const uint8_t *>(body.data());
    const std::string path = fuzz_write_file((dir + "/loc.cty").c_str(), bytes, body.size());
    fuzz_write_file((dir + "/" + CTY_STATION_TABLE).c_str(), bytes, body.size());
    RES_put("file_path", (fuzz_scratch() + "/" + dir).c_str());
    RES_put("identifier", selectors.c_str());
    CTY_set_id_type(static_cast<int>(size % 3));
    CTY_data_size(8);
    if (CTY_store(path.c_str(), 3, nullptr, 9) > 0) {
        CTY_locate loc;
        CTY_search("KDEN", &loc);
        CTY_search("A2451", &loc);
        search_positions(size);
        CTY_get_data("kden");
        for (void *b = CTY_next_data(0); b; b = CTY_next_data(1)) {
        }
        CTY_clear_data(1);
        CTY_clear_data(0);
        CTY_close(0);
    }
    CTY_clear();
    char id[CTY_ID_LEN];
    CTY_id_to_wmo("KDEN");
    CTY_wmo_to_id(72565, id);
    RES_testing_clear();
    fuzz_clean_scratch();
    return 0;
}
