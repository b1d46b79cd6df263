// The stored location tables: a fuzzed identifier specification list (the
// first line of the input) filters a fuzzed location file (the rest), which
// is stored as kind 3 and searched; the same text read as the station table
// converts identifiers and numbers.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "qorcty.h"
#include "qorresrc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::size_t eol = input.find('\n');
    const std::string specs = input.substr(0, eol);
    const std::string body = eol == std::string::npos ? std::string() : input.substr(eol + 1);
    const std::string path =
        fuzz_write_file("loc.cty", reinterpret_cast<const uint8_t *>(body.data()), body.size());
    fuzz_write_file(CTY_STATION_TABLE, reinterpret_cast<const uint8_t *>(body.data()), body.size());
    RES_put("file_path", fuzz_scratch().c_str());
    RES_put("identifier", specs.c_str());
    CTY_set_id_type(static_cast<int>(size % 3));
    CTY_data_size(8);
    if (CTY_store(path.c_str(), 3, nullptr, 9) > 0) {
        CTY_locate loc;
        CTY_search("KDEN", &loc);
        CTY_search("A2451", &loc);
        CTY_search_loc(40.0f, -105.0f, &loc);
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
    CTY_data rec;
    CTY_data_init(&rec);
    char *list[] = {const_cast<char *>(specs.c_str())};
    CTY_data_cmp(1, list, &rec);
    CTY_id_cmp(specs.c_str(), "KDEN");
    fuzz_clean_scratch();
    return 0;
}
