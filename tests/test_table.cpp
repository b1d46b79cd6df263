// The keyed table: its hash, chains with equal keys, several keys sharing
// one record, the walk in order of entry, and clearing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qorcty.h"

namespace {

struct Rec {
    int n;
    char tag[12];
};

Rec rec(int n, const char *tag) {
    Rec r{n, {}};
    std::strncpy(r.tag, tag, sizeof r.tag - 1);
    return r;
}

int n_of(const void *record) { return static_cast<const Rec *>(record)->n; }

// The hash is part of the contract: bucket numbers must come out exactly.
// Catches bytes of 128 and above taken as unsigned (they must wrap as
// negative values) and a remainder missing where it changes the result.
TEST(Table, HashGivesTheDocumentedBuckets) {
    struct Case {
        const char *key;
        int tab_size;
        int bucket;
    };
    const Case cases[] = {
        {"abc", 100000, 29824},    // ((97 x 257 + 98) mod 35177 x 257 + 99) mod 35177
        {"abc", 1000, 824},
        {"abc", 1, 0},
        {"", 7, 0},
        {"\xe9", 100000, 11717},   // (2^64 - 23) mod 35177
        {"a\xff", 100000, 24928},  // 97 x 257 - 1, wrapped
        {"\xff\xfe", 100000, 26876},
        {"Z\xe9t", 100000, 28879},
        // Long keys, plain and mixed: a remainder left out or taken too
        // late shows here.
        {"DALLAS_FT_WORTH_1234567890", 100000, 9785},
        {"~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~", 100000, 18253},
        {"abcdef\xe9ghijklm\xff\xffnopqrstu", 100000, 18865},
        {"\x7f\x7f\x7f\x7f\x7f\x80", 100000, 3148},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + std::to_string(c.tab_size));
        TAB_table t;
        ASSERT_EQ(TAB_create(&t, c.tab_size, sizeof(Rec), 1), 0);
        EXPECT_EQ(TAB_key(&t, c.key), c.bucket);
        TAB_clear(&t);
    }
}

// With one bucket every key shares a chain; equal keys follow each other
// in order of entry. Catches a search that takes the last entered, a
// chain that loses nodes, and a bound on TAB_searches that writes past max.
TEST(Table, EqualKeysKeepTheirOrder) {
    for (int buckets : {1, 3, 101}) {
        SCOPED_TRACE(buckets);
        TAB_table t;
        ASSERT_EQ(TAB_create(&t, buckets, sizeof(Rec), 1), 0);
        const char *keys[] = {"DEN", "DDC", "DEN", "BOU", "DEN"};
        for (int i = 0; i < 5; ++i) {
            Rec r = rec(i, keys[i]);
            ASSERT_EQ(TAB_enter(&t, &r, keys[i]), 0);
        }
        EXPECT_EQ(t.num_entry, 5);
        ASSERT_NE(TAB_search(&t, 1, "DEN"), nullptr);
        EXPECT_EQ(n_of(TAB_search(&t, 1, "DEN")), 0);
        EXPECT_EQ(n_of(TAB_search(&t, 1, "BOU")), 3);
        EXPECT_EQ(TAB_search(&t, 1, "den"), nullptr);  // exact keys
        EXPECT_EQ(TAB_search(&t, 1, "DE"), nullptr);

        void *found[4] = {};
        ASSERT_EQ(TAB_searches(&t, 1, "DEN", found, 4), 3);
        EXPECT_EQ(n_of(found[0]), 0);
        EXPECT_EQ(n_of(found[1]), 2);
        EXPECT_EQ(n_of(found[2]), 4);
        EXPECT_EQ(found[3], nullptr);
        void *two[2] = {};
        EXPECT_EQ(TAB_searches(&t, 1, "DEN", two, 2), 2);
        EXPECT_EQ(n_of(two[1]), 2);
        EXPECT_EQ(TAB_searches(&t, 1, "XYZ", found, 4), 0);
        EXPECT_EQ(TAB_searches(&t, 1, "DEN", found, 0), 0);
        TAB_clear(&t);
    }
}

