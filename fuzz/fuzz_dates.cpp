// Date texts: time zones, labels and sequences read back, then labelled
// again.
#include <cstdint>
#include <string>

#include "qor.h"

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
    DATE_set_TZ("UTC:0");
    return 0;
}
