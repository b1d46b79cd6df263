// Raw-data file headers: a fuzzed file opened, its header and field list
// read, fields looked up and values decoded, then rewound and read again.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "qorraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    std::string path = fuzz_write_file("data.raw", data, size);
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string cstr = text.c_str();
    int type = 0;
    const int fd = RAW_open(path.c_str(), RAW_READ, &type);
    if (fd < 0) return 0;
    RAW_info info;
    RAW_getinfo(fd, &info);
    RAW_report report;
    for (int i = -1; i <= RAW_get_num_field(fd); ++i) {
        RAW_get_field_name(fd, i);
        RAW_dec_line(fd, i, &report, cstr.c_str());
    }
    RAW_get_field_ind(fd, cstr.c_str());
    RAW_rewind(fd);
    RAW_getinfo(fd, &info);
    RAW_close(fd);
    fuzz_clean_scratch();
    return 0;
}
