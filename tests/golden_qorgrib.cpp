// The message lister's golden cases: listings of every header kind, counts,
// and what it says of files it cannot open, files without messages, cut
// short or with a length no message may have.
#include <fstream>
#include <sstream>

#include "golden.h"

namespace {

std::string fixture(const std::string &name) {
    std::ifstream in(std::string(GOLDEN_DATA) + "/grib/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first message of raw.grb declaring an edition-1 length of 3000000.
std::string oversized() {
    std::string a = fixture("raw.grb").substr(0, 52);
    a.replace(4, 3, "\x2D\xC6\xC0");
    return a + a;
}

const std::string kHeading =
    "    offset     length ed mark disc centre header             reference\n";

const std::string kRawListing =
    kHeading +
    "         0         52  1 GRIB    -      - GRIB01 KXXX 010000 2006-03-16 12:00\n"
    "        52         61  2 GRIB    0     98 GRIB01 KXXX 010000 2007-03-23 12:00\n"
    "       113         52  1 GRIB    -      - GRIB01 KXXX 010000 1999-12-31 18:00\n";

const std::string kUsage =
    "usage: qorgrib [-c] [-k kind] file...\n"
    "Lists the GRIB messages of each file: offset, length, edition, marker,\n"
    "discipline and centre (edition 2), bulletin header and reference date.\n"
    "  -c       print only the number of messages of each file\n"
    "  -k kind  header kind before each message: 0 detect (default), 1 suite,\n"
    "           2 data feed, 3 old suite, 4 none\n"
    "  -h       print this help\n"
    "  --version\n"
    "           print the program's name and the suite's version\n";

} // namespace

const std::vector<GoldenCase> &golden_cases() {
    static const std::vector<GoldenCase> cases = {
        // Messages without headers, editions mixed: one line each.
        {.name = "list_raw", .args = {"@DATA@/grib/raw.grb"}, .out = kRawListing},
        // Data-feed headers: the bulletin header of each product.
        {
            .name = "list_feed_headers",
            .args = {"@DATA@/grib/feed.grb"},
            .out = kHeading +
                   "        31         52  1 GRIB    -      - HRXA50 KWBC 161200 2006-03-16 12:00\n"
                   "       118         61  2 GRIB    0     98 HRXB50 KWBC 231200 2007-03-23 12:00\n"
                   "       216         61  2 GRIB   10      7 HRXC50 KWBC 290630 2024-02-29 06:30\n",
        },
        // Several files: each listing is named; messages without a length
        // (GRID, edition 0) span up to the next message.
        {
            .name = "list_several_files",
            .args = {"@DATA@/grib/suite.grb", "@DATA@/grib/grid.grb"},
            .out = "@DATA@/grib/suite.grb:\n" + kHeading +
                   "        25         52  1 GRIB    -      - HRXA50 KWBC 161200 2006-03-16 12:00\n"
                   "       103         61  2 GRIB    0     98 HRXB50 KWBC 231200 2007-03-23 12:00\n"
                   "\n"
                   "@DATA@/grib/grid.grb:\n" +
                   kHeading +
                   "         0         19  0 GRID    -      - GRIB01 KXXX 010000 -\n"
                   "        19         57  0 GRIB    -      - GRIB01 KXXX 010000 1985-07-04 00:00\n"
                   "        76         52  1 GRIB    -      - GRIB01 KXXX 010000 2006-03-16 12:00\n"
                   "       128         18  0 GRID    -      - GRIB01 KXXX 010000 -\n",
        },
        // Old suite headers are read when the kind is named, without the
        // library's trace of each header read.
        {
            .name = "list_old_headers_named",
            .args = {"-k", "3", "@DATA@/grib/old.grb"},
            .out = kHeading +
                   "        38         52  1 GRIB    -      - HRXA50 KWBC 161200 2006-03-16 12:00\n"
                   "       129         61  2 GRIB    0     98 HRXB50 KWBC 231200 2007-03-23 12:00\n",
        },
        // A marker right after a 'G' is not lost.
        {
            .name = "list_marker_after_g",
            .args = {"-k4", "@DATA@/grib/afterg.grb"},
            .out = kHeading +
                   "         2         52  1 GRIB    -      - GRIB01 KXXX 010000 2006-03-16 12:00\n"
                   "        61         52  1 GRIB    -      - GRIB01 KXXX 010000 1999-12-31 18:00\n",
        },
        // Standard input redirected from a file.
        {.name = "list_standard_input", .args = {"-"}, .input = fixture("raw.grb"), .out = kRawListing},
        {.name = "count_one_file", .args = {"-c", "@DATA@/grib/feed.grb"}, .out = "3\n"},
        {
            .name = "count_several_files",
            .args = {"-c", "@DATA@/grib/raw.grb", "@DATA@/grib/grid.grb", "empty.grb"},
            .files = {{"empty.grb", ""}},
            .out = "@DATA@/grib/raw.grb: 3\n@DATA@/grib/grid.grb: 4\nempty.grb: 0\n",
            .status = 1,
        },
        // The last message is listed, and said to be cut short.
        {
            .name = "truncated_last_message",
            .args = {"@DATA@/grib/trunc.grb"},
            .out = kHeading +
                   "         0         52  1 GRIB    -      - GRIB01 KXXX 010000 2006-03-16 12:00\n"
                   "        52         61  2 GRIB    0      - GRIB01 KXXX 010000 -\n",
            .err = "qorgrib: @DATA@/grib/trunc.grb: the message at offset 52 is truncated: 30 of 61 "
                   "bytes\n",
            .status = 1,
        },
        // A message without an end is said to have none.
        {
            .name = "message_without_end",
            .args = {"notes.grb"},
            .files = {{"notes.grb", "GRID\1\1\1\1 no end follows\n"}},
            .out = kHeading + "         0          -  0 GRID    -      - GRIB01 KXXX 010000 -\n",
            .err = "qorgrib: notes.grb: the message at offset 0 has no end\n",
            .status = 1,
        },
        // An edition-1 length above the limit stops the file.
        {
            .name = "length_above_limit",
            .args = {"big.grb"},
            .files = {{"big.grb", oversized()}},
            .out = kHeading +
                   "         0    3000000  1 GRIB    -      - GRIB01 KXXX 010000 2006-03-16 12:00\n",
            .err = "Invalid product size: 3000000\n"
                   "qorgrib: big.grb: the message at offset 0 is truncated: 104 of 3000000 bytes\n",
            .status = 1,
        },
        {
            .name = "no_message",
            .args = {"notes.txt"},
            .files = {{"notes.txt", "Forecasts arrive at noon\n"}},
            .err = "qorgrib: notes.txt: no GRIB, GRID or BUFR message\n",
            .status = 1,
        },
        // Files that cannot be opened are named with the reason; the others
        // are still listed.
        {
            .name = "cannot_open",
            .args = {"nothere.grb", "@DATA@/grib/raw.grb", "."},
            .out = "@DATA@/grib/raw.grb:\n" + kRawListing,
            .err = "Cannot open grid file nothere.grb: No such file or directory\n"
                   "Cannot read grid file .: is a directory\n",
            .status = 2,
        },
        {.name = "version", .args = {"--version"}, .out = "qorgrib 5.60.4-LINUX-X11\n"},
        {.name = "help", .args = {"-h"}, .out = kUsage},
        {.name = "no_file", .err = kUsage, .status = 2},
        {
            .name = "unknown_option",
            .args = {"-x", "raw.grb"},
            .err = "qorgrib: unknown option -x\n" + kUsage,
            .status = 2,
        },
        {
            .name = "unknown_header_kind",
            .args = {"-k", "7", "raw.grb"},
            .err = "qorgrib: -k needs a header kind from 0 to 4\n",
            .status = 2,
        },
    };
    return cases;
}
