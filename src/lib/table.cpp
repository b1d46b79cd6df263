// The keyed table: fixed-size records found by up to four text keys at once.
// Each key has its own array of hash buckets whose head slots live in the
// array and whose further nodes hang from them by `link`; all keys of a
// record share one copy of it, and the nodes of the first key also chain the
// records in the order they were entered.
//
// The hash is part of the table's contract (callers size tables for it and
// may store bucket numbers), so it is computed exactly as documented in
// qorcty.h, byte by byte with the bytes taken as signed.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>

#include "internal.h"
#include "qorcty.h"

namespace {

constexpr std::uint64_t kHashMultiplier = 257;
constexpr std::uint64_t kHashModulus = 35177;

// Plain bytes (below 128) are summed up without a remainder for a few steps
// at a time: the remainder is taken at the end, or before a sum could
// overflow, and gives the same value as a remainder at every step. A byte
// of 128 and above is negative as a signed char; widened to 64 bits it adds
// a value near 2^64 and the sum wraps around, which only a remainder taken
// at every step reproduces, so such a byte gets the step as documented.
constexpr int kStepsWithoutRemainder = 5;  // 35177 x 257^5 + ... stays below 2^63

std::uint64_t hash_value(const char *key) {
    std::uint64_t value = 0;
    int pending = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(key); *p; ++p) {
        if (*p < 128) {
            value = value * kHashMultiplier + *p;
            if (++pending == kStepsWithoutRemainder) {
                value %= kHashModulus;
                pending = 0;
            }
            continue;
        }
        const auto byte = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(*p)));
        value = ((value % kHashModulus) * kHashMultiplier + byte) % kHashModulus;
        pending = 0;
    }
    return value % kHashModulus;
}

int bucket_of(const TAB_table &tab, const char *key) {
    // The value is below 35177: a 32-bit remainder gives the same bucket.
    return static_cast<int>(static_cast<std::uint32_t>(hash_value(key)) % static_cast<std::uint32_t>(tab.tab_size));
}

// Exact key comparison, byte by byte: keys are short (identifiers and
// numbers), and most keys of a chain differ at the first byte.
bool same_key(const char *a, const char *b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

bool usable(const TAB_table *tab) { return tab && tab->tab_size > 0 && tab->numkey > 0; }

bool searchable(const TAB_table *tab, int keynum, const char *key) {
    return usable(tab) && key && keynum >= 1 && keynum <= tab->numkey && tab->table[keynum - 1];
}

// The nodes of one key's bucket array, in chain order, that hold a key.
template <class Visit> void each_in_chain(TAB_entry *head, Visit &&visit) {
    for (TAB_entry *node = head; node && node->key; node = node->link)
        if (!visit(*node)) return;
}

// Frees one bucket array with every chained node. A record and the copies
// of its keys are one block (a search then reads the key it compares and
// the record it returns from one place), freed through the first key's
// node only.
void free_buckets(TAB_entry *slots, int size, bool owns_records) {
    if (!slots) return;
    for (int b = 0; b < size; ++b) {
        TAB_entry &head = slots[b];
        if (owns_records) delete[] head.data;
        for (TAB_entry *node = head.link; node;) {
            TAB_entry *after = node->link;
            if (owns_records) delete[] node->data;
            delete node;
            node = after;
        }
    }
    delete[] slots;
}

// Where one key of a new record goes: an empty head slot, or a new node
// (owned here until it is linked) to hang after the last node of the chain.
struct Place {
    TAB_entry *slot = nullptr;
    std::unique_ptr<TAB_entry> node;
    TAB_entry *after = nullptr;
};

Place place_in(TAB_entry *slots, int bucket) {
    Place place;
    TAB_entry *last = nullptr;
    for (TAB_entry *node = &slots[bucket]; node && node->key; node = node->link) last = node;
    if (!last) {
        place.slot = &slots[bucket];
    } else {
        place.node.reset(new TAB_entry{nullptr, nullptr, nullptr, nullptr});
        place.slot = place.node.get();
        place.after = last;
    }
    return place;
}

// Enters a record under its keys. Everything is allocated before anything
// is linked, so that memory running out (an exception here) leaves the
// table exactly as it was: no half-entered record, no node without its key
// in the middle of a chain.
void enter(TAB_table &tab, const void *data, const char *const *keys) {
    const std::size_t record_size = tab.data_size > 0 ? static_cast<std::size_t>(tab.data_size) : 0;
    std::size_t key_size[TAB_MAX_KEYS] = {};
    std::size_t block_size = record_size;
    for (int k = 0; k < tab.numkey; ++k) block_size += key_size[k] = std::strlen(keys[k]) + 1;
    std::unique_ptr<char[]> block(new char[block_size]());
    Place places[TAB_MAX_KEYS];
    for (int k = 0; k < tab.numkey; ++k) places[k] = place_in(tab.table[k], bucket_of(tab, keys[k]));

    if (data && record_size > 0) std::memcpy(block.get(), data, record_size);
    char *key_copy = block.get() + record_size;
    for (int k = 0; k < tab.numkey; ++k) {
        std::memcpy(key_copy, keys[k], key_size[k]);
        Place &p = places[k];
        *p.slot = TAB_entry{key_copy, block.get(), nullptr, nullptr};
        if (p.after) p.after->link = p.node.release();
        key_copy += key_size[k];
    }
    TAB_entry *first = places[0].slot;
    if (tab.last_ptr)
        tab.last_ptr->next = first;
    else
        tab.head_ptr = first;
    tab.last_ptr = first;
    ++tab.num_entry;
    block.release();
}

} // namespace

