// The definition-file reader: a fuzzed defaults file read entry by entry,
// each entry matched against resource names as start-up does.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "qor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    static bool tagged = false;
    if (!tagged) {
        DEF_tag("metric");
        DEF_tag("x");
        DEF_name(size % 2 ? "+run1" : "");
        tagged = true;
    }
    std::string path = fuzz_write_file("qor.cfg", data, size);
    if (DEF_open(path.c_str()) != 0) return 0;
    char name[50], value[200], last[50];
    static const char *const resources[] = {"file_path", "variable", "message", "in_file", "x"};
    for (int n = 0; n < 10000 && DEF_get(name, value) > 0; n++) {
        for (const char *r : resources) DEF_cmp(r, name);
        if (DEF_valid(name)) DEF_parse_name(name, last);
    }
    DEF_close();
    // A directory holding the file is read the same way.
    DEF_open(fuzz_scratch().c_str());
    DEF_get(name, value);
    DEF_close();
    return 0;
}