// All keys of a record reach one copy of it, taken when it was entered.
// Catches a record copied per key, a record kept by reference, and keys
// kept by reference.
TEST(Table, KeysShareOneCopiedRecord) {
    TAB_table t;
    ASSERT_EQ(TAB_create(&t, 17, sizeof(Rec), 3), 0);
    Rec r = rec(1, "DENVER");
    char id[] = "KDEN", wmo[] = "72565";
    ASSERT_EQ(TAB_enter(&t, &r, id, wmo, "DENVER"), 0);
    r.n = 99;
    std::strcpy(id, "XXXX");
    void *by_id = TAB_search(&t, 1, "KDEN");
    ASSERT_NE(by_id, nullptr);
    EXPECT_EQ(n_of(by_id), 1);
    EXPECT_EQ(TAB_search(&t, 2, "72565"), by_id);
    EXPECT_EQ(TAB_search(&t, 3, "DENVER"), by_id);
    EXPECT_EQ(TAB_search(&t, 1, "72565"), nullptr);  // each key its own table
    static_cast<Rec *>(by_id)->n = 7;                // changed in place
    EXPECT_EQ(n_of(TAB_search(&t, 2, "72565")), 7);
    TAB_clear(&t);
}

// The walk gives the records in order of entry and then null until it is
// started again.
TEST(Table, WalkInOrderOfEntry) {
    TAB_table t;
    ASSERT_EQ(TAB_create(&t, 2, sizeof(Rec), 2), 0);
    TAB_first(&t);
    EXPECT_EQ(TAB_next(&t), nullptr);  // empty
    for (int i = 0; i < 6; ++i) {
        Rec r = rec(i, "x");
        const std::string k = "k" + std::to_string(i % 3);
        ASSERT_EQ(TAB_enter(&t, &r, k.c_str(), std::to_string(i).c_str()), 0);
    }
    for (int pass = 0; pass < 2; ++pass) {
        TAB_first(&t);
        std::vector<int> seen;
        while (void *p = TAB_next(&t)) seen.push_back(n_of(p));
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(TAB_next(&t), nullptr);
        EXPECT_EQ(TAB_next(&t), nullptr);
    }
    TAB_clear(&t);
}

// Tables that cannot be made refuse entries and find nothing; a cleared
// table is empty and a second clear is harmless (no freed memory is used:
// the sanitizer build checks it).
TEST(Table, UnusableAndClearedTables) {
    struct Case {
        int tsize, dsize, nkey;
    };
    const Case bad[] = {{0, 4, 1}, {-5, 4, 1}, {10, 4, 0}, {10, 4, 5}, {10, -1, 1}};
    for (const Case &c : bad) {
        SCOPED_TRACE(std::to_string(c.tsize) + "," + std::to_string(c.nkey));
        TAB_table t;
        EXPECT_EQ(TAB_create(&t, c.tsize, c.dsize, c.nkey), -1);
        Rec r = rec(1, "a");
        EXPECT_EQ(TAB_enter(&t, &r, "a", "b", "c", "d", "e"), -1);
        EXPECT_EQ(TAB_search(&t, 1, "a"), nullptr);
        EXPECT_EQ(TAB_key(&t, "a"), -1);
        TAB_first(&t);
        EXPECT_EQ(TAB_next(&t), nullptr);
        EXPECT_EQ(TAB_clear(&t), 0);
    }

    TAB_table t;
    ASSERT_EQ(TAB_create(&t, 5, sizeof(Rec), 2), 0);
    Rec r = rec(1, "a");
    EXPECT_EQ(TAB_search(&t, 3, "a"), nullptr);  // keynum beyond numkey
    EXPECT_EQ(TAB_search(&t, 0, "a"), nullptr);
    EXPECT_EQ(TAB_enter(&t, &r, "a", nullptr), -1);  // a null key enters nothing
    EXPECT_EQ(t.num_entry, 0);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(TAB_enter(&t, &r, "a", std::to_string(i).c_str()), 0);
    EXPECT_EQ(TAB_clear(&t), 0);
    EXPECT_EQ(TAB_search(&t, 1, "a"), nullptr);
    TAB_first(&t);
    EXPECT_EQ(TAB_next(&t), nullptr);
    EXPECT_EQ(TAB_enter(&t, &r, "a", "b"), -1);
    EXPECT_EQ(TAB_clear(&t), 0);
    EXPECT_EQ(TAB_search(nullptr, 1, "a"), nullptr);
}

}  // namespace
