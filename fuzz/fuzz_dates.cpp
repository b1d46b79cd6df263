// Date texts: time zones, labels and sequences read back, then labelled
// again; the text as a decode_hour setting through DATE_set_datim, and as
// the pattern of DATE_format_label and PLT_label_format with forecast codes
// of every kind (the first byte chooses one).
#include <climits>
#include <cstdint>
#include <string>

#include "qor.h"
#include "qor_testing.h"
#include "qorresrc.h"

namespace {

// Hours, half days, days and months, packed codes, no code, and the ends
// of int.
constexpr int kCodes[] = {0,   6,         12,          36,      84,      812,     906,
                          -12, QOR_MISSING, 6012024, 12800900, INT_MIN, INT_MAX};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string cstr = text.c_str();
    const int code = size ? kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])] : 0;
    Date date;
    char label[40], seq[13];
    DATE_decode_label(cstr.c_str(), &date);
    DATE_make_label(&date, label);
    DATE_decode_seq(cstr.c_str(), &date);
    DATE_make_seq(&date, seq);
    DATE_num_sec(&date);
    DATE_decode_month(cstr.c_str());
    DATE_set_TZ(cstr.c_str());
    DATE_make_label(&date, label);
    char pattern_label[DATE_FORMAT_LEN], plot_label[PLT_FORMAT_LEN];
    DATE_format_label(pattern_label, cstr.c_str(), code, cstr.c_str(), &date);
    DATE_format_label(pattern_label, cstr.c_str(), code, nullptr, nullptr);
    PLT_label_date(&date);
    // A code beyond int as well: the label store keeps a long.
    PLT_label_for_time(size && (data[0] & 0x80) ? static_cast<long>(code) * 4096 : code);
    PLT_label_format(cstr.c_str(), plot_label);
    RES_put("decode_hour", cstr.c_str());
    DATE_set_datim(&date);
    Date datim;
    DATE_get_datim(&datim);
    DATE_chk_range(code);
    DATE_set_range(-15, 10);
    DATE_set_TZ("UTC:0");
    RES_testing_clear();
    return 0;
}
