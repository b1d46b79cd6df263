// qormap: a filter that puts points on a map. Each line of standard input
// holds one point, "lat lon" (with -i a plane point "x y"); each point is
// written, transformed, on a line of standard output, or "-9999 -9999"
// when the map cannot show it. The map is any domain the suite accepts: a
// region name or a domain text.
//
// Settings that every program of the suite reads (where region and
// location files are, the message level) come from the defaults files and
// the environment; the command line is the filter's own.

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qor.h"
#include "qorgrd.h"
#include "qorresrc.h"

namespace {

// Exit statuses besides 0.
constexpr int kStatusBadLines = 1; // some lines were refused, or output failed
constexpr int kStatusUsage = 2;
constexpr int kStatusBadDomain = 43;

constexpr std::size_t kLineMax = 1024; // characters of an input line
constexpr float kMissing = QOR_MISSING;

const res_type res_key[] = {RES_batch, RES_message, RES_file_path, RES_city_file, RES_null};
const res_type res_pos[] = {RES_null};

const char kUsage[] =
    "usage: qormap [-i] DOMAIN\n"
    "Reads one point a line from standard input, \"lat lon\" (with -i a plane\n"
    "point \"x y\"), and writes its plane coordinates (with -i its latitude and\n"
    "longitude), or \"-9999 -9999\" for a point the map cannot show.\n"
    "DOMAIN is a region name or a domain text, such as ps:-105,60,-105,25,17,1,1.\n"
    "  -i         from the plane to the earth\n"
    "  -h         this help\n"
    "  --version  the version\n";

struct Options {
    bool inverse = false;
    const char *domain = nullptr;
};

[[noreturn]] void usage_error(const char *what, const char *word) {
    std::fprintf(stderr, "qormap: %s %s\n%s", what, word, kUsage);
    std::exit(kStatusUsage);
}

// A word is an option when a dash is followed by a letter, so that a domain
// text such as -40,170 is not one.
bool is_option(const char *word) {
    return word[0] == '-' && (std::isalpha(static_cast<unsigned char>(word[1])) ||
                              (word[1] == '-' && word[2] != '\0'));
}

Options parse_arguments(int argc, char **argv) {
    Options opt;
    bool options_over = false;
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        if (!options_over && std::strcmp(word, "--") == 0) {
            options_over = true;
        } else if (!options_over && is_option(word)) {
            if (std::strcmp(word, "-i") == 0) {
                opt.inverse = true;
            } else if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0) {
                std::fputs(kUsage, stdout);
                std::exit(0);
            } else if (std::strcmp(word, "--version") == 0) {
                std::printf("qormap %s\n", QOR_version());
                std::exit(0);
            } else {
                usage_error("unknown option", word);
            }
        } else if (opt.domain) {
            usage_error("one domain only; also given:", word);
        } else {
            opt.domain = word;
        }
    }
    if (!opt.domain) usage_error("no domain", "given");
    return opt;
}

// Installs the domain, or ends the program with the library's
// invalid-domain message. A region name that is found nowhere is invalid
// too, and so is a projection that has no transform: the probe's outputs
// stay as they were.
void install_domain(const char *text) {
    Domain dom;
    const int result = DOM_decode(text, &dom);
    if (result == -1 || dom.proj == -1) {
        MESS_print(M_ERROR, "Invalid domain\n");
        QOR_exit(kStatusBadDomain);
    }
    MAP_domain(&dom);
    float x = FLT_MAX, y = FLT_MAX;
    MAP_tran(1.0f, 1.0f, &x, &y);
    if (x == FLT_MAX && y == FLT_MAX) {
        MESS_print(M_ERROR, "qormap: projection code %d has no transform\n", dom.proj);
        QOR_exit(kStatusBadDomain);
    }
}

// Reads one line of at most kLineMax characters into line; the rest of a
// longer line is passed over and `cut` set. False at the end of the input.
bool read_line(std::string &line, bool &cut) {
    line.clear();
    cut = false;
    int c = std::getchar();
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getchar()) {
        if (line.size() < kLineMax)
            line += static_cast<char>(c);
        else
            cut = true;
    }
    return true;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One finite number at p, moving p past it.
bool read_number(const char *&p, double &value) {
    char *end = nullptr;
    errno = 0;
    value = std::strtod(p, &end);
    if (end == p || errno == ERANGE || !std::isfinite(value)) return false;
    p = end;
    return true;
}

// Two numbers, separated by blanks or a comma, with blanks around.
bool read_pair(const std::string &line, double &a, double &b) {
    const char *p = line.c_str();
    while (blank(*p)) ++p;
    if (!read_number(p, a)) return false;
    if (!blank(*p) && *p != ',') return false;
    while (blank(*p)) ++p;
    if (*p == ',') ++p;
    while (blank(*p)) ++p;
    if (!read_number(p, b)) return false;
    while (blank(*p)) ++p;
    return *p == '\0';
}

bool skipped(const std::string &line) {
    std::size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    return i == line.size() || line[i] == '#';
}

bool earth_projection(int proj) { return proj >= 1 && proj <= 9; }

// The transformed pair, or the missing pair; %.9g gives a float back
// exactly, and adding 0 writes a negative zero as 0.
void write_point(float a, float b) {
    if (!std::isfinite(a) || !std::isfinite(b) || a == kMissing || b == kMissing)
        std::fputs("-9999 -9999\n", stdout);
    else
        std::printf("%.9g %.9g\n", a + 0.0, b + 0.0);
}

// Transforms one line; false when the line is refused (with a message).
bool transform_line(const std::string &line, long number, bool inverse) {
    double a, b;
    if (!read_pair(line, a, b)) {
        MESS_print(M_ERROR, "qormap: line %ld: expected two numbers\n", number);
        return false;
    }
    const float fa = static_cast<float>(a), fb = static_cast<float>(b);
    if (!std::isfinite(fa) || !std::isfinite(fb)) {
        MESS_print(M_ERROR, "qormap: line %ld: number out of range\n", number);
        return false;
    }
    if (inverse) {
        // Without a projection the plane is the earth: the inverse leaves
        // its outputs as they are.
        float lat = fa, lon = fb;
        MAP_untran(fa, fb, &lat, &lon);
        write_point(lat, lon);
        return true;
    }
    if (earth_projection(MAP_get_proj()) && std::fabs(a) > 90.0) {
        MESS_print(M_ERROR, "qormap: line %ld: latitude %g is not between -90 and 90\n", number, a);
        return false;
    }
    float x = kMissing, y = kMissing;
    MAP_tran(fa, fb, &x, &y);
    write_point(x, y);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    const Options opt = parse_arguments(argc, argv);

    // The suite's settings from the defaults files and the environment
    // only: the command line is not the suite's option grammar.
    static char *settings_argv[] = {argv[0], nullptr};
    RES_init(1, settings_argv, res_key, res_pos);

    install_domain(opt.domain);

    int status = 0;
    std::string line;
    bool cut = false;
    for (long number = 1; read_line(line, cut); ++number) {
        if (cut) {
            MESS_print(M_ERROR, "qormap: line %ld: longer than %d characters\n", number,
                       static_cast<int>(kLineMax));
            status = kStatusBadLines;
            continue;
        }
        if (skipped(line)) continue;
        if (!transform_line(line, number, opt.inverse)) status = kStatusBadLines;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        MESS_print(M_ERROR, "qormap: cannot write the output\n");
        return kStatusBadLines;
    }
    return status;
}
