// Unit conversion: a fuzzed unit file read to its end and searched for a
// fuzzed pair of unit texts, which also go through the label operations.
// The input is the input unit, a newline, the output unit, a newline, and
// the unit file, whose first words are tried as pairs too.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "internal.h"
#include "qor.h"

namespace {

// Entries beyond this many add nothing the first ones do not reach.
constexpr std::size_t kMaxPairs = 8;

// The next line of the input, or the rest of it.
std::string take_line(const uint8_t *&data, size_t &size) {
    const void *end = std::memchr(data, '\n', size);
    const size_t n = end ? static_cast<size_t>(static_cast<const uint8_t *>(end) - data) : size;
    std::string line(reinterpret_cast<const char *>(data), n);
    const size_t used = end ? n + 1 : n;
    data += used;
    size -= used;
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    const std::string in = take_line(data, size);
    const std::string out = take_line(data, size);
    // The library looks for the unit file in the current directory: the
    // scratch directory.
    fuzz_write_file("units.lup", data, size);

    // A pair no file names: the whole file is read, and the remembered pair
    // of the last input is replaced.
    UNIT_cvt(1, "fuzz_in", "fuzz_out");
    UNIT_cvt(300, in.c_str(), out.c_str());
    UNIT_cvt(-40, in.c_str(), out.c_str());  // the remembered pair
    float field[37];
    for (int i = 0; i < 37; ++i) field[i] = i % 7 == 0 ? QOR_MISSING : 1.5f * i;
    UNIT_cvt_array(field, 37, in.c_str(), out.c_str());

    char label[UNIT_LABEL_LEN];
    UNIT_scale(in.c_str(), 1000, out.c_str(), label);
    char var[UNIT_PART_LEN], units[UNIT_PART_LEN];
    UNIT_parse(in.c_str(), var, units);
    std::vector<char> changed(in.size() + out.size() + 4);
    std::memcpy(changed.data(), in.c_str(), in.size() + 1);
    UNIT_change(changed.data(), out.c_str());

    // The file's entries (three words each) as pairs: entries the search
    // finds, whatever the two texts of the input are.
    const std::vector<std::string> words =
        qor::words(std::string(reinterpret_cast<const char *>(data), size));
    for (std::size_t i = 0; i + 1 < words.size() && i < 3 * kMaxPairs; i += 3) {
        UNIT_cvt(2.5f, words[i].c_str(), words[i + 1].c_str());
        UNIT_cvt(-1e30f, words[i].c_str(), words[i + 1].c_str()); // the remembered pair
    }
    fuzz_clean_scratch();
    return 0;
}
