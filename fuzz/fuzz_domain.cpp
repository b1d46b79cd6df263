// The domain parser: DOM_decode of a fuzzed domain text, then the printed
// form and the comparisons.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "qor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    std::string text(reinterpret_cast<const char *>(data), size);
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The region "var" asks for its centre at the terminal.
    if (fuzz_unsafe(text) || lower.find("var") != std::string::npos) return 0;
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
