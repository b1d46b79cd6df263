// Cross-check of message framing against eccodes' grib_ls on the GRIB
// sample files of the eccodes packages: the samples concatenated raw,
// behind suite headers and behind data-feed headers, editions 1 and 2
// mixed. Every message must be found with the offset, edition, total length
// and reference date that grib_ls reports for the same file, and read whole
// as the sample's own bytes. (Some samples carry padding after their
// message; it is passed over like anything else between messages.) The peer is only run, never linked; without it
// or its samples the test is skipped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "qor.h"
#include "qorgrd.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// One message as grib_ls -p offset,editionNumber,totalLength,dataDate,dataTime shows it.
struct Row {
    long offset, edition, length, date, time;
    bool operator==(const Row &o) const {
        return offset == o.offset && edition == o.edition && length == o.length && date == o.date &&
               time == o.time;
    }
};

std::ostream &operator<<(std::ostream &os, const Row &r) {
    return os << "{" << r.offset << " ed" << r.edition << " " << r.length << " " << r.date << " "
              << r.time << "}";
}

std::string command_output(const std::string &command) {
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Where libeccodes-data put its samples: the peer's own setting, what
// codes_info says, or the Debian path.
std::string samples_dir() {
    if (const char *env = std::getenv("ECCODES_SAMPLES_PATH")) return env;
    std::string said = command_output("codes_info -s 2>/dev/null");
    said.erase(said.find_last_not_of(" \n") + 1);
    return said.empty() ? "/usr/share/eccodes/samples" : said;
}

// The sample files that hold a GRIB message, by name.
std::vector<std::string> grib_samples() {
    std::vector<std::string> samples;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(samples_dir(), ec)) {
        const std::string path = entry.path().string();
        if (read_file(path).compare(0, 4, "GRIB") == 0) samples.push_back(path);
    }
    std::sort(samples.begin(), samples.end());
    return samples;
}

std::vector<Row> grib_ls(const std::string &file) {
    const std::string out = command_output(std::string("'") + GRIB_LS +
                                           "' -p offset,editionNumber,totalLength,dataDate,dataTime '" +
                                           file + "' 2>/dev/null");
    std::vector<Row> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        Row r;
        std::istringstream words(line);
        std::string rest;
        if (words >> r.offset >> r.edition >> r.length >> r.date >> r.time && !(words >> rest))
            rows.push_back(r);
    }
    return rows;
}

long yyyymmdd(const Date &d) { return d.year * 10000L + d.month * 100L + d.day; }
long hhmm(const Date &d) { return d.hour * 100L + d.min; }

// What the library finds; `messages` gets the bytes of each message, from
// its marker over its length, as GRIB_get_raw reads them.
std::vector<Row> frame(const std::string &file, std::vector<std::string> &messages) {
    std::vector<Row> rows;
    const int gfd = GRD_open(file.c_str(), 0, GRIB_HEAD_UNKNOWN);
    EXPECT_GE(gfd, 0);
    while (GRIB_header(gfd) == 1) {
        Row r{GRIB_get_offset(), GRIB_get_version(), GRIB_get_length(), 0, 0};
        if (r.edition == 2) {
            GRD_report report;
            if (GRIB_read_section(gfd) == 1 && GRIB_IDS(gfd, &report) == 1) {
                r.date = yyyymmdd(report.date);
                r.time = hhmm(report.date);
            }
        } else {
            GRD_info info;
            if (GRIB_get_info(gfd, &info) == 0) {
                r.date = yyyymmdd(info.date);
                r.time = hhmm(info.date);
            }
        }
        rows.push_back(r);
        unsigned char *buf = nullptr;
        int size = 0;
        const long at = r.offset - GRD_get_pos(gfd);
        if (GRIB_get_raw(gfd, &buf, &size) > 0 && at >= 0 && at + r.length <= size)
            messages.emplace_back(reinterpret_cast<char *>(buf) + at, r.length);
        std::free(buf);
        if (GRIB_next(gfd, 1) <= 0) break;
    }
    GRD_close(gfd);
    return rows;
}

TEST(GribEccodes, EverySampleFoundAsGribLsFindsIt) {
    if (std::string(GRIB_LS).empty() || access(GRIB_LS, X_OK) != 0)
        GTEST_SKIP() << "grib_ls not installed (libeccodes-tools): no peer to check against";
    const std::vector<std::string> samples = grib_samples();
    if (samples.size() < 2)
        GTEST_SKIP() << "no eccodes GRIB samples in " << samples_dir() << " (libeccodes-data)";

    // Each layout wraps sample i; editions follow the samples' own order.
    struct Layout {
        const char *name;
        std::string (*wrap)(const std::string &msg, std::size_t i);
    };
    const Layout layouts[] = {
        {"raw", [](const std::string &m, std::size_t) { return m; }},
        {"suite headers",
         [](const std::string &m, std::size_t i) {
             // A byte after an edition-1 message, four after an edition-2 one.
             return "\r\n** HRXA" + std::to_string(10 + i % 90) + " KWBC 010000 " +
                    std::to_string(i % 10) + "xx\n" + m + (m[7] == 1 ? "\n" : "\r\r\n\n");
         }},
        {"data-feed headers",
         [](const std::string &m, std::size_t i) {
             return "\x01\r\r\n" + std::to_string(i % 1000) + "\r\r\nHRXA50 KWBC 010000\r\r\n" + m +
                    "\r\r\n\x03";
         }},
    };
    TempDir dir;
    for (const Layout &layout : layouts) {
        std::string file;
        for (std::size_t i = 0; i < samples.size(); ++i) file += layout.wrap(read_file(samples[i]), i);
        const std::string path = dir.write("all.grb", file);
        std::vector<std::string> messages;
        const std::vector<Row> ours = frame(path, messages);
        const std::vector<Row> peer = grib_ls(path);
        ASSERT_EQ(peer.size(), samples.size()) << layout.name;
        EXPECT_EQ(ours, peer) << layout.name;
        ASSERT_EQ(messages.size(), samples.size()) << layout.name;
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_TRUE(messages[i] == read_file(samples[i]).substr(0, peer[i].length))
                << layout.name << ": " << samples[i] << " read whole differs";
    }
}

} // namespace
