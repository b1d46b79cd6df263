// String and line utilities: editing in place, classification, splitting,
// comparison, bounded copying, number formatting, menu choices and the line
// readers' newline handling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qor.h"
#include "support.h"

namespace {

using Fields = std::vector<std::string>;

// Copies the first argc entries of argv into strings, so a parsed array can be compared with an
// expected list in one EXPECT_EQ; with argc 0 nothing is read, so a null argv is fine.
Fields fields_of(int argc, char **argv) {
    Fields out;
    for (int i = 0; i < argc; ++i) out.emplace_back(argv[i]);
    return out;
}

// One in-place edit. The edit gets a writable copy of in; afterwards the text must equal out and
// the return value must equal result.
struct EditCase {
    const char *what;
    std::function<int(char *)> edit;
    const char *in;
    const char *out;
    int result;
};

TEST(StringEdit, ChangesTextInPlace) {
    const EditCase cases[] = {
        {"fill replaces every target", [](char *s) { return fill_string(s, '_', ' '); }, "a_b__c", "a b  c", 0},
        {"strip closes up", [](char *s) { return strip_string(s, ','); }, ",a,,b,", "ab", 0},
        {"wsstrip drops CR and LF anywhere", wsstrip_string, "a\r\nb\n", "ab", 1},
        // The trailing blanks sit before CR LF, so they only become trailing
        // once the line ends are gone.
        {"wstrim drops line ends then trailing blanks", wstrim_string, "ab  \r\n", "ab", 1},
        {"wstrim keeps leading and inner blanks", wstrim_string, " a b", " a b", 1},
        {"trim only trailing blanks", trim_string, "  a b  ", "  a b", 0},
        {"trim leaves tabs", trim_string, "a\t", "a\t", 0},
        {"trim_cr only trailing CRs", trim_cr_string, "a\rb\r\r", "a\rb", 0},
        {"strip_spaces collapses runs, leading too", strip_spaces, "   a   b  ", " a b", 0},
        {"strip_escape keeps one of a doubled backslash", strip_escape, "a\\\\b\\c", "a\\bc", 0},
        {"strip_escape drops a lone final backslash", strip_escape, "ab\\", "ab", 0},
        {"shift negative drops the front", [](char *s) { return shift_string(s, -2); }, "abcde", "cde", 0},
        {"shift positive cuts the end", [](char *s) { return shift_string(s, 2); }, "abcde", "abc", 0},
        // Counts beyond the length must not reach outside the text.
        {"shift past the front empties", [](char *s) { return shift_string(s, -9); }, "abc", "", 0},
        {"shift past the end empties", [](char *s) { return shift_string(s, 9); }, "abc", "", 0},
        {"up_string ASCII only", up_string, "abc\xe9z", "ABC\xe9Z", 1},
        {"up_string of empty", up_string, "", "", 0},
        {"low_string", low_string, "AbC1", "abc1", 1},
        {"clean_line cuts trailing controls, blanks inner ones", clean_line, "a\tb\x80\r\n", "a b ", 1},
        {"clean_line of empty", clean_line, "", "", 0},
    };
    for (const auto &c : cases) {
        // The copy gets an extra zero pushed as data, so buf.data() is a writable, zero-ended
        // array even for the empty input. An edit that reads or writes at the terminator then
        // stays inside the string's own characters.
        std::string buf = c.in;
        buf.push_back('\0');
        EXPECT_EQ(c.edit(buf.data()), c.result) << c.what;
        // c_str() stops at the first zero, so only the edited text is compared, not the pushed
        // terminator or anything an edit left behind it.
        EXPECT_STREQ(buf.c_str(), c.out) << c.what;
    }
}

TEST(StringClassify, Table) {
    struct Case {
        const char *what;
        std::function<int(const char *)> test;
        const char *in;
        int result;
    };
    // Each row pairs a predicate with its input and the expected 0 or 1. The predicates take const
    // text, so inputs are passed without copies.
    const Case cases[] = {
        {"float by dot", string_is_float, "12.", 1},
        {"float by upper E only", string_is_float, "1E5", 1},
        {"lower e is no float", string_is_float, "1e5", 0},
        {"empty is no float", string_is_float, "", 0},
        {"alpha", string_is_alpha, "abcXYZ", 1},
        {"alpha with digit", string_is_alpha, "ab1", 0},
        {"alpha of empty", string_is_alpha, "", 0},
        {"num negative", string_is_num, "-12", 1},
        {"lone minus counts", string_is_num, "-", 1},
        {"num with dot", string_is_num, "1.5", 0},
        {"num with plus", string_is_num, "+1", 0},
        {"num of empty", string_is_num, "", 0},
        {"num_len prefix", [](const char *s) { return string_is_num_len(s, 3); }, "123ab", 1},
        // The terminating zero must end the check, not be read past.
        {"num_len short text", [](const char *s) { return string_is_num_len(s, 3); }, "12", 0},
        {"blank of controls and high bytes", string_is_blank, " \t\r\x90", 1},
        {"blank of empty", string_is_blank, "", 1},
        {"blank with a letter", string_is_blank, "  x ", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(c.test(c.in), c.result) << c.what;

    // Null input is checked apart from the table: string_is_blank treats null like the empty text
    // and returns 1, while string_is_num rejects it.
    EXPECT_EQ(string_is_blank(nullptr), 1);
    EXPECT_EQ(string_is_num(nullptr), 0);
}

TEST(StringCreate, CopiesAndJoins) {
    // create_string returns heap memory that the caller releases with std::free; a null source
    // gives null back.
    char *s = create_string("abc");
    EXPECT_STREQ(s, "abc");
    std::free(s);
    EXPECT_EQ(create_string(nullptr), nullptr);

    char *j = create_strcat("a", ", ", "b");
    EXPECT_STREQ(j, "a, b");
    std::free(j);
    // create_strcat joins three texts; a null among them yields null rather than a partial join.
    EXPECT_EQ(create_strcat("a", ",", nullptr), nullptr);
}

TEST(ParseString, SplitsAtDelimiter) {
    struct Case {
        const char *in;
        char delim;
        int result;
        Fields fields;
    };
    const Case cases[] = {
        {"a::b:", ':', 0, {"a", "", "b"}},  // trailing delimiters make no field, inner ones do
        {"a", ':', 0, {"a"}},
        {":a", ':', 0, {"", "a"}},
        {"a:", ':', 0, {"a"}},
        {":::", ':', 0, {""}},              // delimiters only: one empty field
        {" a , b ", ',', 0, {" a ", " b "}},  // no trimming of blanks
        {"", ':', -1, {}},
    };
    for (const auto &c : cases) {
        // argc and argv start as junk (7 and a bogus non-null pointer). This shows parse_string
        // sets both on every path; for the empty input argc must become 0 and argv null.
        int argc = 7;
        char **argv = reinterpret_cast<char **>(1);
        EXPECT_EQ(parse_string(c.in, c.delim, &argc, &argv), c.result) << c.in;
        EXPECT_EQ(fields_of(argc, argv), c.fields) << c.in;
        if (c.result < 0) {
            EXPECT_EQ(argv, nullptr);
        }
        // Called for every row, including the failed one, where it gets a zero count and a null
        // array.
        free_parsed_array(argc, argv);
    }
    int argc = 3;
    char **argv = nullptr;
    // A null text fails like the empty one, and argc is still reset to 0.
    EXPECT_EQ(parse_string(nullptr, ':', &argc, &argv), -1);
    EXPECT_EQ(argc, 0);
}

TEST(ParseCommand, SplitsIntoWords) {
    struct Case {
        const char *what;
        const char *in;
        int result;
        Fields words;
    };
    const Case cases[] = {
        {"blanks and a quoted word", "  ls   -l  \"my file\" x", 0, {"ls", "-l", "my file", "x"}},
        {"a quote in the first word is ordinary", "a\"b c", 0, {"a\"b", "c"}},
        {"a quote inside a later word is ordinary", "a b\"c d", 0, {"a", "b\"c", "d"}},
        {"text right after a closing quote starts a word", "a \"b c\"d", 0, {"a", "b c", "d"}},
        {"an unclosed quote runs to the end", "a \"b c", 0, {"a", "b c"}},
        {"an empty quoted word", "a \"\" b", 0, {"a", "", "b"}},
        {"trailing blanks make no word", "a   ", 0, {"a"}},
        {"blanks only", "   ", -1, {}},
        {"empty", "", -1, {}},
    };
    for (const auto &c : cases) {
        int argc = 0;
        char **argv = nullptr;
        EXPECT_EQ(parse_command(c.in, &argc, &argv), c.result) << c.what;
        EXPECT_EQ(fields_of(argc, argv), c.words) << c.what;
        // The word list ends with an extra null entry, as an exec-style argument list needs; this
        // is checked only when an array came back.
        if (argv) {
            EXPECT_EQ(argv[argc], nullptr) << c.what << ": the list ends with a null entry";
        }
        free_parsed_array(argc, argv);
    }
}

TEST(ParseCommand, CommandLineJoinsCommandAndArguments) {
    int argc = 0;
    char **argv = nullptr;
    ASSERT_EQ(parse_command_line("prog", "   -a \"x y\"", &argc, &argv), 0);
    EXPECT_EQ(fields_of(argc, argv), (Fields{"prog", "-a", "x y"}));
    EXPECT_EQ(argv[argc], nullptr);
    free_parsed_array(argc, argv);

    // An empty argument text still succeeds and gives just the command.
    ASSERT_EQ(parse_command_line("prog", "", &argc, &argv), 0);
    EXPECT_EQ(fields_of(argc, argv), (Fields{"prog"}));
    free_parsed_array(argc, argv);

    // A null argument text or an empty command fails, leaving argc at 0.
    EXPECT_EQ(parse_command_line("prog", nullptr, &argc, &argv), -1);
    EXPECT_EQ(parse_command_line("", "", &argc, &argv), -1);
    EXPECT_EQ(argc, 0);
}

TEST(StringCompare, CaseBlind) {
    struct Case {
        const char *a, *b;
        int n;  // 0: stricmp, else strnicmp with n
        int sign;
    };
    const Case cases[] = {
        {"ABC", "abc", 0, 0},
        {"abc", "abd", 0, -1},
        {"abd", "ABC", 0, 1},
        {"ab", "abc", 0, -1},  // a shorter text sorts first
        {"abc", "abD", 2, 0},  // only the first n characters count
        {"abc", "abD", 3, -1},
        {"ab", "AB", 5, 0},    // stops at the end of both texts
        {"xa", "xb", 1, 0},    // n of 1 compares the first characters only
        {"ya", "xa", 0, 1},
        {"ya", "xa", -3, 0},   // n below 1 compares nothing: equal
    };
    // Folds any comparison result to -1, 0 or 1, so rows need not match the exact difference the
    // comparison returns.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto &c : cases) {
        int r = c.n ? strnicmp(c.a, c.b, c.n) : stricmp(c.a, c.b);
        EXPECT_EQ(sign(r), c.sign) << c.a << " vs " << c.b << " n=" << c.n;
    }
    // n of 0 also compares nothing. It is checked outside the table because the table uses n 0 to
    // select stricmp.
    EXPECT_EQ(strnicmp("ya", "xa", 0), 0);
    // A null on either side returns 1 instead of reading through the pointer.
    EXPECT_EQ(stricmp(nullptr, "a"), 1);
    EXPECT_EQ(stricmp("a", nullptr), 1);
    EXPECT_EQ(strnicmp(nullptr, "a", 3), 1);
}

TEST(StringSearch, ArrayAndLastOccurrence) {
    char a[] = "Hm", b[] = "Hft";
    char *list[] = {a, b};
    EXPECT_EQ(searchstr(list, 2, "HFT"), 1);
    EXPECT_EQ(searchstr(list, 1, "hft"), 0);  // only the first n entries are searched

    const char *s = "abcabc";
    // strlstr returns the last occurrence: "bc" sits at offsets 1 and 4 in "abcabc", so the result
    // is s + 4.
    EXPECT_EQ(strlstr(s, "bc"), s + 4);
    EXPECT_EQ(strlstr(s, "abcabc"), s);
    EXPECT_EQ(strlstr(s, "x"), nullptr);
    // A pattern longer than the text gives null.
    EXPECT_EQ(strlstr("ab", "abc"), nullptr);
    EXPECT_EQ(strlstr(s, ""), s + 5);  // the empty text: the last character
}

TEST(StringCopy, BoundedCopyAndJoin) {
    char buf[16];
    // strntcpy copies at most n characters and ends the copy with a zero: "abcdef" with n 3 leaves
    // "abc", and the result is 1.
    EXPECT_EQ(strntcpy(buf, "abcdef", 3), 1);
    EXPECT_STREQ(buf, "abc");
    // A source shorter than n gives the source, read no further than its end.
    EXPECT_EQ(strntcpy(buf, "ab", 6), 1);
    EXPECT_STREQ(buf, "ab");

    // strmcat appends s2 only up to a total of m characters: "abc" plus "defg" with m 5 keeps
    // "abcde". A text already at or past m is left unchanged, and the result is 0.
    struct Case {
        const char *s1, *s2;
        int m;
        const char *out;
        int result;
    };
    const Case cases[] = {
        {"abc", "defg", 5, "abcde", 1},
        {"abc", "d", 5, "abcd", 1},
        {"abcde", "f", 5, "abcde", 0},  // already full: nothing appended
        {"abcdef", "g", 5, "abcdef", 0},
    };
    for (const auto &c : cases) {
        // The 16-byte buffer holds every s1 here plus the appended part, which m caps at 5
        // characters.
        std::strcpy(buf, c.s1);
        EXPECT_EQ(strmcat(buf, c.s2, c.m), c.result) << c.s1 << "+" << c.s2;
        EXPECT_STREQ(buf, c.out);
    }
    // A null destination returns 0 and nothing is written.
    EXPECT_EQ(strmcat(nullptr, "a", 5), 0);
}

TEST(SetNum, SignificantDigits) {
    struct Case {
        const char *format;
        float x;
        const char *out;
    };
    // In these formats the middle number is the count of significant digits: with 3, 0.25 gets
    // three decimals, 25.5 one and 1234.5 none. The last number is the least number of decimals.
    const Case cases[] = {
        {"0.3.0", 0.25f, "0.250"},   // three decimals, field of 4
        {"0.3.0", 25.5f, "25.5"},    // one decimal
        {"0.3.0", 1234.5f, "1234"},  // no decimals, field of 4
        {"0.3.2", 1234.5f, "1234.50"},  // the least number of decimals wins
        {"0.3.0", 0.000001f, "   0"},   // tiny values are zero (order 2: no decimals)
        {"12.2.0", 5.0f, "      5.0"},  // width capped at 9
        {"2.5.0", 0.5f, "0.50000"},     // width raised to the decimals
        {"0.3.0", -2.5f, "-2.50"},
    };
    for (const auto &c : cases) {
        char buf[64];
        // set_num returns the buffer it writes into, so the call can be used directly in an
        // expression.
        EXPECT_EQ(set_num(buf, c.format, c.x), buf);
        EXPECT_STREQ(buf, c.out) << c.format << " " << c.x;
    }
}

TEST(ChkArg, NameOrNumber) {
    const char *items[] = {"exit", "Hm", "Hft"};
    struct Case {
        const char *arg;
        int result;
    };
    // A name matches case-blind and gives its index ("hft" is 2, "EXIT" is 0). A number from 1 to
    // the item count is returned as given. Zero, a number above the count, a negative number, a
    // number too large for int, or an unknown word gives QOR_MISSING.
    const Case cases[] = {
        {"hft", 2}, {"EXIT", 0}, {"2", 2}, {"3", 3}, {"0", QOR_MISSING}, {"4", QOR_MISSING},
        {"x", QOR_MISSING}, {"-1", QOR_MISSING}, {"99999999999999999999", QOR_MISSING},
    };
    for (const auto &c : cases) EXPECT_EQ(chk_arg(c.arg, items, 3), c.result) << c.arg;
}

// Reads a whole file with one of the readers; each entry is the result and
// the text.
using Reads = std::vector<std::pair<int, std::string>>;

// Writes content to a temporary file, then calls the reader until it returns a negative value,
// recording each result with the text it left in the buffer.
Reads read_all(const std::string &content, int (*reader)(FILE *, char *, int), int len) {
    TempDir dir;
    FILE *fp = std::fopen(dir.write("f", content).c_str(), "r");
    Reads out;
    // len + 1 holds len characters and the terminator. The 8 spare bytes and the 'X' fill keep a
    // write beyond that inside the vector, and leftover bytes show up as X's in the recorded text.
    std::vector<char> buf(len + 1 + 8, 'X');
    // Capped at 20 reads, so a reader that never reports end of input cannot hang the test.
    for (int i = 0; i < 20; ++i) {
        int r = reader(fp, buf.data(), len);
        // A negative result means end of input and records nothing, so an empty file gives an
        // empty list.
        if (r < 0) break;
        out.emplace_back(r, std::string(buf.data()));
    }
    std::fclose(fp);
    return out;
}

TEST(LineReaders, NewlineHandling) {
    struct Case {
        const char *what;
        std::string content;
        int len;
        Reads fgetstring_reads;
    };
    // fgetstring returns 1 for a line with text and 0 for an empty line, except that an empty
    // first line is skipped. With len 3, "abcdefg" comes back as three pieces: "abc", "def", "g".
    const Case cases[] = {
        {"an empty line in the middle", "a\n\nb\n", 10, {{1, "a"}, {0, ""}, {1, "b"}}},
        {"an empty first line is stepped over", "\nb\n", 10, {{1, "b"}}},
        {"a final newline makes no extra line", "a\n", 10, {{1, "a"}}},
        {"a last line without newline", "a\nb", 10, {{1, "a"}, {1, "b"}}},
        {"a long line is cut, its rest the next line", "abcdefg\nh\n", 3,
         {{1, "abc"}, {1, "def"}, {1, "g"}, {1, "h"}}},
        {"blanks and CR stay", "  a \r\n", 10, {{1, "  a \r"}}},
        {"two empty lines", "a\n\n\nb\n", 10, {{1, "a"}, {0, ""}, {0, ""}, {1, "b"}}},
        {"empty file", "", 10, {}},
    };
    for (const auto &c : cases) EXPECT_EQ(read_all(c.content, fgetstring, c.len), c.fgetstring_reads) << c.what;

    // fgetnline gives the length instead of 1.
    EXPECT_EQ(read_all("abc\n\nde\n", fgetnline, 10), (Reads{{3, "abc"}, {0, ""}, {2, "de"}}));
    // fget_rawstring ends the text at a CR and blanks controls and high bytes.
    EXPECT_EQ(read_all("a\tb\x81\r\nx\ry\n", fget_rawstring, 10), (Reads{{1, "a b "}, {1, "x"}}));
}

TEST(LineReaders, FixedLengthAndSkip) {
    TempDir dir;
    const std::string longline(200, 'x');
    FILE *fp = std::fopen(dir.write("f", longline + "\nnext\nlast\n").c_str(), "r");
    // fgetline takes no length; it fills at most 160 characters plus a terminator, and the 8 spare
    // bytes leave room for anything beyond that.
    char buf[161 + 8];
    // The 200-character line yields its first 160 characters and the result 160; the other 40 stay
    // in the stream for fskipline.
    EXPECT_EQ(fgetline(fp, buf), 160);
    EXPECT_EQ(std::string(buf), longline.substr(0, 160));
    EXPECT_EQ(fskipline(fp), 0);  // the rest of the long line
    EXPECT_EQ(fgetline(fp, buf), 4);
    EXPECT_STREQ(buf, "next");
    EXPECT_EQ(fskipline(fp), 0);  // only the newline of "next"
    EXPECT_EQ(fgetline(fp, buf), 4);
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(fskipline(fp), 0);
    // At end of file both fskipline and fgetline return -1.
    EXPECT_EQ(fskipline(fp), -1);
    EXPECT_EQ(fgetline(fp, buf), -1);
    std::fclose(fp);
}

TEST(LineReaders, NeverWritePastLen) {
    TempDir dir;
    FILE *fp = std::fopen(dir.write("f", "abcdefgh\n").c_str(), "r");
    char buf[8];
    // The '#' fill shows any byte written beyond the 4 characters and their terminator.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(fgetnline(fp, buf, 4), 4);
    EXPECT_STREQ(buf, "abcd");
    // buf[4] holds the terminator; buf[5] must still be '#', which shows nothing past len + 1
    // bytes was touched.
    EXPECT_EQ(buf[5], '#');
    std::fclose(fp);
}

}  // namespace
