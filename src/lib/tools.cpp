// Byte-order helpers: the suite's binary files are read and written on
// machines of either byte order. A reader learns the file's order, calls
// swap_setup once, and the helpers then reverse values only when the file's
// order differs from the machine's.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "qor.h"

namespace {

struct ByteOrder {
    unsigned swap = 1;  // 1: the helpers reverse bytes; until swap_setup, they do
    int swaptest = 1;   // the probe: its first byte is 1 on a little-endian machine
};

ByteOrder g_order;

// What swap_setup decides for each declared file order.
enum FileOrder { kNever = -1, kBigEndian = 1, kLittleEndian = 2 };

bool machine_is_little_endian() {
    const int probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

void reverse(void *value, std::size_t size) {
    auto *bytes = static_cast<unsigned char *>(value);
    std::reverse(bytes, bytes + size);
}

// Reverses num values of `size` bytes each; -1 without change when the
// helpers are off.
int reverse_each(void *values, std::size_t size, int num) {
    if (!g_order.swap) return -1;
    if (!values) return 0;
    auto *bytes = static_cast<unsigned char *>(values);
    for (int i = 0; i < num; ++i) reverse(bytes + i * size, size);
    return 0;
}

int read_swapped(void *buf, std::size_t size, FILE *fp) {
    if (!buf || !fp) return 0;
    const std::size_t got = std::fread(buf, size, 1, fp);
    if (got == 1) reverse_each(buf, size, 1);
    return static_cast<int>(got);
}

int write_swapped(void *buf, std::size_t size, FILE *fp) {
    if (!buf || !fp) return 0;
    reverse_each(buf, size, 1);
    return static_cast<int>(std::fwrite(buf, size, 1, fp));
}

}  // namespace

extern "C" int swap_setup(int flag) {
    ByteOrder &b = g_order;
    b.swaptest = machine_is_little_endian() ? 1 : 0;
    b.swap = 1;
    if (flag == kNever) b.swap = 0;
    if (flag == kBigEndian && b.swaptest == 0) b.swap = 0;
    if (flag == kLittleEndian && b.swaptest == 1) b.swap = 0;
    return 0;
}

extern "C" int swap_short(void *value) { return reverse_each(value, 2, 1); }
extern "C" int swap_long(void *value) { return reverse_each(value, 4, 1); }
extern "C" int swap_double(void *value) { return reverse_each(value, 8, 1); }
extern "C" int swap_shorts(void *values, int num) { return reverse_each(values, 2, num); }
extern "C" int swap_longs(void *values, int num) { return reverse_each(values, 4, num); }

extern "C" int fread_short_swap(void *buf, FILE *fp) { return read_swapped(buf, 2, fp); }
extern "C" int fread_long_swap(void *buf, FILE *fp) { return read_swapped(buf, 4, fp); }
extern "C" int fread_double_swap(void *buf, FILE *fp) { return read_swapped(buf, 8, fp); }
extern "C" int fwrite_short_swap(void *buf, FILE *fp) { return write_swapped(buf, 2, fp); }
extern "C" int fwrite_long_swap(void *buf, FILE *fp) { return write_swapped(buf, 4, fp); }

extern "C" int fswap(float *a, float *b) {
    if (a && b) std::swap(*a, *b);
    return 0;
}
