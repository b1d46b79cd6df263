// The region-file readers: a fuzzed region file loaded as the menu,
// searched and listed.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "qor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    std::string path = fuzz_write_file("qor.reg", data, size);
    char domstr[80];
    DOM_read_menu(path.c_str());
    for (int i = 0; i < 23; i++) DOM_get_region_name(i);
    DOM_search_file(path.c_str(), "us", domstr);
    DOM_search_file(path.c_str(), nullptr, domstr);
    DOM_print_file(path.c_str());
    return 0;
}
