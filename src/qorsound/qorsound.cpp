// qorsound: reads a sounding and prints its stability, parcel, energy and
// wind indices, as a report or (-j) as JSON.
//
// The reading, the computing and the writing are separate pieces
// (sounding.h, analysis.h, report.h), so that other outputs can reuse the
// first two. Settings every program of the suite reads (the message level)
// come from the defaults files and the environment; the command line is the
// program's own.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis.h"
#include "qor.h"
#include "qorresrc.h"
#include "report.h"
#include "sounding.h"

namespace {

// Exit statuses besides 0.
constexpr int kStatusBadInput = 1;  // no analysis: the input is unusable, or output failed
constexpr int kStatusUsage = 2;

// At most this many problems are listed; the rest are counted.
constexpr std::size_t kMaxProblems = 20;

const res_type res_key[] = {RES_batch, RES_message, RES_null};
const res_type res_pos[] = {RES_null};

const char kUsage[] =
    "usage: qorsound [-j] [-s DIR/SPEED] [FILE]\n"
    "Reads a sounding from FILE (standard input without one or with -): a\n"
    "fixed-column listing headed PRES HGHT TEMP DWPT ..., or a %TITLE% %RAW%\n"
    "%END% file of LEVEL, HGHT, TEMP, DWPT, WDIR, WSPD lines. Prints its\n"
    "stability, parcel and energy, and wind and helicity indices.\n"
    "  -j              the indices as JSON\n"
    "  -s DIR/SPEED    storm motion for helicity, degrees and knots\n"
    "                  (default: the 0-6 km mean wind, 30 degrees right, 75 %)\n"
    "  -h              this help\n"
    "  --version       the version\n";

struct Options {
    bool json = false;
    bool storm_given = false;
    WIND storm{};
    const char *file = nullptr;
};

[[noreturn]] void usage_error(const std::string &what) {
    std::fprintf(stderr, "qorsound: %s\n%s", what.c_str(), kUsage);
    std::exit(kStatusUsage);
}

bool read_number(const char *text, double min, double max, double &out) {
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v) || v < min || v > max) return false;
    out = v;
    return true;
}

// "DIR/SPEED": a direction from 0 to 360 degrees and a speed from 0 to 300
// knots.
bool parse_storm(const char *text, WIND &storm) {
    const char *slash = std::strchr(text, '/');
    if (!slash) return false;
    const std::string dir(text, slash);
    double d = 0.0, s = 0.0;
    if (!read_number(dir.c_str(), 0.0, 360.0, d) || !read_number(slash + 1, 0.0, 300.0, s)) return false;
    storm = {static_cast<float>(d), static_cast<float>(s)};
    return true;
}

Options parse_arguments(int argc, char **argv) {
    Options opt;
    bool options_over = false;
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        if (!options_over && std::strcmp(word, "--") == 0) {
            options_over = true;
        } else if (!options_over && word[0] == '-' && word[1] != '\0') {
            if (std::strcmp(word, "-j") == 0) {
                opt.json = true;
            } else if (std::strcmp(word, "-s") == 0) {
                if (i + 1 >= argc) usage_error("-s needs a storm motion DIR/SPEED");
                if (!parse_storm(argv[++i], opt.storm))
                    usage_error("storm motion \"" + sound::printable(argv[i]) +
                                "\" is not DIR/SPEED (0 to 360 degrees, 0 to 300 knots)");
                opt.storm_given = true;
            } else if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0) {
                std::fputs(kUsage, stdout);
                std::exit(0);
            } else {
                usage_error("unknown option " + sound::printable(word));
            }
        } else if (opt.file) {
            usage_error("one sounding only; also given: " + sound::printable(word));
        } else {
            opt.file = word;
        }
    }
    return opt;
}

void report_problems(const std::string &name, const std::vector<sound::Problem> &problems) {
    std::size_t shown = 0;
    for (const sound::Problem &p : problems) {
        if (shown++ == kMaxProblems) break;
        if (p.line > 0)
            MESS_print(M_ERROR, "qorsound: %s:%ld: %s\n", name.c_str(), p.line, p.text.c_str());
        else
            MESS_print(M_ERROR, "qorsound: %s: %s\n", name.c_str(), p.text.c_str());
    }
    if (problems.size() > kMaxProblems)
        MESS_print(M_ERROR, "qorsound: %s: %zu more problems\n", name.c_str(), problems.size() - kMaxProblems);
}

}  // namespace

int main(int argc, char **argv) {
    QOR_print_version(argc, argv, "qorsound");
    const Options opt = parse_arguments(argc, argv);

    // The suite's settings from the defaults files and the environment only:
    // the command line is not the suite's option grammar.
    static char *settings_argv[] = {argv[0], nullptr};
    RES_init(1, settings_argv, res_key, res_pos);

    // The suite's file names: "-" (or none) is standard input, "~user/..."
    // a home directory, "|command" the output of a command.
    const char *file = opt.file ? opt.file : "-";
    const std::string name = FILE_is_stdio(file) ? "stdin" : sound::printable(file);
    std::FILE *fp = FILE_open(file, "r");
    if (!fp) {
        MESS_print(M_ERROR, "qorsound: cannot open %s: %s\n", name.c_str(), std::strerror(errno));
        return kStatusBadInput;
    }
    const sound::ReadResult read = sound::read_sounding(fp);
    if (FILE_close(fp) != 0) {
        MESS_print(M_ERROR, "qorsound: %s: the input did not end cleanly (a command that failed?)\n", name.c_str());
        return kStatusBadInput;
    }
    if (!read.problems.empty()) {
        report_problems(name, read.problems);
        return kStatusBadInput;
    }

    const sound::Analysis analysis =
        sound::analyse(read.sounding.levels, opt.storm_given ? &opt.storm : nullptr);
    const int written = opt.json ? sound::write_json(stdout, read.sounding, analysis)
                                 : sound::write_report(stdout, read.sounding, analysis);
    if (written != 0) {
        MESS_print(M_ERROR, "qorsound: cannot write the output\n");
        return kStatusBadInput;
    }
    return 0;
}