extern "C" int TAB_init(TAB_table *tab) {
    if (!tab) return -1;
    *tab = TAB_table{};
    return 0;
}

extern "C" int TAB_create(TAB_table *tab, int tsize, int dsize, int nkey) {
    if (TAB_init(tab) != 0) return -1;
    if (tsize < 1 || dsize < 0 || nkey < 1 || nkey > TAB_MAX_KEYS) return -1;
    return qor::guarded(-1, [&] {
        std::unique_ptr<TAB_entry[]> arrays[TAB_MAX_KEYS];
        for (int k = 0; k < nkey; ++k) arrays[k].reset(new TAB_entry[static_cast<std::size_t>(tsize)]());
        for (int k = 0; k < nkey; ++k) tab->table[k] = arrays[k].release();
        tab->tab_size = tsize;
        tab->data_size = dsize;
        tab->numkey = nkey;
        return 0;
    });
}

extern "C" int TAB_key(const TAB_table *tab, const char *key) {
    if (!tab || tab->tab_size < 1 || !key) return -1;
    return bucket_of(*tab, key);
}

extern "C" int TAB_enter(TAB_table *tab, const void *data, ...) {
    if (!usable(tab)) return -1;
    const char *keys[TAB_MAX_KEYS] = {};
    va_list args;
    va_start(args, data);
    for (int k = 0; k < tab->numkey; ++k) keys[k] = va_arg(args, const char *);
    va_end(args);
    for (int k = 0; k < tab->numkey; ++k)
        if (!keys[k] || !tab->table[k]) return -1;
    return qor::guarded(-1, [&] {
        enter(*tab, data, keys);
        return 0;
    });
}

extern "C" void *TAB_search(const TAB_table *tab, int keynum, const char *key) {
    if (!searchable(tab, keynum, key)) return nullptr;
    void *found = nullptr;
    each_in_chain(&tab->table[keynum - 1][bucket_of(*tab, key)], [&](const TAB_entry &node) {
        if (!same_key(node.key, key)) return true;
        found = node.data;
        return false;
    });
    return found;
}

extern "C" int TAB_searches(const TAB_table *tab, int keynum, const char *key, void **ptrs, int max) {
    if (!searchable(tab, keynum, key) || !ptrs || max < 1) return 0;
    int count = 0;
    each_in_chain(&tab->table[keynum - 1][bucket_of(*tab, key)], [&](const TAB_entry &node) {
        if (same_key(node.key, key)) ptrs[count++] = node.data;
        return count < max;
    });
    return count;
}

extern "C" int TAB_first(TAB_table *tab) {
    if (!tab) return -1;
    tab->data_ptr = tab->head_ptr;
    return 0;
}

extern "C" void *TAB_next(TAB_table *tab) {
    if (!tab || tab->tab_size < 1 || !tab->data_ptr) return nullptr;
    void *record = tab->data_ptr->data;
    tab->data_ptr = tab->data_ptr->next;
    return record;
}

extern "C" int TAB_clear(TAB_table *tab) {
    if (!tab) return -1;
    for (int k = 0; k < TAB_MAX_KEYS; ++k) free_buckets(tab->table[k], tab->tab_size, k == 0);
    // Forgetting what was freed makes a second clear, a search or a walk
    // after clearing harmless instead of a use of freed memory.
    TAB_init(tab);
    return 0;
}
