// qorgrib: lists the GRIB messages of data files, one line each, or counts
// them: what a person reaches for to see what a data feed delivered.
//
// Only the first octets of each message are read; the next message is
// found from the length the message declares, so listing a large feed file
// reads little more than its headers.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"
#include "qor.h"
#include "qorgrd.h"

namespace {

// Exit statuses: every file read to its end; a file with no message, a
// truncated message or a length that could not be used; a usage error or a
// file that could not be opened.
constexpr int kStatusOk = 0;
constexpr int kStatusData = 1;
constexpr int kStatusUsage = 2;

const char kProgram[] = "qorgrib";

struct Options {
    bool count_only = false;
    int kind = GRIB_HEAD_UNKNOWN;
    std::vector<const char *> files;
    bool several = false; // more than one file: each listing is named
    int listed = 0;       // files listed so far
};

// One message, as the listing shows it.
struct Row {
    long offset = -1;
    long length = -1;
    int edition = 0;
    char marker = '\0';
    int discipline = -1;
    int centre = -1;
    char header[19] = "";
    Date date{QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING,
              QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING};
};

struct MarkerName {
    char letter;
    const char *name;
};
constexpr MarkerName kMarkerNames[] = {{'B', "GRIB"}, {'D', "GRID"}, {'R', "BUFR"}};

const char *marker_name(char letter) {
    for (const MarkerName &m : kMarkerNames)
        if (m.letter == letter) return m.name;
    return "?";
}

void usage(FILE *out) {
    std::fprintf(out,
                 "usage: %s [-c] [-k kind] file...\n"
                 "Lists the GRIB messages of each file: offset, length, edition, marker,\n"
                 "discipline and centre (edition 2), bulletin header and reference date.\n"
                 "  -c       print only the number of messages of each file\n"
                 "  -k kind  header kind before each message: 0 detect (default), 1 suite,\n"
                 "           2 data feed, 3 old suite, 4 none\n"
                 "  -h       print this help\n"
                 "  --version\n"
                 "           print the program's name and the suite's version\n",
                 kProgram);
}

// Parses the command line; false (with a message) for a usage error.
bool parse_options(int argc, char **argv, Options &opt, bool &done) {
    done = false;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
            opt.files.push_back(argv[i]);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "-h" || arg == "--help") {
            usage(stdout);
            done = true;
            return true;
        } else if (arg == "--version") {
            std::printf("%s %s\n", kProgram, QOR_version());
            done = true;
            return true;
        } else if (arg == "-c") {
            opt.count_only = true;
        } else if (arg.rfind("-k", 0) == 0) { // "-k 3" or "-k3"
            const char *value = arg.size() > 2 ? argv[i] + 2 : (i + 1 < argc ? argv[++i] : nullptr);
            long kind = 0;
            if (!value || !qor::parse_long(value, GRIB_HEAD_UNKNOWN, GRIB_HEAD_RAW, kind)) {
                std::fprintf(stderr, "%s: -k needs a header kind from 0 to 4\n", kProgram);
                return false;
            }
            opt.kind = static_cast<int>(kind);
        } else {
            std::fprintf(stderr, "%s: unknown option %s\n", kProgram, qor::escaped(arg).c_str());
            usage(stderr);
            return false;
        }
    }
    if (opt.files.empty()) {
        usage(stderr);
        return false;
    }
    return true;
}

std::string shown(const char *name) { return qor::escaped(name); }

