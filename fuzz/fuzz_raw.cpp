// Raw-data file headers: a fuzzed file opened and its header and field list
// read; then every word of the input is looked up as a field and decoded as
// a value of a field (by its own index and by turns of every slot), and the
// file is rewound and read again.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "internal.h"
#include "qorraw.h"

namespace {

// Words beyond this many add nothing the first ones do not reach.
constexpr std::size_t kMaxWords = 200;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    const std::string path = fuzz_write_file("data.raw", data, size);
    const std::string text(reinterpret_cast<const char *>(data), size);
    int type = 0;
    const int fd = RAW_open(path.c_str(), RAW_READ, &type);
    if (fd < 0) return 0;
    RAW_info info;
    RAW_getinfo(fd, &info);
    RAW_get_field_off(fd);
    const int fields = RAW_get_num_field(fd);
    for (int i = -1; i <= fields; ++i) {
        RAW_get_field_name(fd, i);
        RAW_get_field_info(fd, i);
        RAW_get_field_fmt(fd, i);
    }
    RAW_report report;
    std::vector<std::string> words = qor::words(text);
    if (words.size() > kMaxWords) words.resize(kMaxWords);
    int turn = -1;
    for (const std::string &w : words) {
        const int ind = RAW_get_field_ind(fd, w.c_str());
        RAW_dec_line(fd, ind, &report, w.c_str());
        RAW_dec_line(fd, turn, &report, w.c_str());
        turn = turn >= fields ? -1 : turn + 1;
    }
    RAW_dec_line(fd, 0, &report, text.c_str()); // the whole input up to a NUL
    RAW_rewind(fd);
    RAW_getinfo(fd, &info);
    RAW_close(fd);
    fuzz_clean_scratch();
    return 0;
}
