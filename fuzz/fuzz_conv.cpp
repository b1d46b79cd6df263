// Resource value conversion: RES_conv_data of a fuzzed text for every
// conversion kind (the first byte chooses the kind), with an output of the
// kind's type.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "qor.h"
#include "qorresrc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    if (size == 0) return 0;
    auto cvt = static_cast<DEF_convert>(data[0] % 24);
    std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    if (fuzz_unsafe(text) || fuzz_asks_terminal(text)) return 0;
    const char *in = (data[0] & 0x80) ? nullptr : text.c_str();

    union {
        int i;
        short s;
        long l;
        float f;
        char *p;
        long long color;
    } out{};
    Domain domain;
    std::vector<char> copy(text.size() + 1);
    void *target = &out;
    if (cvt == CV_region || cvt == CV_domain) target = &domain;
    if (cvt == CV_strcpy) target = copy.data();
    if (data[0] & 0x40) target = nullptr;

    RES_conv_data(in, target, cvt);
    if (cvt == CV_path && target == &out) std::free(out.p);
    fuzz_reset_messages();
    fuzz_clean_scratch();
    return 0;
}