// The size of the file behind a grid file's stream, -1 when it has none.
long stream_size(FILE *fp) {
    const long here = std::ftell(fp);
    if (here < 0 || std::fseek(fp, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(fp);
    return std::fseek(fp, here, SEEK_SET) == 0 ? size : -1;
}

// What the current message says of itself, besides its framing.
void describe(int gfd, Row &row) {
    row.offset = GRIB_get_offset();
    row.length = GRIB_get_length();
    row.edition = GRIB_get_version();
    row.marker = static_cast<char>(GRIB_get_type(gfd));
    GRIB_get_WMO_header(gfd, row.header);
    if (row.marker != 'B') return;
    if (row.edition == 2) {
        row.discipline = GRIB_get_discipline();
        GRD_report report;
        if (GRIB_read_section(gfd) == 1 && GRIB_get_sect() == 1 && GRIB_IDS(gfd, &report) == 1) {
            row.centre = report.source;
            row.date = report.date;
        }
    } else {
        GRD_info info;
        if (GRIB_get_info(gfd, &info) == 0) row.date = info.date;
    }
}

std::string number_or_dash(long value) { return value < 0 ? "-" : std::to_string(value); }

std::string date_text(const Date &d) {
    if (d.year == QOR_MISSING) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", d.year, d.month, d.day, d.hour,
                  d.min == QOR_MISSING ? 0 : d.min);
    return text;
}

void print_heading() {
    std::printf("%10s %10s %2s %-4s %4s %6s %-18s %s\n", "offset", "length", "ed", "mark", "disc",
                "centre", "header", "reference");
}

void print_row(const Row &r) {
    std::printf("%10ld %10s %2d %-4s %4s %6s %-18s %s\n", r.offset, number_or_dash(r.length).c_str(),
                r.edition, marker_name(r.marker), number_or_dash(r.discipline).c_str(),
                number_or_dash(r.centre).c_str(), qor::escaped(r.header).c_str(),
                date_text(r.date).c_str());
}

// The message's declared length, or what lies between it and the next one
// for a message that declares none; warns of a message the file cuts short.
bool complete(const char *name, Row &row, long next, long size) {
    if (row.length >= 0) {
        if (size < 0 || row.offset + row.length <= size) return true;
        std::fprintf(stderr, "%s: %s: the message at offset %ld is truncated: %ld of %ld bytes\n",
                     kProgram, shown(name).c_str(), row.offset, size - row.offset, row.length);
        return false;
    }
    if (next > row.offset) {
        row.length = next - row.offset;
        return true;
    }
    std::fprintf(stderr, "%s: %s: the message at offset %ld has no end\n", kProgram,
                 shown(name).c_str(), row.offset);
    return false;
}

// Lists or counts one file's messages; the file's exit status.
int read_file(const char *name, Options &opt) {
    const int gfd = GRD_open(name, 0, opt.kind);
    if (gfd < 0) return kStatusUsage;
    const long size = stream_size(GRD_get_gfile(gfd)->file);
    long count = 0;
    int status = kStatusOk;
    while (GRIB_header(gfd) == 1) {
        Row row;
        if (opt.count_only) {
            row.offset = GRIB_get_offset();
            row.length = GRIB_get_length();
        } else {
            describe(gfd, row);
        }
        const long next = GRIB_next(gfd, 1);
        if (!complete(name, row, next, size)) status = kStatusData;
        if (!opt.count_only) {
            if (count == 0) {
                if (opt.several) std::printf("%s%s:\n", opt.listed++ ? "\n" : "", shown(name).c_str());
                print_heading();
            }
            print_row(row);
        }
        ++count;
        if (next <= 0) {
            // 0: a length no message may have (the library said so).
            if (next == 0) status = kStatusData;
            break;
        }
    }
    GRD_close(gfd);
    if (opt.count_only) {
        if (opt.several) std::printf("%s: %ld\n", shown(name).c_str(), count);
        else std::printf("%ld\n", count);
    } else if (count == 0) {
        std::fprintf(stderr, "%s: %s: no GRIB, GRID or BUFR message\n", kProgram, shown(name).c_str());
    }
    if (count == 0 && status == kStatusOk) status = kStatusData;
    return status;
}

} // namespace

int main(int argc, char **argv) {
    Options opt;
    bool done = false;
    if (!parse_options(argc, argv, opt, done)) return kStatusUsage;
    if (done) return kStatusOk;
    // The listing is this program's output: the library's own print-type
    // traces (an old suite header reports each read) would break its lines.
    MESS_set(-1, M_PRINT);
    opt.several = opt.files.size() > 1;
    int status = kStatusOk;
    for (const char *name : opt.files) {
        const int s = read_file(name, opt);
        if (s > status) status = s;
    }
    return status;
}
