// Byte-order helpers: values written in either byte order read back right
// on this machine, whatever its own order, and the in-place reversals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qor.h"
#include "support.h"

namespace {

enum { kFileBigEndian = 1, kFileLittleEndian = 2, kNever = -1, kAlways = 0 };

bool machine_little_endian() {
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// The bytes of a value in a given order, as a file holds them.
std::vector<unsigned char> encoded(uint64_t value, int size, bool big_endian) {
    std::vector<unsigned char> bytes(size);
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (big_endian ? size - 1 - i : i);
        bytes[i] = static_cast<unsigned char>(value >> shift);
    }
    return bytes;
}

FILE *file_of(const std::vector<unsigned char> &bytes) {
    FILE *fp = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::rewind(fp);
    return fp;
}

class ByteOrder : public ::testing::Test {
protected:
    void TearDown() override { swap_setup(kAlways); }
};

// Whatever this machine is, a file declared in its own order reads back the
// numbers written into it: both branches of swap_setup are taken here, one
// by each declared order.
TEST_F(ByteOrder, FilesOfEitherOrderReadBack) {
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian file" : "little-endian file");
        swap_setup(big ? kFileBigEndian : kFileLittleEndian);

        FILE *fp = file_of(encoded(0x0102, 2, big));
        uint16_t s = 0;
        EXPECT_EQ(fread_short_swap(&s, fp), 1);
        EXPECT_EQ(s, 0x0102);
        std::fclose(fp);

        fp = file_of(encoded(0x01020304, 4, big));
        uint32_t l = 0;
        EXPECT_EQ(fread_long_swap(&l, fp), 1);
        EXPECT_EQ(l, 0x01020304u);
        std::fclose(fp);

        double d = 1234.5;
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        fp = file_of(encoded(bits, 8, big));
        double back = 0;
        EXPECT_EQ(fread_double_swap(&back, fp), 1);
        EXPECT_EQ(back, 1234.5);
        std::fclose(fp);

        // The helpers reverse exactly when the file's order is not the
        // machine's.
        const bool reverses = big == machine_little_endian();
        uint32_t v = 0x01020304;
        EXPECT_EQ(swap_long(&v), reverses ? 0 : -1);
        EXPECT_EQ(v, reverses ? 0x04030201u : 0x01020304u);
    }
}

TEST_F(ByteOrder, InPlaceReversal) {
    swap_setup(kAlways);  // any other flag: always reverse
    unsigned char four[] = {0, 0, 1, 2};
    EXPECT_EQ(swap_long(four), 0);
    EXPECT_EQ(std::vector<unsigned char>(four, four + 4), (std::vector<unsigned char>{2, 1, 0, 0}));

    unsigned char eight[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(swap_double(eight), 0);
    EXPECT_EQ(std::vector<unsigned char>(eight, eight + 8), (std::vector<unsigned char>{8, 7, 6, 5, 4, 3, 2, 1}));

    unsigned char shorts[] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(swap_shorts(shorts, 3), 0);
    EXPECT_EQ(std::vector<unsigned char>(shorts, shorts + 6), (std::vector<unsigned char>{2, 1, 4, 3, 6, 5}));

    unsigned char longs[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(swap_longs(longs, 2), 0);  // the ninth byte is not one of them
    EXPECT_EQ(std::vector<unsigned char>(longs, longs + 9),
              (std::vector<unsigned char>{4, 3, 2, 1, 8, 7, 6, 5, 9}));

    swap_setup(kNever);
    unsigned char two[] = {1, 2};
    EXPECT_EQ(swap_short(two), -1);
    EXPECT_EQ(swap_shorts(two, 1), -1);
    EXPECT_EQ(swap_longs(longs, 2), -1);
    EXPECT_EQ(two[0], 1);

    float a = 1.5f, b = -2.0f;
    EXPECT_EQ(fswap(&a, &b), 0);
    EXPECT_EQ(a, -2.0f);
    EXPECT_EQ(b, 1.5f);
}

TEST_F(ByteOrder, WritingLeavesTheBufferReversed) {
    swap_setup(kAlways);
    TempDir dir;
    const std::string path = dir / "out.bin";
    FILE *fp = std::fopen(path.c_str(), "wb");
    unsigned char value[] = {1, 2, 3, 4};
    EXPECT_EQ(fwrite_long_swap(value, fp), 1);
    EXPECT_EQ(fwrite_long_swap(value, fp), 1);  // the buffer was left reversed
    unsigned char pair[] = {1, 2};
    EXPECT_EQ(fwrite_short_swap(pair, fp), 1);
    std::fclose(fp);
    EXPECT_EQ(read_file(path), std::string("\x04\x03\x02\x01\x01\x02\x03\x04\x02\x01", 10));
    EXPECT_EQ(std::vector<unsigned char>(value, value + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
}

TEST_F(ByteOrder, ShortReadsChangeNothing) {
    swap_setup(kAlways);
    FILE *fp = file_of({1, 2, 3});  // less than a double
    unsigned char buf[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(fread_double_swap(buf, fp), 0);
    EXPECT_EQ(buf[0], 1);  // what was read stays in the order it was read
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(fread_long_swap(buf, fp), 0);
    std::fclose(fp);
    EXPECT_EQ(fread_short_swap(buf, nullptr), 0);
}

}  // namespace
