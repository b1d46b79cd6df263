// Regions and domains: the Domain record, projection words, the comma
// grammar of domain texts with its defaults, the printed form of a domain,
// and the region catalogue (built-in regions, region files, the region menu
// and prompt, and the station priority level derived from a domain's size).
#include <strings.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"
#include "qor.h"
#include "qorcty.h"
#include "qorresrc.h"

namespace {

constexpr float kMissing = QOR_MISSING;

constexpr M_type kTraceOpen = qor::kDebugD;   // files that cannot be opened
constexpr M_type kTraceDomain = qor::kDebugC; // how a domain text was read

// ---------------------------------------------------------------------------
// Text helpers

bool same_word(const char *a, const char *b) { return a && b && qor::iequals(a, b); }

bool has_prefix(const char *text, const char *word, size_t n) {
    return text && strnicmp(text, word, static_cast<int>(n)) == 0;
}

// True when the text begins with a number (blanks, a sign, then a digit or
// a point and a digit): words such as "inf" or "nan" are not numbers here.
bool begins_with_number(const char *s, bool allow_point) {
    while (*s == ' ' || *s == '\t') ++s;
    if (*s == '+' || *s == '-') ++s;
    if (allow_point && *s == '.') ++s;
    return std::isdigit(static_cast<unsigned char>(*s)) != 0;
}

int clamp_to_int(double v) {
    if (std::isnan(v)) return QOR_MISSING;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// A decimal field of a token: empty leaves the field as it is; a token that
// does not begin with a number is refused.
bool read_float(const char *token, float &field) {
    if (!*token) return true;
    if (!begins_with_number(token, true)) return false;
    field = std::strtof(token, nullptr);
    return true;
}

// A decimal integer at the start of a text; beyond the range of int the
// nearest int.
bool parse_int(const char *text, int &value) {
    if (!begins_with_number(text, false)) return false;
    value = clamp_to_int(static_cast<double>(std::strtol(text, nullptr, 10)));
    return true;
}

bool read_int(const char *token, int &field) { return !*token || parse_int(token, field); }

// A colon sub-field: read as a number, anything else counts as 0.
float sub_field_value(const std::string &text) { return std::strtof(text.c_str(), nullptr); }

// ---------------------------------------------------------------------------
// Projection words. Rows are tested in this order; the first word that is a
// prefix of the text (of the length shown, 0 meaning the whole text) gives
// the code. The printed name is what DOM_print writes for the code; the
// first row of a code with a name is used.

struct ProjWord {
    const char *word;    // accepted word; null for a code that is only printed
    size_t length;       // prefix length compared; 0: the whole text
    int code;
    const char *printed; // printed name; null when the code has none
};

constexpr ProjWord kProjWords[] = {
    {"ll", 2, 2, "latlon"},
    {"lat", 3, 2, "latlon"},
    {"polar", 5, 1, "pstereo"},
    {"ps", 2, 1, "pstereo"},
    {"sat", 3, 9, "sat"},
    {"lamb", 4, 4, "lamb"},
    {"lc", 2, 4, "lamb"},
    {"la", 2, 8, "lambaz"},
    {"gn", 2, 6, "gnom"},
    {"or", 2, 5, "ortho"},
    {"mo", 2, 7, "moll"},
    {"me", 2, 3, "merc"},
    {"pix", 3, 99, "pixel"},
    {"xy", 2, 20, "xy"},
    {"xlogy", 5, 22, "xlogp"},
    {"xlogp", 5, 22, "xlogp"},
    {"cat", 3, 24, "cat"},
    {"skewt", 5, 40, "skewt"},
    {"ema", 3, 42, "ema"},
    {"teph", 4, 43, nullptr},
    {"rteph", 5, 44, nullptr},
    {"therm", 5, 40, "skewt"},
    {"stuve", 5, 41, "stuve"},
    {"hodo", 4, 23, "polar"},
    {"vert", 4, 22, "xlogp"},
    {"xp", 0, 25, nullptr},
    {"zoom", 4, 50, "zoom"},
    {"size", 4, 51, nullptr},
    {"miss", 0, QOR_MISSING, nullptr},
    {nullptr, 0, 21, "xz"},
};

constexpr int kProjStereo = 1;
constexpr int kProjZoom = 50;
constexpr int kProjSize = 51;

const char *printed_proj_name(int code) {
    for (const ProjWord &w : kProjWords)
        if (w.code == code && w.printed) return w.printed;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The forms of a domain text, tried in this order; the first whose slots
// take the tokens wins, and its defaults are filled in afterwards.

enum Defaults : unsigned {
    kNoDefaults = 0,
    kStereo = 1 << 0,      // proj = 1
    kStdGrid = 1 << 1,     // nx = 25, ny = 17
    kSquare = 1 << 2,      // dy = dx
    kStdSpacing = 1 << 3,  // dx = dy = 1.2
    kByProjection = 1 << 4 // form 12: depends on the projection code
};

struct Form {
    bool size_first; // only when there are three tokens and the first is "size"
    int slots[8];
    const char *trace;
    unsigned defaults;
    int result;
};

enum : int {
    P = DOM_SLOT_PROJ,
    PLON = DOM_SLOT_PLON,
    ID = DOM_SLOT_ID,
    LAT = DOM_SLOT_CLAT,
    LON = DOM_SLOT_CLON,
    NX = DOM_SLOT_NX,
    NY = DOM_SLOT_NY,
    DX = DOM_SLOT_DX,
    DY = DOM_SLOT_DY,
    REG = DOM_SLOT_REGION
};

constexpr Form kForms[] = {
    {true, {P, NX, NY}, "%2d proj,nx,ny\n", kNoDefaults, 1},
    {false, {P, PLON, LAT, LON, NX, NY, DX, DY}, "%2d proj,plon,clat,clon,nx,ny,dx,dy\n", kNoDefaults, 1},
    {false, {P, LAT, LON, NX, NY, DX, DY}, "%2d proj,clat,clon,nx,ny,dx,dy\n", kNoDefaults, 1},
    {false, {P, PLON, LAT, LON, DX, DY}, "%2d proj,plon,clat,clon,dx,dy\n", kStdGrid, 1},
    {false, {P, LAT, LON, NX, NY, DX}, "%2d proj,clat,clon,nx,ny,dx\n", kSquare, 1},
    {false, {LAT, LON, NX, NY, DX, DY}, "%2d clat,clon,nx,ny,dx,dy\n", kStereo, 1},
    {false, {P, LAT, LON, DX, DY}, "%2d proj,clat,clon,dx,dy\n", kStdGrid, 1},
    {false, {LAT, LON, NX, NY, DX}, "%2d clat,clon,nx,ny,dx\n", kStereo | kSquare, 1},
    {false, {P, LAT, LON, DX}, "%2d proj,clat,clon,dx\n", kStdGrid | kSquare, 1},
    {false, {LAT, LON, NX, NY}, "%2d clat,clon,nx,ny\n", kStereo | kStdSpacing, 1},
    {false, {LAT, LON, DX}, "%2d clat,clon,dx\n", kStereo | kStdGrid | kSquare, 1},
    {false, {P, LAT, LON}, "%2d proj,clat,clon\n", kByProjection, 1},
    {false, {LAT, LON}, "%2d clat,clon\n", kStereo | kStdGrid | kStdSpacing, 1},
    {false, {ID}, "%2d id:###\n", kStereo | kStdGrid | kStdSpacing, 1},
    {false, {REG}, "%2d reg:REG\n", kNoDefaults, 2},
};

void set_std_grid(Domain *d) {
    d->nx = 25;
    d->ny = 17;
}

void set_spacing(Domain *d, float spacing) { d->dx = d->dy = spacing; }

void apply_defaults(unsigned defaults, Domain *d) {
    if (defaults & kStereo) d->proj = kProjStereo;
    if (defaults & kStdGrid) set_std_grid(d);
    if (defaults & kSquare) d->dy = d->dx;
    if (defaults & kStdSpacing) set_spacing(d, 1.2f);
    if (defaults & kByProjection) {
        if (d->proj == kProjSize) {
            // "size,nx,ny": the two numbers are grid sizes, not a centre
            d->nx = d->clat == kMissing ? QOR_MISSING : clamp_to_int(d->clat);
            d->ny = d->clon == kMissing ? QOR_MISSING : clamp_to_int(d->clon);
            d->clat = d->clon = kMissing;
        } else {
            set_spacing(d, d->proj == kProjZoom ? 1.0f : 1.2f);
            set_std_grid(d);
        }
    }
}

// ---------------------------------------------------------------------------
// Region catalogue state

constexpr int kMenuEntries = 23;
constexpr int kMaxFileRegions = 19;
constexpr size_t kNameMax = 20;  // characters of a name kept in the menu
constexpr size_t kAbbrMax = 5;   // characters of an abbreviation kept
constexpr size_t kFieldMax = 79; // characters of any region-file field
constexpr size_t kLineMax = 499; // characters of a region-file line
constexpr int kMaxNesting = 8;   // regions that name regions, at most this deep

struct RegionCatalogue {
    MENU_item menu[kMenuEntries];
    char names[kMaxFileRegions + 2][kNameMax + 1];
    char abbrs[kMaxFileRegions + 2][kAbbrMax + 1];
    int num_regs;
    int reg_menu_type;
    bool built_ins_dropped;
    int priority;
    int loc_prior;
    int prompt_region;
    int nesting; // depth of region texts being decoded inside each other
};

// The built-in regions, the one table of them: polar stereographic, 25 by
// 17 points, pole longitude at the centre longitude. "var" asks for its
// centre. The region menu starts with them and the help lists them.
struct BuiltInRegion {
    const char *abbr;
    const char *name;  // as the region menu shows it
    float clat;
    float clon;
    float spacing;
    bool asked;
};

constexpr BuiltInRegion kBuiltIns[] = {
    {"us", "Contiguous US", 39.0f, -97.0f, 2.3f, false},
    {"ne", "New England", 42.0f, -76.0f, 0.9f, false},
    {"at", "Atlantic", 37.0f, -82.0f, 0.9f, false},
    {"se", "Southeastern", 31.0f, -88.0f, 1.1f, false},
    {"mw", "Midwestern", 43.0f, -93.0f, 1.1f, false},
    {"sp", "Southern Plains", 32.5f, -100.0f, 1.2f, false},
    {"nw", "Northwestern", 44.0f, -112.0f, 1.0f, false},
    {"sw", "Southwestern", 37.0f, -112.0f, 1.0f, false},
    {"var", "Variable", kMissing, kMissing, 1.2f, true},
};
constexpr int kNumBuiltIns = sizeof kBuiltIns / sizeof kBuiltIns[0];

// The catalogue as the program starts: entry 0 goes back, then the
// built-in regions until the first region file is read.
constexpr RegionCatalogue initial_catalogue() {
    RegionCatalogue c{};
    c.menu[0] = MENU_item{"Return to previous menu", "back", 0, {1}};
    for (int i = 0; i < kNumBuiltIns; ++i)
        c.menu[i + 1] = MENU_item{kBuiltIns[i].name, kBuiltIns[i].abbr, 1, {1}};
    c.priority = 3;
    c.loc_prior = 4;
    c.prompt_region = 1;
    return c;
}

// Constant-initialised, so that it is ready before any code runs.
RegionCatalogue g_reg = initial_catalogue();


// Size bounds of the priority levels: a size above the bound gives the level.
struct PriorityStep {
    float above;
    int level;
};

constexpr PriorityStep kPrioritySteps[] = {
    {50.0f, 1}, {25.0f, 2}, {12.5f, 3}, {6.25f, 4}, {3.0f, 5},
};
constexpr int kSmallestLevel = 6;

// ---------------------------------------------------------------------------
// Region files

// The origin of the domain text being decoded: the files it names are as
// trusted as the text. Outside a decode the names come from the program.
struct TextOrigin {
    qor::Origin origin = qor::Origin::kUser;
    std::string source = "the program";
};

TextOrigin &text_origin() {
    static TextOrigin t;
    return t;
}

// Decodes with the files of the text taken from one source while it lives.
class DecodingFrom {
public:
    DecodingFrom(qor::Origin origin, std::string source) : saved_(std::move(text_origin())) {
        text_origin() = TextOrigin{origin, std::move(source)};
    }
    ~DecodingFrom() { text_origin() = std::move(saved_); }
    DecodingFrom(const DecodingFrom &) = delete;
    DecodingFrom &operator=(const DecodingFrom &) = delete;

private:
    TextOrigin saved_;
};

qor::Stream open_region_file(const char *file) {
    if (!file) return {};
    char name[FILE_NAME_LEN] = "";
    if (!FILE_add_path(RES_get("file_path"), file, name)) {
        MESS_print(kTraceOpen, "Region file name too long: %s\n", qor::escaped(file).c_str());
        return {};
    }
    const TextOrigin &from = text_origin();
    const qor::Origin origin = qor::weaker(from.origin, qor::resource_origin("file_path"));
    const std::string source = from.origin == qor::Origin::kUser
                                   ? qor::resource_source("file_path") + " (file_path)"
                                   : from.source;
    qor::Stream fp = qor::open_stream(name, "r", origin, source.c_str());
    if (!fp) MESS_print(kTraceOpen, "Unable to open region file: %s\n", name);
    return fp;
}

// One white-space separated word; at most kFieldMax characters of it are kept
// and the rest of a longer word is passed over, so records stay aligned.
bool read_word(FILE *fp, std::string &word) {
    int c;
    do c = std::getc(fp);
    while (c != EOF && std::isspace(c));
    if (c == EOF) return false;
    word.clear();
    for (; c != EOF && !std::isspace(c); c = std::getc(fp))
        if (word.size() < kFieldMax) word += static_cast<char>(c);
    return true;
}

struct RegionRecord {
    std::string abbr;
    std::string name;
    int flag = 0;
};

// Reads a region file as a stream of four-word records (abbreviation, name,
// menu flag, domain); false at the end or at a flag that is not a number.
bool read_record(FILE *fp, RegionRecord &rec) {
    std::string flag, domain;
    if (!read_word(fp, rec.abbr) || !read_word(fp, rec.name) || !read_word(fp, flag)) return false;
    if (!parse_int(flag.c_str(), rec.flag)) return false;
    read_word(fp, domain);
    return true;
}

// One line of at most kLineMax characters; the rest of a longer line is
// dropped. False at the end of the file.
bool read_line(FILE *fp, std::string &line) {
    line.clear();
    int c = std::getc(fp);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(fp))
        if (line.size() < kLineMax) line += static_cast<char>(c);
    return true;
}


void drop_built_ins() {
    if (g_reg.built_ins_dropped) return;
    for (int i = 1; i <= kMaxFileRegions; ++i) {
        g_reg.menu[i].name = nullptr;
        g_reg.menu[i].abbr = nullptr;
        g_reg.menu[i].disp[0] = 0;
    }
    g_reg.built_ins_dropped = true;
}

// The abbreviation of the first region of the menu, or null when the menu
// has none.
const char *first_region() { return g_reg.menu[1].name ? g_reg.menu[1].abbr : nullptr; }

void load_menu_once() {
    if (g_reg.num_regs == 0) DOM_read_menu("qor.reg");
}

// ---------------------------------------------------------------------------
// Slots of the domain grammar

bool is_id_token(const char *token) { return has_prefix(token, "id:", 3); }

bool fill_projection(const char *token, Domain *d) {
    int code = DOM_proj_str(token);
    if (code == -1) {
        d->proj = 1;
        return false;
    }
    d->proj = code;
    std::vector<std::string> sub = qor::split(token, ':');
    size_t n = sub.size();
    if (n == 2) {
        d->plon = sub_field_value(sub[1]);
    } else if (n >= 3) {
        size_t k = 1;
        if (sub[k] == "e") {
            d->ellipse = 1;
            ++k;
        }
        if (k < n) d->plat = sub_field_value(sub[k++]);
        if (k < n) d->plon = sub_field_value(sub[k++]);
        for (int p = 0; p < 4 && k < n; ++p, ++k)
            if (!sub[k].empty()) d->param[p] = sub_field_value(sub[k]);
    }
    return true;
}

// "id:ID" looks the station up in the default location file, "id:FILE:ID"
// in FILE.
bool fill_station(const char *token, Domain *d) {
    if (!is_id_token(token)) return false;
    std::string rest = token + 3;
    std::string file = "sao.cty";
    std::string id = rest;
    size_t colon = rest.rfind(':');
    if (colon != std::string::npos) {
        if (colon > 0) file = rest.substr(0, colon);
        id = rest.substr(colon + 1);
    }
    float lat = kMissing, lon = kMissing;
    // The location file named in the text is as trusted as the text.
    if (!qor::cty_get_loc(file.c_str(), id.c_str(), &lat, &lon, text_origin().origin,
                          text_origin().source.c_str()))
        return false;
    d->clat = lat;
    d->clon = lon;
    return true;
}

// Decodes a region's domain text into the record. A region file may name a
// region whose text names the first one again; such a loop is cut off and
// the record marked invalid.
// The text was read from a region file, so the files it names are data.
void decode_nested(const char *domain_text, Domain *d, const std::string &file) {
    if (g_reg.nesting >= kMaxNesting) {
        MESS_print(qor::kWarn, "DOM_decode: Regions refer to each other: %s\n",
                   qor::escaped(domain_text).c_str());
        DOM_init(d);
        d->proj = -1;
        return;
    }
    ++g_reg.nesting;
    qor::domain_decode(domain_text, d, qor::Origin::kData, ("region file " + file).c_str());
    --g_reg.nesting;
}

bool fill_region(const char *token, Domain *d) {
    if (std::strncmp(token, "id:", 3) == 0) return false;
    char domain_text[kFieldMax + 1] = "";
    if (std::strncmp(token, "fi:", 3) == 0) {
        if (DOM_search_file(token + 3, nullptr, domain_text)) decode_nested(domain_text, d, token + 3);
        return true;
    }
    if (const char *colon = std::strrchr(token, ':')) {
        std::string file(token, colon);
        const char *reg = colon + 1;
        if (!*reg)
            DOM_read_menu(file.c_str());
        else if (DOM_search_file(file.c_str(), reg, domain_text))
            decode_nested(domain_text, d, file);
        return true;
    }
    if (DOM_search_file("qor.reg", token, domain_text))
        decode_nested(domain_text, d, "qor.reg");
    else if (!DOM_get_def_region(token, d))
        d->proj = -1;
    return true;
}

int decode_text(const char *str, Domain *domain);

bool fill_slot(int slot, const char *token, Domain *d) {
    switch (slot) {
    case DOM_SLOT_PROJ: return fill_projection(token, d);
    case DOM_SLOT_PLON: return read_float(token, d->plon);
    case DOM_SLOT_ID: return fill_station(token, d);
    case DOM_SLOT_CLAT: return read_float(token, d->clat);
    case DOM_SLOT_CLON: return read_float(token, d->clon);
    case DOM_SLOT_NX: return read_int(token, d->nx);
    case DOM_SLOT_NY: return read_int(token, d->ny);
    case DOM_SLOT_DX: return read_float(token, d->dx);
    case DOM_SLOT_DY: return read_float(token, d->dy);
    case DOM_SLOT_REGION: return fill_region(token, d);
    default: return false;
    }
}

bool same_pole(float p1, float c1, float p2, float c2) {
    return p1 == p2 || (p1 == kMissing && p2 == c1) || (p2 == kMissing && p1 == c2);
}

bool same_params(const Domain *a, const Domain *b) {
    for (int i = 0; i < 5; ++i)
        if (a->param[i] != b->param[i]) return false;
    return a->ellipse == b->ellipse;
}

// The domain text of a resource: the files it names are as trusted as the
// resource's source.
int decode_resource(const char *key, const char *text, Domain *domain) {
    return qor::domain_decode(text, domain, qor::resource_origin(key), qor::resource_source(key).c_str());
}

// The first region of the menu, which came from a region file.
int decode_first_region(Domain *domain) {
    return qor::domain_decode(first_region(), domain, qor::Origin::kData, "the region menu");
}

int fatal_if_invalid(int result) {
    if (result == -1) {
        MESS_print(qor::kError, "Invalid domain\n");
        QOR_exit(43);
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------
// The Domain record and the grammar

extern "C" int DOM_init(Domain *domain) {
    if (!domain) return 0;
    domain->proj = QOR_MISSING;
    domain->plat = domain->plon = kMissing;
    for (float &p : domain->param) p = kMissing;
    domain->clat = domain->clon = kMissing;
    domain->dx = domain->dy = kMissing;
    domain->nx = domain->ny = QOR_MISSING;
    domain->ellipse = 0;
    return 0;
}

extern "C" int DOM_proj_str(const char *proj) {
    if (!proj) return -1;
    for (const ProjWord &w : kProjWords) {
        if (!w.word) continue;
        bool match = w.length == 0 ? same_word(proj, w.word) : has_prefix(proj, w.word, w.length);
        if (match) return w.code;
    }
    return -1;
}

extern "C" int DOM_set_params(int paramc, char *const *paramv, Domain *domain, int i1, int i2,
                              int i3, int i4, int i5, int i6, int i7, int i8) {
    return qor::guarded<int>(-1, [&]() -> int {
        if (paramc <= 0 || !paramv || !domain) return -1;
        std::vector<int> slots;
        for (int code : {i1, i2, i3, i4, i5, i6, i7, i8}) {
            if (code == DOM_SLOT_END) break;
            slots.push_back(code);
        }
        auto token = [&](size_t k) { return paramv[k] ? paramv[k] : ""; };
        // A station identifier in a centre-latitude position stands for the
        // latitude and longitude pair.
        for (size_t k = 0; k < slots.size() && k < static_cast<size_t>(paramc); ++k) {
            if (slots[k] != DOM_SLOT_CLAT || !is_id_token(token(k))) continue;
            slots[k] = DOM_SLOT_ID;
            if (k + 1 < slots.size() && slots[k + 1] == DOM_SLOT_CLON) slots.erase(slots.begin() + k + 1);
        }
        if (slots.size() != static_cast<size_t>(paramc)) return -1;

        DOM_init(domain);
        if (same_word(token(0), "miss") || same_word(token(0), "none")) return 0;
        for (size_t k = 0; k < slots.size(); ++k)
            if (!fill_slot(slots[k], token(k), domain)) return slots[k];
        return 0;
    });
}

extern "C" int DOM_decode(const char *str, Domain *domain) {
    // A domain text handed in by a program may have come from anywhere: the
    // files it names are taken as data.
    return qor::domain_decode(str, domain, qor::Origin::kData, "a domain text");
}

int qor::domain_decode(const char *str, Domain *domain, Origin origin, const char *source) {
    if (!domain) return -1;
    DOM_init(domain);
    if (!str || !*str || same_word(str, "miss")) return QOR_MISSING;
    return guarded(-1, [&] {
        DecodingFrom from(origin, source ? source : "a domain text");
        return decode_text(str, domain);
    });
}

namespace {

int decode_text(const char *str, Domain *domain) {
    std::vector<std::string> tokens = qor::split(str, ',');
    std::vector<char *> argv;
    for (std::string &t : tokens) argv.push_back(t.data());
    int argc = static_cast<int>(argv.size());
    MESS_print(kTraceDomain, "******** PARSING DOMAIN: %d %s\n", argc, qor::escaped(str).c_str());

    int result = -1;
    for (const Form &form : kForms) {
        if (form.size_first && !(argc == 3 && same_word(argv[0], "size"))) continue;
        const int *s = form.slots;
        if (DOM_set_params(argc, argv.data(), domain, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]) != 0)
            continue;
        MESS_print(kTraceDomain, form.trace, 0);
        apply_defaults(form.defaults, domain);
        result = form.result;
        break;
    }
    if (result == -1) MESS_print(qor::kWarn, "DOM_decode: Invalid plot domain\n");

    FLAG_set(FLAG_SLOT_DOMAIN, result);
    FILE_set_key('r', str);
    DOM_set_base_prior(domain->dy * (static_cast<float>(domain->ny) - 1.0f));
    return result;
}

}  // namespace

extern "C" int DOM_print(M_type mess, const Domain *domain) {
    return qor::guarded<int>(0, [&]() -> int {
        if (!domain || !MESS_check(mess)) return 0;
        std::string text;
        if (const char *name = printed_proj_name(domain->proj)) text = name;
        if (domain->ellipse) text += ":e";
        char buf[64];
        for (float v : {domain->plat, domain->plon, domain->param[0], domain->param[1], domain->param[2]}) {
            if (v == kMissing)
                text += ":";
            else {
                std::snprintf(buf, sizeof buf, ":%3.3f", v);
                text += buf;
            }
        }
        char tail[256];
        std::snprintf(tail, sizeof tail, ",%3.3f,%3.3f,%d,%d,%4.4f,%4.4f\n", domain->clat, domain->clon,
                      domain->nx, domain->ny, domain->dx, domain->dy);
        text += tail;
        MESS_print(mess, "%s", text.c_str());
        return 0;
    });
}

extern "C" int DOM_comp(const Domain *dom1, const Domain *dom2) {
    if (!dom1 || !dom2) return 0;
    const Domain &a = *dom1, &b = *dom2;
    return a.proj == b.proj && a.clat == b.clat && same_pole(a.plat, a.clat, b.plat, b.clat) &&
           a.clon == b.clon && same_pole(a.plon, a.clon, b.plon, b.clon) && a.dx == b.dx &&
           a.dy == b.dy && a.nx == b.nx && a.ny == b.ny && same_params(dom1, dom2);
}

extern "C" int DOM_comp_proj(const Domain *dom1, const Domain *dom2) {
    if (!dom1 || !dom2) return 0;
    const Domain &a = *dom1, &b = *dom2;
    return a.proj == b.proj && same_pole(a.plat, a.clat, b.plat, b.clat) &&
           same_pole(a.plon, a.clon, b.plon, b.clon) && same_params(dom1, dom2);
}

extern "C" float DOM_aspect(const Domain *domain) {
    if (!domain || domain->nx <= 1 || domain->ny <= 1) return 1.0f;
    return static_cast<float>(domain->nx - 1) / static_cast<float>(domain->ny - 1);
}

// ---------------------------------------------------------------------------
// Region files

extern "C" int DOM_read_menu(const char *file) {
    return qor::guarded<int>(0, [&]() -> int {
        drop_built_ins();
        qor::Stream fp = open_region_file(file);
        if (!fp) return 0;
        int i = 1;
        RegionRecord rec;
        while (i <= kMaxFileRegions && read_record(fp.get(), rec)) {
            MENU_item &entry = g_reg.menu[i];
            qor::copy_text(g_reg.abbrs[i], kAbbrMax + 1, rec.abbr);
            qor::copy_text(g_reg.names[i], kNameMax + 1, rec.name);
            entry.abbr = g_reg.abbrs[i];
            entry.name = g_reg.names[i];
            entry.disp[0] = rec.flag;
            if (rec.flag == 0) continue; // not in the menu: the next record takes this entry
            for (char *c = g_reg.names[i]; *c; ++c)
                if (*c == '_') *c = ' ';
            entry.index = i;
            ++i;
        }
        g_reg.num_regs = i;
        g_reg.menu[i].name = nullptr;
        return 1;
    });
}

extern "C" int DOM_search_file(const char *file, const char *str, char *domstr) {
    return qor::guarded<int>(0, [&]() -> int {
        qor::Stream fp = open_region_file(file);
        if (!fp) return 0;
        std::string line;
        while (read_line(fp.get(), line) && !line.empty()) {
            if (line[0] == '#') continue;
            std::vector<std::string> words = qor::words(line);
            if (words.empty()) return 0;
            int flag = 0;
            bool full = words.size() >= 4 && parse_int(words[2].c_str(), flag);
            // A field over the limit would be cut into a different domain text:
            // the line is refused instead.
            bool too_long = words[0].size() > kFieldMax || (full && words[3].size() > kFieldMax);
            if (too_long) {
                MESS_print(qor::kWarn, "DOM_search_file: Field longer than %d characters skipped\n",
                           static_cast<int>(kFieldMax));
                continue;
            }
            if (!full) {
                // A one-word file is a bare domain text, whatever is asked for.
                if (domstr) qor::copy_text(domstr, kFieldMax + 1, words[0]);
                return 1;
            }
            if (!str || same_word(str, words[0].c_str())) {
                if (domstr) qor::copy_text(domstr, kFieldMax + 1, words[3]);
                return 1;
            }
        }
        return 0;
    });
}

extern "C" int DOM_print_file(const char *file) {
    return qor::guarded<int>(0, [&]() -> int {
        qor::Stream fp = open_region_file(file);
        if (!fp) return 0;
        MESS_print(M_PRINT, " Abbr    Description\n");
        RegionRecord rec;
        while (read_record(fp.get(), rec)) MESS_print(M_PRINT, "%-8s %-50s\n", rec.abbr.c_str(), rec.name.c_str());
        return 0;
    });
}

extern "C" int DOM_get_def_region(const char *region, Domain *domain) {
    return qor::guarded<int>(0, [&]() -> int {
        if (!domain) return 0;
        domain->proj = kProjStereo;
        set_std_grid(domain);
        set_spacing(domain, 1.2f);
        const BuiltInRegion *found = nullptr;
        for (const BuiltInRegion &r : kBuiltIns) {
            if (same_word(region, r.abbr)) {
                found = &r;
                break;
            }
        }
        if (!found) return 0;
        if (found->asked) {
            domain->clat = QOR_promptf("Enter the central latitude: ");
            domain->clon = QOR_promptf("Enter the central longitude: ");
        } else {
            domain->clat = found->clat;
            domain->clon = found->clon;
        }
        set_spacing(domain, found->spacing);
        domain->plon = domain->clon;
        DOM_set_base_prior(domain->dy * static_cast<float>(domain->ny - 1));
        FLAG_set(FLAG_SLOT_DOMAIN, 1);
        return 1;
    });
}

// ---------------------------------------------------------------------------
// Choosing a region

extern "C" int DOM_get_region(Domain *domain, int flag) {
    return qor::guarded<int>(-1, [&]() -> int {
        DOM_init(domain);
        if (flag == 1 || flag == 3 || flag == 4)
            if (const char *plot = RES_get("plot_domain")) return decode_resource("plot_domain", plot, domain);
        if (const char *region = RES_get("region")) return decode_resource("region", region, domain);
        if (flag != 4) return 0;
        load_menu_once();
        return decode_first_region(domain);
    });
}

extern "C" int DOM_get_grid_domain(Domain *domain) {
    return qor::guarded<int>(-1, [&]() -> int {
        DOM_init(domain);
        for (const char *key : {"grid_domain", "region", "plot_domain"})
            if (const char *text = RES_get(key)) return decode_resource(key, text, domain);
        return 0;
    });
}

extern "C" int DOM_prompt_region(Domain *domain, int flag) {
    return qor::guarded<int>(-1, [&]() -> int {
        if (!g_reg.prompt_region) return 0;
        const char *plot = RES_get("plot_domain");
        if (flag == 1 && plot) {
            DOM_init(domain);
            int result = fatal_if_invalid(decode_resource("plot_domain", plot, domain));
            g_reg.prompt_region = 0;
            if (result > 0) return result;
        }
        if (const char *region = RES_get("region")) {
            int result = fatal_if_invalid(decode_resource("region", region, domain));
            g_reg.prompt_region = 0;
            if (result > 0) return result;
        }
        load_menu_once();
        if (FLAG_batch()) {
            int result = fatal_if_invalid(decode_first_region(domain));
            g_reg.prompt_region = 0;
            return result;
        }
        for (int attempt = 0; attempt < 5; ++attempt) {
            char answer[80] = "";
            int choice = MENU_process("\n        Region Menu\n", g_reg.menu, g_reg.reg_menu_type,
                                      "Enter the region: ", answer, 3);
            if (same_word(answer, "list")) {
                DOM_print_file("qor.reg");
                continue;
            }
            if (choice == -1) QOR_exit(0);
            if (choice == 0) return 0;
            // Typed at the prompt: the user's own text.
            int result = qor::domain_decode(answer, domain, qor::Origin::kUser, "the region prompt");
            if (result == -1) {
                MESS_print(qor::kWarn, "Invalid domain\n");
                continue;
            }
            if (result == QOR_MISSING || result > 0) return result;
        }
        return -1;
    });
}

std::string qor::builtin_region_list(bool with_last) {
    std::string list;
    for (int i = 0; i < kNumBuiltIns - (with_last ? 0 : 1); ++i) {
        if (!list.empty()) list += ',';
        list += kBuiltIns[i].abbr;
    }
    return list;
}

extern "C" int DOM_set_prompt_region(int val) {
    g_reg.prompt_region = val;
    return 0;
}

extern "C" const char *DOM_get_region_name(int region) {
    if (region < 0 || region >= kMenuEntries) return nullptr;
    return g_reg.menu[region].name;
}

// ---------------------------------------------------------------------------
// Priority levels

extern "C" int DOM_set_base_prior(float size) {
    int level = kSmallestLevel;
    for (const PriorityStep &step : kPrioritySteps) {
        if (size > step.above) {
            level = step.level;
            break;
        }
    }
    // stat_prior shifts the level by one digit ("+2", "-1") or replaces it ("4").
    if (const char *adjust = RES_get("stat_prior")) {
        auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
        if (adjust[0] == '+' && digit(adjust[1]))
            level += adjust[1] - '0';
        else if (adjust[0] == '-' && digit(adjust[1]))
            level -= adjust[1] - '0';
        else if (digit(adjust[0]))
            level = adjust[0] - '0';
    }
    g_reg.priority = level;
    return 0;
}

extern "C" int DOM_set_prior(int prior) {
    g_reg.priority = prior;
    return 0;
}

extern "C" int DOM_get_prior(void) { return g_reg.priority; }

extern "C" int DOM_set_loc_prior(int prior) {
    g_reg.loc_prior = prior;
    return 0;
}

extern "C" int DOM_get_loc_prior(void) { return g_reg.loc_prior; }
