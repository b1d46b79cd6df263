// Message settings: MESS_set_str of a fuzzed text, then a message at
// every level through whatever destinations it chose.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "qor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    std::string text(reinterpret_cast<const char *>(data), size);
    if (fuzz_unsafe(text)) return 0;
    MESS_set_str(text.c_str());
    for (M_type t : {M_PRINT, M_ERROR, M_WARN, M_MESS, M_OUT2, M_DEBUG})
        MESS_print(t, "level %08x %s\n", t, "text");
    fuzz_reset_messages();
    fuzz_clean_scratch();
    return 0;
}
