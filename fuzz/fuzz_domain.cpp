// The domain parser: DOM_decode of a fuzzed domain text, then the printed
// form and the comparisons.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "qor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    std::string text(reinterpret_cast<const char *>(data), size);
    if (fuzz_unsafe(text) || fuzz_asks_terminal(text)) return 0;
    Domain a, b;
    DOM_decode(text.c_str(), &a);
    DOM_decode("us", &b);
    DOM_comp(&a, &b);
    DOM_comp_proj(&a, &b);
    DOM_aspect(&a);
    DOM_print(0, &a);
    DOM_proj_str(text.c_str());
    fuzz_clean_scratch();
    return 0;
}
