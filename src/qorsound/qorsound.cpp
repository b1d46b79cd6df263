// qorsound: reads a sounding and prints its stability, parcel, energy and
// wind indices, as a report or (-j) as JSON, or draws it (--diagram) as a
// thermodynamic diagram or a hodograph.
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
#include "diagram.h"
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

std::string usage() {
    return "usage: qorsound [-j | --diagram=KIND] [-s DIR/SPEED] [-o OUT] [FILE]\n"
           "Reads a sounding from FILE (standard input without one or with -): a\n"
           "fixed-column listing headed PRES HGHT TEMP DWPT ..., or a %TITLE% %RAW%\n"
           "%END% file of LEVEL, HGHT, TEMP, DWPT, WDIR, WSPD lines. Prints its\n"
           "stability, parcel and energy, and wind and helicity indices.\n"
           "  -j              the indices as JSON\n"
           "  --diagram=KIND  the sounding drawn as an SVG picture; KIND is one of\n"
           "                  " + sound::diagram_kind_names() + "\n"
           "  -o OUT          write to OUT instead of standard output\n"
           "  -s DIR/SPEED    storm motion for helicity, degrees and knots\n"
           "                  (default: " + std::string(sound::kStormEstimate) + ")\n"
           "  -h              this help\n"
           "  --version       the version\n";
}

struct Options {
    bool json = false;
    const sound::DiagramKind *diagram = nullptr;
    const char *output = nullptr;  // null: standard output
    bool storm_given = false;
    WIND storm{};
    const char *file = nullptr;
};

[[noreturn]] void usage_error(const std::string &what) {
    std::fprintf(stderr, "qorsound: %s\n%s", what.c_str(), usage().c_str());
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

const sound::DiagramKind *diagram_kind(const char *name) {
    const std::string kinds = "the kinds are " + sound::diagram_kind_names();
    if (!name || !*name) usage_error("--diagram needs a kind, as --diagram=KIND: " + kinds);
    const sound::DiagramKind *kind = sound::find_diagram_kind(name);
    if (!kind) usage_error("unknown diagram \"" + sound::printable(name) + "\": " + kinds);
    return kind;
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
            } else if (std::strncmp(word, "--diagram", 9) == 0 && (word[9] == '=' || word[9] == '\0')) {
                opt.diagram = diagram_kind(word[9] ? word + 10 : nullptr);
            } else if (std::strcmp(word, "-o") == 0) {
                if (i + 1 >= argc) usage_error("-o needs a file to write");
                opt.output = argv[++i];
            } else if (std::strcmp(word, "-s") == 0) {
                if (i + 1 >= argc) usage_error("-s needs a storm motion DIR/SPEED");
                if (!parse_storm(argv[++i], opt.storm))
                    usage_error("storm motion \"" + sound::printable(argv[i]) +
                                "\" is not DIR/SPEED (0 to 360 degrees, 0 to 300 knots)");
                opt.storm_given = true;
            } else if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0) {
                std::fputs(usage().c_str(), stdout);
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
    if (opt.json && opt.diagram) usage_error("-j and --diagram: one output at a time");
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

// The suite's file names: "-" is a standard stream, "~user/..." a home
// directory, "|command" a command. Null, said on standard error, when it
// cannot be opened.
std::FILE *open_file(const char *file, const char *mode, const std::string &name) {
    std::FILE *fp = FILE_open(file, mode);
    if (!fp) MESS_print(M_ERROR, "qorsound: cannot open %s: %s\n", name.c_str(), std::strerror(errno));
    return fp;
}

}  // namespace

int main(int argc, char **argv) {
    QOR_print_version(argc, argv, "qorsound");
    const Options opt = parse_arguments(argc, argv);

    // The suite's settings from the defaults files and the environment only:
    // the command line is not the suite's option grammar.
    static char *settings_argv[] = {argv[0], nullptr};
    RES_init(1, settings_argv, res_key, res_pos);

    // Standard input without a file.
    const char *file = opt.file ? opt.file : "-";
    const std::string name = FILE_is_stdio(file) ? "stdin" : sound::printable(file);
    std::FILE *fp = open_file(file, "r", name);
    if (!fp) return kStatusBadInput;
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
    std::string picture;
    if (opt.diagram) {
        // Drawn before the output is opened: a sounding that gives no
        // picture leaves no file behind.
        sound::DiagramResult drawn = sound::draw_diagram(*opt.diagram, read.sounding, analysis);
        if (drawn.svg.empty()) {
            MESS_print(M_ERROR, "qorsound: %s: %s\n", name.c_str(), drawn.problem.c_str());
            return kStatusBadInput;
        }
        picture = std::move(drawn.svg);
    }

    const char *output = opt.output ? opt.output : "-";
    const std::string out_name = FILE_is_stdio(output) ? "the output" : sound::printable(output);
    std::FILE *out = open_file(output, "w", out_name);
    if (!out) return kStatusBadInput;
    int written = 0;
    if (opt.diagram)
        written = std::fwrite(picture.data(), 1, picture.size(), out) == picture.size() ? 0 : -1;
    else
        written = opt.json ? sound::write_json(out, read.sounding, analysis)
                           : sound::write_report(out, read.sounding, analysis);
    if (FILE_close(out) != 0) written = -1;
    if (written != 0) {
        MESS_print(M_ERROR, "qorsound: cannot write %s\n", out_name.c_str());
        return kStatusBadInput;
    }
    return 0;
}
