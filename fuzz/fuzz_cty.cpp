// The location-file reader: every record of a fuzzed location file, and a
// lookup in it.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "qorcty.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    std::string path = fuzz_write_file("sao.cty", data, size);
    CTY_data rec;
    int fd = CTY_open(path.c_str(), 0, 0);
    if (fd >= 0) {
        CTY_data_init(&rec);
        for (int n = 0; n < 100000 && CTY_read(fd, &rec) > 0; n++) {
        }
        CTY_info info;
        CTY_getinfo(fd, &info);
        CTY_close(fd);
    }
    float lat, lon;
    CTY_get(path.c_str(), "KDEN", &rec);
    CTY_get_loc(path.c_str(), "72565", &lat, &lon);
    int num = 0;
    fd = CTY_open_file(path.c_str(), &num);
    if (fd >= 0) CTY_close(fd);
    return 0;
}
