// Date texts: time zones, labels and sequences read back, then labelled
// again; the text as a label pattern and as a decode_hour setting.
#include <cstdint>
#include <string>

#include "qor.h"
#include "qorresrc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string cstr = text.c_str();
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
    DATE_format_label(pattern_label, cstr.c_str(), 12, cstr.c_str(), &date);
    PLT_label_date(&date);
    PLT_label_format(cstr.c_str(), plot_label);
    RES_put("decode_hour", cstr.c_str());
    DATE_set_datim(&date);
    DATE_set_range(-15, 10);
    DATE_set_TZ("UTC:0");
    return 0;
}
