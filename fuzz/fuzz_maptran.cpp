// Domains through the transforms: a domain text from the input through the
// domain parser and MAP_domain, then forward and inverse transforms, grid
// conversion, direction adjustment and thinning on points taken from the
// input. A finite point that gives a NaN coordinate counts as a finding, so
// numeric faults show as well as memory faults.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "qor.h"
#include "qorgrd.h"

namespace {

// Floats from the input's bytes after the domain text (a NUL separates
// them); 0 once the bytes run out.
class Numbers {
public:
    Numbers(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    float next() {
        float v = 0.0f;
        if (at_ + sizeof v <= size_) std::memcpy(&v, data_ + at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    bool more() const { return at_ < size_; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

void check(bool finite_in, float a, float b) {
    if (finite_in && (std::isnan(a) || std::isnan(b))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    const uint8_t *nul = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    const size_t text_size = nul ? static_cast<size_t>(nul - data) : size;
    const std::string text(reinterpret_cast<const char *>(data), text_size);
    // The region "var" asks for its centre at the terminal.
    if (fuzz_unsafe(text) || text.find("var") != std::string::npos) return 0;
    Domain d;
    if (DOM_decode(text.c_str(), &d) < 0) return 0;
    MAP_domain(&d);
    MAP_plot_grid_init();
    Numbers numbers(nul ? nul + 1 : data + size, nul ? size - text_size - 1 : 0);
    for (int i = 0; i < 64 && numbers.more(); ++i) {
        const float a = numbers.next(), b = numbers.next();
        const bool finite = std::isfinite(a) && std::isfinite(b);
        float x = 0, y = 0, lat = 0, lon = 0, gx = 0, gy = 0;
        MAP_tran(a, b, &x, &y);
        check(finite && std::fabs(a) <= 90, x, y);
        MAP_untran(a, b, &lat, &lon);
        check(finite, lat, lon);
        MAP_grid_tran(a, b, &x, &y);
        MAP_grid_untran(a, b, &gx, &gy);
        MAP_in_domain(a, b);
        MAP_in_grid_domain(a, b);
        MAP_dir_adj(a, a, b);
        MAP_undir_adj(b, a, b);
        MAP_uvdir_adj(a, b, a, b);
        MAP_dir(a, b, b, a);
        MAP_factor(a, b);
        MAP_offset(a, b, a, b, &x, &y);
        MAP_plot_grid(a, b);
    }
    fuzz_clean_scratch();
    return 0;
}
