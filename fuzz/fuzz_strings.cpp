// The string utilities: the splitters, the line readers over a fuzzed
// stream, number formatting and the in-place editors.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "qor.h"

namespace {

void split(const std::string &text) {
    int argc = 0;
    char **argv = nullptr;
    for (char delim : {',', ':', '\n'}) {
        parse_string(text.c_str(), delim, &argc, &argv);
        if (argc > 0) searchstr(argv, argc, "x");
        free_parsed_array(argc, argv);
    }
    parse_command(text.c_str(), &argc, &argv);
    free_parsed_array(argc, argv);
    parse_command_line("cmd", text.c_str(), &argc, &argv);
    free_parsed_array(argc, argv);
}

// Every reader runs over its own fmemopen stream of the full text, NULs included; line, sized
// max(len + 1, 161), serves fgetline's 161 characters and the len + 1 the other readers need (len
// 250 gives 251, len 10 gives 161).
void read_lines(const std::string &text, int len) {
    std::vector<char> line(static_cast<size_t>(len) + 1 > 161 ? len + 1 : 161);
    using Reader = int (*)(FILE *, char *, int);
    for (Reader reader : {fgetnline, fgetstring, fget_rawstring}) {
        FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        if (!fp) return;
        // The count caps each pass at size + 1 reads, so a reader that keeps returning 0 without
        // consuming still ends.
        for (int n = 0; n <= static_cast<int>(text.size()) && reader(fp, line.data(), len) >= 0; n++) {
        }
        fclose(fp);
    }
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    if (!fp) return;
    // fgetline takes at most 160 characters; fskipline then drops the rest of that line.
    for (int n = 0; n <= static_cast<int>(text.size()) && fgetline(fp, line.data()) >= 0; n++)
        fskipline(fp);
    fclose(fp);
}

void edit(const std::string &text) {
    using Editor = int (*)(char *);
    for (Editor e : {wsstrip_string, wstrim_string, trim_string, trim_cr_string, strip_spaces,
                     strip_escape, up_string, low_string, clean_line}) {
        // Each editor gets a fresh copy, so the editors' effects never build on each other.
        std::string copy = text;
        e(copy.data());
    }
    std::string copy = text;
    fill_string(copy.data(), 'a', 'b');
    strip_string(copy.data(), ' ');
    // A negative count removes from the front: for a 7-character copy, 7 / 2 = 3 leading
    // characters go.
    shift_string(copy.data(), -static_cast<int>(copy.size() / 2));
    string_is_float(text.c_str());
    string_is_alpha(text.c_str());
    string_is_num(text.c_str());
    string_is_num_len(text.c_str(), static_cast<int>(text.size()));
    string_is_blank(text.c_str());
    strlstr(text.c_str(), "a");
    stricmp(text.c_str(), "Hft");
    strnicmp(text.c_str(), "Hft", 2);
    static const char *const items[] = {"exit", "Hm", "Hft"};
    chk_arg(text.c_str(), items, 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    // The first byte only picks the line length: data[0] % 250 + 1 gives 1 to 250.
    std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    std::string cstr = text.c_str(); // up to the first NUL, as a C caller sees it
    split(cstr);
    read_lines(text, data[0] % 250 + 1);
    edit(cstr);
    char num[64];
    // num has the 64 characters (QOR_SET_NUM_SIZE) that any format needs, the fuzzed one included.
    set_num(num, cstr.c_str(), 1234.5678f);
    set_num(num, "0.3.0", static_cast<float>(size) * 1e-3f);
    return 0;
}
