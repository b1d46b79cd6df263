// GRIB framing: a fuzzed grid file read with every header kind, each
// message dated, split into sections and read whole. The reading loop must
// end: every step moves forward or reports the end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "qor.h"
#include "qorgrd.h"

namespace {

void read_all(const std::string &path, int kind) {
    const int gfd = GRD_open(path.c_str(), 0, kind);
    if (gfd < 0) return;
    long last = -1;
    for (int n = 0; GRIB_header(gfd) == 1; ++n) {
        // A message found where the one before began would loop for ever.
        if (n > 0 && GRIB_get_offset() <= last) std::abort();
        last = GRIB_get_offset();
        GRD_info info;
        GRD_report report;
        char header[19];
        GRIB_get_info(gfd, &info);
        GRIB_get_WMO_header(gfd, header);
        for (int s = 0; s < 8 && GRIB_read_section(gfd) == 1; ++s) {
            if (GRIB_get_sect() == 1) GRIB_IDS(gfd, &report);
            else GRIB_skip_section(gfd);
        }
        unsigned char *buf = nullptr;
        int size = 0;
        GRIB_get_raw(gfd, &buf, &size);
        std::free(buf);
        const long next = GRIB_next(gfd, 1);
        if (next <= 0) break;
        if (next <= last) std::abort();
    }
    GRD_close(gfd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    MESS_set(0, 0); // no output: the warnings of bad lengths are expected
    const std::string path = fuzz_write_file("f.grb", data, size);
    for (int kind = GRIB_HEAD_UNKNOWN; kind <= GRIB_HEAD_RAW; ++kind) read_all(path, kind);
    // The bit reader over the same bytes, at a width taken from them.
    const int gfd = GRD_open(path.c_str(), 0, 0);
    if (gfd >= 0 && size > 0 && GRIB_set_bits(data[0] % 40, 3) == 0) {
        GRIB_set_max_bad(2);
        while (GRIB_bit_read(gfd) >= 0) {
        }
    }
    GRD_close(gfd);
    return 0;
}
