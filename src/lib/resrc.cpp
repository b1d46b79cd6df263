// resrc: the resource store, the key table every program lists its options
// from, start-up decoding of the command line, defaults path, defaults files,
// environment and loop windows, typed conversion of values, and help output.

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <ctime>
#include <deque>
#include <unordered_map>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "internal.h"
#include "qor.h"
#include "qor_testing.h"
#include "qorresrc.h"

namespace {

// ---------------------------------------------------------------------------
// Store state
// ---------------------------------------------------------------------------

struct Resource {
    int index;
    std::string name;
    // The value, a text of the store's pool, or null for a resource present
    // without one.
    std::string *text;
    DEF_convert cvt;
    qor::Origin origin;
    std::string source;
    // Set once the value's text has been handed out: from then on the text
    // stays as it is, and a new value takes a new text of the pool.
    bool lent;

    const char *value() const { return text ? text->c_str() : nullptr; }
};

// Where values are being stored from; the decoding passes set it, and what
// a program stores itself counts as the user's.
struct Source {
    qor::Origin origin = qor::Origin::kUser;
    std::string text = "the program";
};

struct ResourceState {
    // Records in the order in which their names first arrived, and where
    // each name is, so that every lookup takes the same time whatever the
    // store holds. A deque keeps records in place while others are added.
    std::deque<Resource> records;
    std::unordered_map<std::string, std::size_t> where;
    // Every value text the store has made. Texts handed out (RES_get, the
    // CV_string and CV_device conversions) are never changed or freed until
    // the store is cleared, so a caller's pointer stays good when the
    // resource takes a new value.
    std::deque<std::string> pool;
    Source source;
    int clargc = 0;
    char *const *clargv = nullptr;
    // Tags handed to the definition reader are borrowed by it, so their texts
    // must outlive the decoding of the defaults path.
    std::deque<std::string> tags;
};

// Built at first use, so that starting the program costs nothing.
ResourceState &state() {
    static ResourceState s;
    return s;
}

Resource *find_resource(const char *name) {
    if (!name) return nullptr;
    ResourceState &s = state();
    auto it = s.where.find(name);
    return it == s.where.end() ? nullptr : &s.records[it->second];
}

// The record of a name, made (without a value) when it is new.
Resource &record_of(const char *name, int index, DEF_convert cvt) {
    if (Resource *r = find_resource(name)) return *r;
    ResourceState &s = state();
    s.records.push_back(Resource{index, name, nullptr, cvt, s.source.origin, s.source.text, false});
    try {
        s.where.emplace(name, s.records.size() - 1);
    } catch (...) {
        s.records.pop_back();
        throw;
    }
    return s.records.back();
}

// Gives the resource a value (null: none), from the current source.
void set_value(Resource &r, const char *data) {
    ResourceState &s = state();
    if (!data) {
        r.text = nullptr;
    } else if (r.text && !r.lent) {
        *r.text = data;
    } else {
        s.pool.emplace_back(data);
        r.text = &s.pool.back();
        r.lent = false;
    }
    r.origin = s.source.origin;
    r.source = s.source.text;
}

const char *lend(Resource &r) {
    r.lent = true;
    return r.value();
}

// Converts a stored value by a kind (defined with the conversions below).
int convert(Resource &r, void *out, DEF_convert cvt);

// Stores values from one source while it lives.
class FromSource {
public:
    FromSource(qor::Origin origin, std::string text) : saved_(std::move(state().source)) {
        state().source = Source{origin, std::move(text)};
    }
    ~FromSource() { state().source = std::move(saved_); }
    FromSource(const FromSource &) = delete;
    FromSource &operator=(const FromSource &) = delete;

private:
    Source saved_;
};

// ---------------------------------------------------------------------------
// The key table
// ---------------------------------------------------------------------------

// A keyed option's abbreviation, or the positional argument a key takes.
struct Cmd {
    const char *abbr;
    int position;
};
constexpr Cmd abbr(const char *a) { return {a, 0}; }
constexpr Cmd position(int n) { return {nullptr, n}; }

struct KeyDef {
    res_type key;
    const char *def;
    Cmd cmd;
    const char *env;
    DEF_convert cvt;
};

// Keys not listed here have no definition.
constexpr KeyDef kKeyTable[] = {
    {RES_background, "background", abbr("bg"), "qorback", CV_string},
    {RES_batch, "batch", abbr("ba"), "qorbatch", CV_batch},
    {RES_bull_file, "bull_file", abbr("bf"), "qorbullfile", CV_string},
    {RES_city_file, "city_file", abbr("cf"), "qorcity", CV_string},
    {RES_color_clabel, "color_clabel", abbr("cocl"), "qorclrclab", CV_string},
    {RES_color_cloud, "color_cloud", abbr("cocd"), "qorclrcld", CV_string},
    {RES_color_cmap, "color_cmap", abbr("cocm"), "qorclrcmap", CV_string},
    {RES_color_cont, "color_cont", abbr("coco"), "qorclrcont", CV_string},
    {RES_color_data, "color_data", abbr("cod"), "qorclrdata", CV_string},
    {RES_color_fill, "color_fill", abbr("cof"), "qorclrfill", CV_string},
    {RES_color_front, "color_front", abbr("cofr"), "qorclrfront", CV_string},
    {RES_color_grid, "color_grid", abbr("cogr"), "qorclrgrid", CV_string},
    {RES_color_hodo, "color_hodo", abbr("coh"), "qorclrhodo", CV_string},
    {RES_color_hodtxt, "color_hodtxt", abbr("coht"), "qorclrhdtxt", CV_string},
    {RES_color_label, "color_label", abbr("cola"), "qorclrlab", CV_string},
    {RES_color_line, "color_line", abbr("coln"), "qorclrln", CV_string},
    {RES_color_map, "color_map", abbr("com"), "qorclrmap", CV_string},
    {RES_color_pop, "color_pop", abbr("copp"), "qorclrpop", CV_string},
    {RES_color_sound, "color_sound", abbr("cosd"), "qorclrsnd", CV_string},
    {RES_color_table, "color_table", abbr("ct"), "qorclrtbl", CV_string},
    {RES_color_text, "color_text", abbr("cot"), "qorclrtext", CV_string},
    {RES_color_therm, "color_therm", abbr("coth"), "qorclrtherm", CV_string},
    {RES_color_thrmtxt, "color_thrmtxt", abbr("cott"), "qorclrthtxt", CV_string},
    {RES_color_wind, "color_wind", abbr("cowd"), "qorclrwind", CV_string},
    {RES_color_wx, "color_wx", abbr("cowx"), "qorclrwx", CV_string},
    {RES_command, "command", position(10), "qorcommand", CV_strings},
    {RES_commands, "command", abbr("cd"), "qorcommand", CV_string},
    {RES_con_base, "con_base", abbr("cb"), "qorconbase", CV_float},
    {RES_con_interval, "con_interval", abbr("in"), "qorconint", CV_float},
    {RES_con_path, "con_path", abbr("cp"), "qorcon", CV_path},
    {RES_current, "current", abbr("cu"), "qorcurrent", CV_current},
    {RES_data_path, "data_path", abbr("dp"), "qordata", CV_path},
    {RES_draw, "draw", abbr("dr"), "qordraw", CV_draw},
    {RES_decode_hour, "decode_hour", abbr("dh"), "qordecode", CV_string},
    {RES_device, "device", abbr("de"), "qordevice", CV_device},
    {RES_file_param, "file_param", abbr("pf"), "qorfileparam", CV_file_param},
    {RES_file_path, "file_path", abbr("fp"), "qorfile", CV_path},
    {RES_filename, "filename", position(1), "qorfilename", CV_strcpy},
    {RES_filenames, "filename", position(10), "qorfilename", CV_strings},
    {RES_font_list, "font_list", abbr("fl"), "qorfontlist", CV_string},
    {RES_forecast, "forecast", abbr("fc"), "qorforecast", CV_string},
    {RES_geometry, "geometry", abbr("ge"), "qorgeometry", CV_string},
    {RES_grid_num, "grid_num", abbr("gn"), "qorgridnum", CV_string},
    {RES_grid_path, "grid_path", abbr("gp"), "qorgrid", CV_path},
    {RES_grid_type, "grid_type", abbr("gt"), "qorgridtype", CV_int},
    {RES_help, "help", abbr("h"), "qorhelp", CV_help},
    {RES_hour, "hour", abbr("ho"), "qorhour", CV_hour},
    {RES_icon, "icon", abbr("ic"), "qoricon", CV_bool},
    {RES_identifier, "identifier", abbr("id"), "qorident", CV_string},
    {RES_image_path, "image_path", abbr("ip"), "qorimage", CV_string},
    {RES_in_file, "in_file", abbr("if"), "qorinfile", CV_string},
    {RES_in_files, "in_file", abbr("if"), "qorinfile", CV_string},
    {RES_ingestor, "ingestor", abbr("di"), "qoringestor", CV_ingestor},
    {RES_input, "input", abbr("in"), "qorin", CV_string},
    {RES_label, "label", abbr("la"), "qorlabel", CV_string},
    {RES_level, "level", abbr("le"), "qorlevel", CV_string},
    {RES_map_file, "map_file", abbr("mf"), "qormap", CV_string},
    {RES_message, "message", abbr("me"), "qormess", CV_mess},
    {RES_model, "model", abbr("mo"), "qormodel", CV_string},
    {RES_name_conv, "name_conv", abbr("nc"), "qornameconv", CV_name},
    {RES_num_hour, "num_hour", abbr("nh"), "qornumhour", CV_string},
    {RES_object_param, "object_param", abbr("oa"), "qorobject", CV_string},
    {RES_out_file, "out_file", abbr("of"), "qoroutfile", CV_string},
    {RES_output, "output", abbr("ou"), "qorout", CV_string},
    {RES_parameter, "parameter", abbr("pa"), "qorparam", CV_string},
    {RES_plot_domain, "plot_domain", abbr("pd"), "qordomain", CV_domain},
    {RES_plot_format, "plot_format", abbr("fm"), "qorformat", CV_string},
    {RES_plot_param, "plot_param", abbr("pp"), "qorpltparam", CV_string},
    {RES_plot_scale, "plot_scale", abbr("sc"), "qorscale", CV_float},
    {RES_plot_type, "plot_type", abbr("pl"), "qorplot", CV_plot_type},
    {RES_product, "product", abbr("ph"), "qorproduct", CV_string},
    {RES_raw_path, "raw_path", abbr("rp"), "qorraw", CV_path},
    {RES_region, "region", abbr("re"), "qorregion", CV_region},
    {RES_stat_prior, "stat_prior", abbr("pr"), "qorprior", CV_int},
    {RES_state, "state", abbr("st"), "qorstate", CV_string},
    {RES_table, "table", abbr("ta"), "qortable", CV_bool},
    {RES_time, "time", abbr("ft"), "qortime", CV_string},
    {RES_title, "title", abbr("ti"), "qortitle", CV_string},
    {RES_values, "value", position(10), "qorvalue", CV_strings},
    {RES_variable, "variable", abbr("va"), "qorvar", CV_string},
    {RES_watch_path, "watch_path", abbr("wp"), "qorwatch", CV_path},
    {RES_window_num, "window_num", abbr("wn"), "qorwindownum", CV_int},
    {RES_color_watch, "color_watch", abbr("cowa"), "qorclrwatch", CV_string},
    {RES_log_file, "log_file", abbr("lf"), "qorlog", CV_string},
    {RES_grid_domain, "grid_domain", abbr("gd"), "qorgrddomain", CV_domain},
    {RES_inputg, "input", abbr("inp"), "qorin", CV_string},
    {RES_text_path, "text_path", abbr("tp"), "qortext", CV_path},
    {RES_model_path, "model_path", abbr("mp"), "qormpath", CV_path},
    {RES_sat_path, "sat_path", abbr("sp"), "qorsat", CV_path},
};

const KeyDef *find_key(res_type key) {
    for (const KeyDef &k : kKeyTable)
        if (k.key == key) return &k;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Help rows
// ---------------------------------------------------------------------------

// Indents of the lines that follow an option's first line.
constexpr int kUnder = 13; // first description line under an option printed alone
constexpr int kMore = 15;  // every other continuation line
constexpr int kList = 18;  // the list of predefined regions

// A line of a help row: its text, or the list of built-in regions (from
// the region catalogue, which holds the one table of them).
enum class Regions { kNone, kWithEtc, kAll };

struct HelpLine {
    int indent;
    const char *text;
    Regions regions = Regions::kNone;
};

// An option row: " %-10s  description"; a row without a description prints
// its option text alone and its description on the lines that follow.
struct HelpRow {
    res_type key;
    const char *option;
    const char *description;
    HelpLine more[6];
};

#define QOR_DOMAIN_LINES(first)                                                  \
    {kUnder, first}, {kMore, "region=predefined region:"},                       \
        {kList, nullptr, Regions::kWithEtc},                                    \
        {kMore, "proj=projection, clat=central latitude, clon=central longitude,"}, \
        {kMore, "nx,ny=number of gridpoints and dx,dy=grid spacing"}

constexpr HelpRow kHelpTable[] = {
    {RES_help, "-h", "Print this help", {}},
    {RES_batch, "-ba", "Run program in batch mode", {}},
    {RES_message, "-me level", "Message level to be displayed:",
     {{kMore, "none,print,error,warn,mess,out1,*out2,out3,out4,debug"}}},
    {RES_ingestor, "-di name", "Ingestor type: qor,whole,split,ldm,none", {}},
    {RES_name_conv, "-nc type", "Naming convention file name", {}},
    {RES_in_files, "-if type[,...]", "Input data file type", {}},
    {RES_in_file, "-if type", "Input data file type", {}},
    {RES_out_file, "-of type", "Output file type", {}},
    {RES_input, "-in type", "Type of input", {}},
    {RES_inputg, "-in type", "Type of input", {}},
    {RES_output, "-ou type", "Type of output", {}},
    {RES_file_path, "-fp path", "File path", {}},
    {RES_data_path, "-dp path", "Raw data path", {}},
    {RES_con_path, "-cp path", "Converted data path", {}},
    {RES_raw_path, "-rp path", "Raw files path", {}},
    {RES_grid_path, "-gp path", "Gridded data path", {}},
    {RES_watch_path, "-wp path", "Watch file data path", {}},
    {RES_image_path, "-ip path", "Image file path", {}},
    {RES_text_path, "-tp path", "Text file path", {}},
    {RES_model_path, "-mp path", "Model file path", {}},
    {RES_sat_path, "-sp path", "Satellite file path", {}},
    {RES_map_file, "-mf file[,file]", "Map database files", {}},
    {RES_city_file, "-cf file", "City database file name", {}},
    {RES_bull_file, "-bf file", "Bulletin file name", {}},
    {RES_log_file, "-lf file", "Log file name", {}},
    {RES_file_param, "-pf param", "File parameters: use,calc,over,app", {}},
    {RES_current, "-cu [hour]", "Use current data file", {}},
    {RES_hour, "-ho hour", "Actual hour of the file", {}},
    {RES_num_hour, "-nh hour[,step]", "Number of hours to view", {}},
    {RES_decode_hour, "-dh hour", "Actual hour to decode", {}},
    {RES_model, "-mo model", "Specific model to use", {}},
    {RES_grid_type, "-gn number", "Specific grid type (number) to use", {}},
    {RES_grid_num, "-gn number", "Specific grid index in file to use", {}},
    {RES_product, "-ph header", "Specific product header", {}},
    {RES_forecast, "-fc type", "Specific forecast product", {}},
    {RES_state, "-st state", "Specific state to parse", {}},
    {RES_identifier, "-id ident", "Specific station identifier", {}},
    {RES_plot_domain, "-pd region or [proj],clat,clon[,nx,ny][,dx,dy]", nullptr,
     {QOR_DOMAIN_LINES("Output plot domain")}},
    {RES_grid_domain, "-gd region or [proj],clat,clon[,nx,ny][,dx,dy]", nullptr,
     {QOR_DOMAIN_LINES("Grid domain")}},
    {RES_region, "-re region or [proj],clat,clon[,nx,ny][,dx,dy]", nullptr,
     {QOR_DOMAIN_LINES("Region to be used for plotting and gridding"),
      {kMore, nullptr, Regions::kAll}}},
    {RES_time, "-ft time", "Forecast time to be plotted or contoured", {}},
    {RES_level, "-le level", "Vertical level to be plotted or contoured", {}},
    {RES_variable, "-va var", "Variable to be plotted or contoured", {}},
    {RES_stat_prior, "-pr prior", "Priority of stations used in the plot", {}},
    {RES_object_param, "-oa smooth[,radinf,pass,conv,min]", nullptr,
     {{kUnder, "Objective analysis parameters"}}},
    {RES_con_interval, "-in intrvl", "Contour interval", {}},
    {RES_plot_type, "-pl type", "Plot type: cf,lcf,ln,dln,ndln,value,none", {}},
    {RES_draw, "-dr param[,...]", "Draw components: text,data,sum,map,none", {}},
    {RES_parameter, "-pa param[,...]", "Program parameters", {}},
    {RES_table, "-ta", "Prints a table", {}},
    {RES_plot_scale, "-sc scale", "Text and wind vector scale factor", {}},
    {RES_con_base, "-cb base", "Color fill contour/vector base value", {}},
    {RES_plot_format, "-fm format", "Numeric format", {}},
    {RES_plot_param, "-pp param", "Plot parameters", {}},
    {RES_label, "-la label", "Plot labels", {}},
    {RES_color_table, "-ct file", "Color table file name", {}},
    {RES_background, "-bg clr", "Background color", {}},
    {RES_color_text, "-cot clr", "Text color", {}},
    {RES_color_data, "-cod clr", "Data plotting color", {}},
    {RES_color_map, "-com clr", "line map color", {}},
    {RES_color_grid, "-cogr clr", "grid color", {}},
    {RES_color_line, "-coln clr", "Lat-lon line color", {}},
    {RES_color_cmap, "-cocm clr", "Fill map color", {}},
    {RES_color_cont, "-coco clr", "Line contour color", {}},
    {RES_color_label, "-cola clr", "Line label color", {}},
    {RES_color_clabel, "-cocl clr", "Fill label color", {}},
    {RES_color_fill, "-cof clr[,...]", "Fill contour colors", {}},
    {RES_color_front, "-cofr hclr,lclr,cclr,wclr,oclr,tclr", "Front colors", {}},
    {RES_color_watch, "-cowa sclr,tclr", "Watch box colors", {}},
    {RES_color_cloud, "-cocd clr", "Cloud cover symbol colors", {}},
    {RES_color_wind, "-cowd clr", "Wind barb colors", {}},
    {RES_color_wx, "-cowx clr", "Weather symbol colors", {}},
    {RES_color_pop, "-copp clr", "Probablilty of precipitation color", {}},
    {RES_color_sound, "-cosd tclr,tdclr", "Sounding colors", {}},
    {RES_color_therm, "-coth pclr,tclr,daclr,maclr,mrclr", "Thermodynamic diagram colors", {}},
    {RES_color_thrmtxt, "-cott pclr,tclr,daclr,maclr,mrclr", "Thermodynamic diagram text colors",
     {}},
    {RES_color_hodo, "-coh dclr,sclr,hclr", "Hodograph colors", {}},
    {RES_color_hodtxt, "-coht dclr,sclr,hclr", "Hodograph text colors", {}},
    {RES_font_list, "-fl list", "List of fonts to use", {}},
    {RES_window_num, "-de dev[,name]", "VUREror window number", {}},
    {RES_device, "-de dev[,name]", "Output device: d,p,q,w,m", {}},
    {RES_title, "-ti title", "Window title", {}},
    {RES_geometry, "-ge wxh+x+y", "Window geometry", {}},
    {RES_icon, "-ic", "Open window iconified", {}},
    {RES_commands, "-cd cmd[;cmd]", "Commands to be run", {}},
    {RES_command, "command", "Commands to be run", {}},
    {RES_filename, "file", "Input file name", {}},
    {RES_filenames, "file [file...]", "Input file names", {}},
    {RES_values, "val1 val2 ...", "Input values:", {}},
};

#undef QOR_DOMAIN_LINES

const HelpRow *find_help(res_type key) {
    for (const HelpRow &h : kHelpTable)
        if (h.key == key) return &h;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Conversion tables
// ---------------------------------------------------------------------------

struct WordValue {
    const char *word;
    int value;
};

constexpr WordValue kFileParamWords[] = {
    {"use", 3}, {"reuse", 3}, {"over", 1}, {"calc", 1}, {"recalc", 1}, {"app", 2},
};

constexpr WordValue kPlotTypeWords[] = {
    {"raw", 0},    {"none", 99},  {"value", 17}, {"gvalue", 17}, {"cf", 15},
    {"lcf", 16},   {"ln", 12},    {"dln", 13},   {"ndln", 14},   {"vect", 21},
    {"barb", 22},  {"strm", 23},  {"stream", 23}, {"an", 54},    {"number", 54},
    {"pm", 55},    {"skewt", 62}, {"ema", 63},   {"teph", 64},   {"rteph", 65},
    {"stuve", 61}, {"hodo", 69},
};

// Drawing switches by draw word; "text" also sets the border (11).
constexpr WordValue kDrawWords[] = {
    {"none", 12},   {"all", 12},     {"text", 0},     {"text_ul", 1}, {"text_uc", 2},
    {"text_ur", 3}, {"text_ll", 4},  {"text_lc", 5},  {"text_lr", 6}, {"data", 7},
    {"map", 8},     {"grid", 9},     {"sum", 10},     {"bord", 11},
};
constexpr int kPlotBorder = 11;

// Device codes by the first character of the device text.
constexpr WordValue kDeviceCodes[] = {
    {"Pp", 4}, {"HhQq", 5}, {"Mm", 3}, {"Ww", 6},
};
constexpr int kDeviceDefault = 1;

template <size_t N>
const WordValue *find_word(const WordValue (&table)[N], const char *word) {
    for (const WordValue &w : table)
        if (qor::iequals(w.word, word)) return &w;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Times of the hour resource (CV_hour)
// ---------------------------------------------------------------------------

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the number of at most `width` characters at column `at` of `text`,
// when that column holds a digit.
bool read_column(const std::string &text, size_t at, size_t width, int &value) {
    if (at >= text.size() || !is_digit(text[at])) return false;
    const std::string column = text.substr(at, width);
    const char *p = column.c_str();
    return qor::scan_int(p, value);
}

// Reads the numbers of a pattern in the way of scanf: "%" followed by a
// width digit (or none) reads a number into the next field, any other
// character must be there. Stops at the first thing that does not match;
// a number out of range stops it too, leaving its field as it was.
void scan_fields(const char *text, const char *pattern, std::initializer_list<int *> fields) {
    const char *p = text;
    auto field = fields.begin();
    for (const char *f = pattern; *f; ++f) {
        if (*f != '%') {
            if (*p != *f) return;
            ++p;
            continue;
        }
        int width = 0;
        if (is_digit(f[1])) width = *++f - '0';
        ++f;  // the 'd'
        if (field == fields.end() || !qor::scan_int(p, **field++, width)) return;
    }
}

// A count of minutes backwards: the number negated; one that cannot be
// negated counts as not given.
void negate(int &value) {
    if (value == INT_MIN) value = QOR_MISSING;
    else if (value != QOR_MISSING) value = -value;
}

Date parse_hour_text(const char *data) {
    Date d;
    d.year = d.month = d.day = d.jday = d.wday = d.hour = d.min = d.sec = QOR_MISSING;
    const std::string text(data);
    const size_t len = text.size();
    const bool has_colon = text.find(':') != std::string::npos;
    const bool digit_first = len > 0 && is_digit(text[0]);

    if (text[0] == '#') {
        // Fixed columns after the '#': yyyy mm dd hh mm.
        int *parts[] = {&d.year, &d.month, &d.day, &d.hour, &d.min};
        const size_t widths[] = {4, 2, 2, 2, 2};
        size_t at = 1;
        for (int i = 0; i < 5; ++i) {
            if (!read_column(text, at, widths[i], *parts[i])) break;
            at += widths[i];
        }
    } else if (len == 6 && !has_colon) {
        scan_fields(data, "%2d%2d%2d", {&d.month, &d.day, &d.hour});
    } else if (len == 4 && digit_first && !has_colon) {
        scan_fields(data, "%2d%2d", {&d.day, &d.hour});
    } else if (len == 3 && digit_first && !has_colon) {
        scan_fields(data, "%1d%2d", {&d.day, &d.hour});
    } else if (text.find('d') != std::string::npos) {
        scan_fields(data, "%dd%d:%d", {&d.day, &d.hour, &d.min});
    } else if (text[0] == ':') {
        scan_fields(data, ":%d", {&d.min});
    } else if (text.compare(0, 2, "-:") == 0) {
        scan_fields(data + 2, "%d", {&d.min});
        negate(d.min);
    } else {
        scan_fields(data, "%d:%d", {&d.hour, &d.min});
        // "-0:30" means thirty minutes back: the sign belongs to the minutes.
        if (text[0] == '-' && d.hour == 0) {
            d.hour = QOR_MISSING;
            negate(d.min);
        }
    }
    return d;
}

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

void convert_draw(const char *data) {
    const std::vector<std::string> items = qor::split(data, ',');
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string &item = items[i];
        int on = 1;
        size_t skip = 0;
        if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
            on = item[0] == '+';
            skip = 1;
        } else if (i == 0) {
            // An unsigned list names exactly what is drawn.
            FLAG_resetplot(0);
        }
        const WordValue *w = find_word(kDrawWords, item.c_str() + skip);
        if (!w) continue;
        if (qor::iequals(w->word, "none")) {
            FLAG_setplot(w->value, 0);
        } else if (qor::iequals(w->word, "all")) {
            FLAG_setplot(w->value, 1);
        } else {
            FLAG_setplot(w->value, on);
            if (w->value == 0) FLAG_setplot(kPlotBorder, on);
        }
    }
}

bool begins_number(const char *s, bool sign_allowed) {
    return is_digit(s[0]) || (sign_allowed && (s[0] == '-' || s[0] == '+'));
}

int clamp_int(long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

// A float from a text as atof reads it, held to the range of float.
float to_float(const char *data) {
    const double v = std::strtod(data, nullptr);
    if (std::isnan(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

void convert_int(const char *data, int *out) {
    if (!begins_number(data, true)) return;
    if (data[1] == 'x' || data[1] == 'X') {
        // A hexadecimal word of up to 32 bits, taken as its bit pattern.
        char *end = nullptr;
        const unsigned long long v = std::strtoull(data, &end, 16);
        if (end != data && v <= 0xFFFFFFFFULL) *out = static_cast<int>(static_cast<uint32_t>(v));
        return;
    }
    char *end = nullptr;
    long v = std::strtol(data, &end, 10);
    if (end != data) *out = clamp_int(v);
}

char *convert_path(const char *data) {
    if (qor::iequals(data, "none")) return static_cast<char *>(std::calloc(1, 1));
    const size_t n = std::strlen(data);
    char *path = static_cast<char *>(std::malloc(n + 2));
    if (!path) return nullptr;
    std::memcpy(path, data, n + 1);
    if (n > 0 && path[n - 1] != '/') {
        path[n] = '/';
        path[n + 1] = '\0';
    }
    return path;
}

void convert_device(const char *data, const char **out) {
    const std::vector<std::string> items = qor::split(data, ',');
    if (items.empty()) {
        FLAG_set(FLAG_SLOT_DEVICE, kDeviceDefault);
        return;
    }
    FLAG_set(FLAG_SLOT_DEVICE, RES_set_device(items[0].c_str()));
    if (items.size() >= 2) *out = std::strchr(data, ',') + 1;
}

// ---------------------------------------------------------------------------
// Start-up decoding
// ---------------------------------------------------------------------------

constexpr size_t kNameSize = 50;   // option and defaults-entry names: 49 characters
constexpr size_t kValueSize = 200; // values from files, environment, loop window: 199
constexpr size_t kReplySize = 200; // one loop-window message
constexpr unsigned kQueryAlarm = 100;
constexpr M_type kTrace = qor::kDebugD;
constexpr M_type kListing = M_PRINT & M_SUB_D;
constexpr const char *kDefaultPath = ".:/home/qor/etc:/usr/local/qor/etc";

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text after the dashes of an option word, or null for any other word.
const char *option_text(const char *word) {
    if (word[0] != '-') return nullptr;
    if (is_ascii_letter(word[1])) return word + 1;
    if (word[1] == '-' && is_ascii_letter(word[2])) return word + 2;
    return nullptr;
}

bool is_option(const char *word) { return word && option_text(word) != nullptr; }

// One option word with its name and value; the value may come from the
// following word, which is then consumed.
struct Option {
    std::string name;
    const char *value = nullptr;
    bool value_from_next = false;
    bool one_dash = false;
};

Option read_option(int argc, char *const *argv, int &i) {
    Option opt;
    const char *word = argv[i];
    const char *text = option_text(word);
    opt.one_dash = text == word + 1;
    const char *eq = std::strchr(text, '=');
    size_t len = eq ? static_cast<size_t>(eq - text) : std::strlen(text);
    if (len > kNameSize - 1) len = kNameSize - 1;
    opt.name.assign(text, len);
    if (eq) {
        opt.value = eq + 1;
    } else if (i + 1 < argc && argv[i + 1] && !is_option(argv[i + 1])) {
        opt.value = argv[++i];
        opt.value_from_next = true;
    }
    return opt;
}

bool is_leading_part(const std::string &part, const char *word, bool ignore_case) {
    if (part.empty() || part.size() > std::strlen(word)) return false;
    return ignore_case ? qor::istarts_with(word, part)
                       : std::strncmp(part.c_str(), word, part.size()) == 0;
}

bool begins_with(const std::string &text, const char *prefix, bool ignore_case) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    return ignore_case ? qor::istarts_with(text, prefix)
                       : std::strncmp(text.c_str(), prefix, n) == 0;
}

// The options that decide where defaults come from: -name and -default/-df.
bool names_program(const std::string &name, bool ignore_case) {
    return is_leading_part(name, "name", ignore_case);
}
bool names_defaults(const std::string &name, bool ignore_case) {
    return begins_with(name, "default", ignore_case) || begins_with(name, "df", ignore_case);
}

// The definition array given to decoding, up to its terminator.
struct Definitions {
    RES_defobj *table;
    int count;

    bool active(int i) const { return table[i].def[0] != '\0'; }
    int position(int i) const { return RES_cmd_position(table[i].cmd); }
    bool keyed(int i) const { return active(i) && position(i) == 0 && table[i].cmd; }
};

// Takes -name and -default (or -df) before anything else, in the one-dash
// and the two-dash forms alike.
void pre_scan(int argc, char *const *argv) {
    FromSource from(qor::Origin::kUser, "the command line");
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || !is_option(argv[i])) continue;
        const Option opt = read_option(argc, argv, i);
        if (!opt.value) continue;
        if (names_program(opt.name, false)) {
            RES_new(QOR_MISSING, "name", opt.value, CV_string);
            DEF_name(opt.value);
        } else if (names_defaults(opt.name, false)) {
            RES_new(QOR_MISSING, "default", opt.value, CV_string);
        }
    }
}

void read_defaults_file(const Definitions &defs, const char *file) {
    // The file's name has the origin of the search path; what the file holds
    // is data.
    if (qor::def_open(file, qor::resource_origin("default"), "the defaults search path") != 0) return;
    FromSource from(qor::Origin::kData, "defaults file " + qor::def_file_name());
    char name[kNameSize];
    char value[kValueSize];
    while (DEF_get(name, value) > 0) {
        name[kNameSize - 1] = '\0';
        value[kValueSize - 1] = '\0';
        bool matched = false;
        for (int i = 0; i < defs.count; ++i) {
            if (!defs.active(i) || !DEF_cmp(defs.table[i].def, name)) continue;
            MESS_print(kTrace, "RESRC: %s=%s\n", name, value);
            RES_new(i, defs.table[i].def, value, defs.table[i].cvt);
            matched = true;
        }
        if (!matched && DEF_valid(name)) {
            char own[kNameSize] = "";
            DEF_parse_name(name, own);
            own[kNameSize - 1] = '\0';
            RES_new(QOR_MISSING, own, value, CV_string);
        }
    }
    DEF_close();
}

// A connected loop window.
struct Window {
    int queue = 0;
    int conn = 0;
    bool connected = false;
    std::string name; // "loop window N", where its answers came from
};

// Every answer of a window is bounded: each wait by the channel's own guard,
// and the whole answer by a number of lines and a time, so that a window
// that keeps sending "more to come" cannot keep the program for ever.
constexpr int kMaxAnswerLines = 1000;

class Answer {
public:
    Answer() : deadline_(std::time(nullptr) + kQueryAlarm) {}
    // One reply of the window: its code (0 = a line with more to come).
    int next(const Window &w, char (&reply)[kReplySize]) {
        if (++lines_ > kMaxAnswerLines || std::time(nullptr) > deadline_) qor::window_not_responding();
        return MQ_get(w.queue, w.conn, reply);
    }

private:
    std::time_t deadline_;
    int lines_ = 0;
};

// Sends one request; its text is passed whole, never as a format.
void send_request(const Window &w, const std::string &text) {
    MQ_put(w.queue, w.conn, "%s", text.c_str());
}

void read_answer(const Window &w) {
    char reply[kReplySize];
    Answer answer;
    while (answer.next(w, reply) == 0) {
    }
}

void set_request(const Window &w, const char *name, const char *value) {
    send_request(w, std::string("set res ") + name + " " + (value ? value : ""));
}

// Reads the window's answers to "query res" for one resource; true when a
// value line was stored.
bool read_query_replies(const Window &w, const Definitions &defs, int i) {
    bool stored = false;
    char reply[kReplySize];
    Answer answer;
    int r;
    while ((r = answer.next(w, reply)) == 0) {
        reply[kValueSize - 1] = '\0';
        if (reply[0] == '\0' || reply[0] == '!' || reply[0] == '\n') continue;
        // A value line ends with its line end; a last line without one
        // keeps all its characters.
        const size_t len = std::strlen(reply);
        if (reply[len - 1] == '\n') reply[len - 1] = '\0';
        FromSource from(qor::Origin::kData, w.name);
        RES_new(i, defs.table[i].def, reply, defs.table[i].cvt);
        stored = true;
    }
    if (r == -3) MESS_print(qor::kWarn, "VUReror not running!\n");
    return stored;
}

// Opens and connects the loop window of a '#' entry and exchanges the
// program's resources with it.
Window talk_to_window(const Definitions &defs, const char *number) {
    Window w;
    long num = 0;
    if (!qor::parse_long(number, 0, INT_MAX, num)) {
        MESS_print(qor::kWarn, "VUReror window: %s not running or no message queue exists\n",
                   qor::escaped(number).c_str());
        return w;
    }
    const int queue = MQ_open(static_cast<int>(num));
    if (queue == -1) {
        if (errno == ENOENT)
            MESS_print(qor::kWarn, "VUReror window: %s not running or no message queue exists\n", number);
        else
            MESS_print(qor::kWarn, "VUReror window: %s unable to connect\n", number);
        return w;
    }
    const int conn = MQ_connect(queue);
    if (conn == -1) {
        MESS_print(qor::kWarn, "VUReror window: %s unable to connect\n", number);
        return w;
    }
    w = Window{queue, conn, true, std::string("loop window ") + number};

    for (int i = 0; i < defs.count; ++i)
        if (defs.active(i)) send_request(w, std::string("query res ") + defs.table[i].def);

    int pending = 0;
    for (int i = 0; i < defs.count; ++i) {
        if (!defs.active(i)) continue;
        if (read_query_replies(w, defs, i)) continue;
        // The window does not know this resource: tell it ours.
        if (const char *value = RES_get(defs.table[i].def)) {
            set_request(w, defs.table[i].def, value);
            ++pending;
        }
    }
    for (; pending > 0; --pending) read_answer(w);
    return w;
}

Window read_defaults_path(const Definitions &defs) {
    const char *given = RES_get("default");
    const std::string path = given ? given : kDefaultPath;
    std::vector<std::string> entries = qor::split(path, ':');
    if (entries.empty()) entries.emplace_back(); // names no file: ./.qordef

    DEF_clr_tag();
    state().tags.clear();
    Window window;
    for (const std::string &entry : entries) {
        if (!entry.empty() && entry[0] == '+') {
            state().tags.push_back(entry.substr(1));
            DEF_tag(state().tags.back().c_str());
        } else if (!entry.empty() && entry[0] == '#') {
            // Only the last window of the path stays connected.
            window = talk_to_window(defs, entry.c_str() + 1);
        } else {
            read_defaults_file(defs, entry.c_str());
        }
    }
    return window;
}

void read_environment(const Definitions &defs) {
    FromSource from(qor::Origin::kUser, "the environment");
    for (int i = 0; i < defs.count; ++i) {
        if (!defs.active(i)) continue;
        char value[kValueSize] = "";
        if (!DEF_env(defs.table[i].def, defs.table[i].env, value)) continue;
        value[kValueSize - 1] = '\0';
        RES_new(i, defs.table[i].def, value, defs.table[i].cvt);
    }
}

// The definition an option names: its abbreviation, its whole resource
// name, or a leading part of the resource name, first in array order.
int find_option(const Definitions &defs, const std::string &name) {
    for (int i = 0; i < defs.count; ++i)
        if (defs.keyed(i) && qor::iequals(defs.table[i].cmd, name.c_str())) return i;
    for (int i = 0; i < defs.count; ++i)
        if (defs.keyed(i) && qor::iequals(defs.table[i].def, name.c_str())) return i;
    for (int i = 0; i < defs.count; ++i)
        if (defs.keyed(i) && is_leading_part(name, defs.table[i].def, true)) return i;
    return -1;
}

int find_positional(const Definitions &defs, int number) {
    for (int i = 0; i < defs.count; ++i)
        if (defs.active(i) && defs.position(i) == number) return i;
    for (int i = 0; i < defs.count; ++i)
        if (defs.active(i) && defs.position(i) == 10) return i;
    return -1;
}

// Switch-like kinds take no value word: the word after them is given back.
bool takes_no_value(DEF_convert cvt) {
    return cvt == CV_bool || cvt == CV_batch || cvt == CV_help;
}

void decode_option(const Definitions &defs, const Window &window, int argc, char *const *argv,
                   int &i) {
    Option opt = read_option(argc, argv, i);
    // -name and -default were taken by the pre-scan.
    if (names_program(opt.name, true) || names_defaults(opt.name, true)) return;
    const int d = find_option(defs, opt.name);
    if (d < 0) {
        RES_new(QOR_MISSING, opt.name.c_str(), opt.value, CV_string);
        return;
    }
    const RES_defobj &def = defs.table[d];
    if (opt.value_from_next && takes_no_value(def.cvt)) {
        --i;
        opt.value = nullptr;
    }
    RES_new(d, def.def, opt.value, def.cvt);
    if (window.connected) {
        set_request(window, def.def, opt.value);
        read_answer(window);
    }
}

void decode_command_line(const Definitions &defs, const Window &window, int argc,
                         char *const *argv) {
    FromSource from(qor::Origin::kUser, "the command line");
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        if (!word || std::strcmp(word, "--") == 0) continue;
        if (is_option(word)) {
            decode_option(defs, window, argc, argv, i);
            continue;
        }
        ++positional;
        const int d = find_positional(defs, positional);
        if (d < 0) continue;
        const RES_defobj &def = defs.table[d];
        if (defs.position(d) == 10 && positional > 1)
            RES_append(d, def.def, word, def.cvt);
        else
            RES_new(d, def.def, word, def.cvt);
    }
}

void convert_all(const Definitions &defs) {
    std::deque<Resource> &records = state().records;
    for (size_t r = 0; r < records.size(); ++r) {
        Resource &res = records[r];
        if (res.index < 0 || res.index >= defs.count) continue; // free-form
        const RES_defobj &def = defs.table[res.index];
        if (res.cvt == CV_strings && def.out) {
            int count = 0;
            parse_string(res.value(), '\n', def.num ? def.num : &count,
                         static_cast<char ***>(def.out));
        } else {
            convert(res, def.out, res.cvt);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Resource store
// ---------------------------------------------------------------------------

int RES_new(int index, const char *name, const char *data, DEF_convert cvt) {
    if (!name) return -1;
    return qor::guarded(-1, [&] {
        Resource &r = record_of(name, index, cvt);
        r.cvt = cvt;
        r.index = index;
        set_value(r, data);
        return 0;
    });
}

int RES_append(int index, const char *name, const char *data, DEF_convert cvt) {
    if (!name) return -1;
    Resource *r = find_resource(name);
    if (!r) return RES_new(index, name, data, cvt);
    if (!data) return 0;
    return qor::guarded(-1, [&] {
        const std::string joined = r->text ? *r->text + '\n' + data : std::string(data);
        set_value(*r, joined.c_str());
        return 0;
    });
}

int RES_put(const char *name, const char *value) {
    return RES_new(QOR_MISSING, name, value, CV_string);
}

const char *RES_get(const char *name) {
    Resource *r = find_resource(name);
    if (!r) return nullptr;
    return r->text ? lend(*r) : "";
}

int RES_getval(const char *name, void *out, DEF_convert cvt) {
    Resource *r = find_resource(name);
    if (!r || !out) return 0;
    return qor::guarded(0, [&] { return convert(*r, out, cvt); });
}

int RES_getvals(const char *name, int *count, char ***list) {
    int n = 0;
    char **items = nullptr;
    const Resource *r = find_resource(name);
    // Lists are one item per line; any other value is split at commas.
    if (r && r->text) parse_string(r->value(), r->cvt == CV_strings ? '\n' : ',', &n, &items);
    if (!items) n = 0;
    if (count) *count = n;
    if (list)
        *list = items;
    else
        free_parsed_array(n, items); // only the count was wanted
    return n;
}

int RES_list(void) {
    for (const Resource &r : state().records) {
        if (r.text)
            MESS_print(kListing, "%s: %s\n", r.name.c_str(), r.text->c_str());
        else
            MESS_print(kListing, "%s:\n", r.name.c_str());
    }
    return 0;
}

int RES_setCL(int argc, char *const *argv) {
    state().clargc = argc;
    state().clargv = argv;
    return 1;
}

const char *RES_get_prog(void) {
    const ResourceState &s = state();
    if (s.clargc < 1 || !s.clargv) return nullptr;
    return s.clargv[0];
}

char *RES_get_progname(char *prog) {
    const char *path = RES_get_prog();
    if (!path) path = "";
    const char *slash = std::strrchr(path, '/');
    const char *base = slash ? slash + 1 : path;
    if (!prog) {
        // The caller frees what it gets: when memory runs out it gets null,
        // never a constant it would pass to free.
        prog = static_cast<char *>(std::malloc(std::strlen(base) + 1));
        if (!prog) return nullptr;
        std::strcpy(prog, base);
        return prog;
    }
    qor::copy_text(prog, 80, base);
    return prog;
}

int RES_set_device(const char *text) {
    const char first = text ? text[0] : '\0';
    if (first != '\0')
        for (const WordValue &d : kDeviceCodes)
            if (std::strchr(d.word, first)) return d.value;
    return kDeviceDefault;
}

// ---------------------------------------------------------------------------
// Key table
// ---------------------------------------------------------------------------

int RES_fill_obj(RES_defobj *obj, const char *def, const char *env, const char *cmd,
                 DEF_convert cvt, void *out, int *num) {
    obj->def = def;
    obj->env = env;
    obj->cmd = cmd;
    obj->cvt = cvt;
    obj->out = out;
    obj->num = num;
    return 1;
}

int RES_enter(RES_defobj *obj, res_type key) {
    const KeyDef *k = find_key(key);
    if (!k) {
        // A programming error in the caller's key list: say which key.
        std::printf("%d\n", static_cast<int>(key));
        return RES_fill_obj(obj, "", "", "", CV_none, nullptr, nullptr);
    }
    const char *cmd = k->cmd.abbr ? k->cmd.abbr : RES_POSITION(k->cmd.position);
    return RES_fill_obj(obj, k->def, k->env, cmd, k->cvt, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

int RES_init(int argc, char *const *argv, const res_type *res_key, const res_type *res_pos) {
    return qor::guarded<int>(-1, [&]() -> int {
        FLAG_reset(QOR_MISSING);

        RES_defobj table[RES_MAX_DEFS];
        int n = 0;
        for (const res_type *list : {res_key, res_pos})
            for (const res_type *k = list; k && *k != RES_null && n < RES_MAX_DEFS - 1; ++k)
                RES_enter(&table[n++], *k);
        RES_fill_obj(&table[n], nullptr, nullptr, nullptr, CV_none, nullptr, nullptr);

        RES_decode(argc > 0 && argv ? argv[0] : "", "Qor", argc, argv, table);

        if (const char *tz = std::getenv("qortz")) DATE_set_TZ(tz);
        return 1;
    });
}

int RES_decode(const char * /*progname*/, const char * /*class_name*/, int argc,
               char *const *argv, RES_defobj *def_table) {
    return qor::guarded<int>(-1, [&]() -> int {
        if (!argv) argc = 0;
        RES_setCL(argc, argv);
        DEF_prog();

        if (const char *path = std::getenv("qordefault")) {
            FromSource from(qor::Origin::kUser, "the environment (qordefault)");
            RES_new(QOR_MISSING, "default", qor::cut(path, kValueSize - 1).c_str(), CV_string);
        }

        Definitions defs{def_table, 0};
        while (def_table && def_table[defs.count].def) ++defs.count;

        pre_scan(argc, argv);
        Window window = read_defaults_path(defs);
        read_environment(defs);
        decode_command_line(defs, window, argc, argv);

        if (window.connected) {
            send_request(window, "quit");
            read_answer(window);
            window.connected = false;
        }

        convert_all(defs);
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Value conversion
// ---------------------------------------------------------------------------

namespace {

// Converts a value by its kind. Texts that name files (the message
// destinations, the files of a domain text) have the value's origin.
int convert_value(const char *data, void *out, DEF_convert cvt, qor::Origin origin,
                  const char *source) {
    if (cvt == CV_batch) {
        FLAG_set(FLAG_SLOT_BATCH, 1);
        // Batch mode keeps prints, errors and warnings unless the user chose.
        if (MESS_check_set() == 0) MESS_set(0, M_PRINT | M_ERROR | qor::kWarn);
        return 1;
    }
    if (cvt == CV_help) {
        FLAG_set(FLAG_SLOT_HELP, 1);
        return 1;
    }
    if (cvt == CV_bool && out) {
        int *flag = static_cast<int *>(out);
        if (!data)
            *flag = 1; // the option given alone
        else if (qor::iequals(data, "true") || qor::iequals(data, "on") || qor::iequals(data, "yes"))
            *flag = 1;
        else if (qor::iequals(data, "false") || qor::iequals(data, "off") || qor::iequals(data, "no"))
            *flag = 0;
        return 1;
    }
    if (!data) return 0;

    switch (cvt) {
    case CV_mess:
        qor::mess_set_str(data, origin, source);
        return 1;
    case CV_hour: {
        const Date d = parse_hour_text(data);
        FILE_set_time(&d);
        return 1;
    }
    case CV_file_param:
        if (const WordValue *w = find_word(kFileParamWords, data)) FLAG_set(FLAG_SLOT_OVERWRITE, w->value);
        return 1;
    case CV_plot_type:
        if (const WordValue *w = find_word(kPlotTypeWords, data)) FLAG_set(FLAG_SLOT_PLOT_TYPE, w->value);
        return 1;
    case CV_draw:
        convert_draw(data);
        return 1;
    default:
        break;
    }

    if (!out) return 0;

    switch (cvt) {
    case CV_int:
        convert_int(data, static_cast<int *>(out));
        break;
    case CV_short:
        if (begins_number(data, false))
            *static_cast<int16_t *>(out) = static_cast<int16_t>(
                std::clamp(std::strtol(data, nullptr, 10), long(INT16_MIN), long(INT16_MAX)));
        break;
    case CV_long:
        if (begins_number(data, false))
            *static_cast<int64_t *>(out) = std::strtoll(data, nullptr, 10);
        break;
    case CV_float:
        *static_cast<float *>(out) = to_float(data);
        break;
    case CV_color:
        *static_cast<int64_t *>(out) = clamp_int(std::strtol(data, nullptr, 10));
        break;
    case CV_string:
        *static_cast<const char **>(out) = data;
        break;
    case CV_strcpy:
        qor::copy_text(static_cast<char *>(out), RES_STRCPY_SIZE, data);
        break;
    case CV_path:
        *static_cast<char **>(out) = convert_path(data);
        break;
    case CV_region:
    case CV_domain:
        qor::domain_decode(data, static_cast<Domain *>(out), origin, source);
        break;
    case CV_device:
        convert_device(data, static_cast<const char **>(out));
        break;
    default:
        break;
    }
    return 1;
}

// Converts a stored value; a text the conversion hands out is lent.
int convert(Resource &r, void *out, DEF_convert cvt) {
    if (cvt == CV_string || cvt == CV_device) lend(r);
    return convert_value(r.value(), out, cvt, r.origin, r.source.c_str());
}

}  // namespace

int RES_conv_data(const char *data, void *out, DEF_convert cvt) {
    // The program's own call: its texts are the user's.
    return qor::guarded(0, [&] { return convert_value(data, out, cvt, qor::Origin::kUser, "the program"); });
}

// ---------------------------------------------------------------------------
// Help output
// ---------------------------------------------------------------------------

int RES_help_print(const char *name, const res_type *res_key, const res_type *res_pos) {
    return qor::guarded<int>(0, [&]() -> int {
        if (!name) name = "";
        MESS_print(qor::kPrint, "%s syntax (version:%s)\n", name, QOR_version());
        MESS_print(qor::kPrint, "   %s [options...]\n", name);
        MESS_print(qor::kPrint, "Keyed options...\n");
        MESS_print(qor::kPrint, " %-10s  Resource/defaults file name\n", "-df file");
        MESS_print(qor::kPrint, " %-10s  Program name\n", "-na name");
        for (const res_type *k = res_key; k && *k != RES_null; ++k) RES_help_item(*k);
        MESS_print(qor::kPrint, "Positional options...\n");
        for (const res_type *k = res_pos; k && *k != RES_null; ++k) RES_help_item(*k);
        return 1;
    });
}

int RES_help_item(res_type res) {
    return qor::guarded<int>(0, [&]() -> int {
        const HelpRow *row = find_help(res);
        if (!row) {
            std::printf("%d\n", static_cast<int>(res));
            return 1;
        }
        if (row->description)
            MESS_print(qor::kPrint, " %-10s  %s\n", row->option, row->description);
        else
            MESS_print(qor::kPrint, " %-10s\n", row->option);
        for (const HelpLine &line : row->more) {
            if (!line.text && line.regions == Regions::kNone) break;
            std::string text = line.text ? line.text : "";
            if (line.regions == Regions::kWithEtc) text = qor::builtin_region_list(false) + ",etc";
            if (line.regions == Regions::kAll) text = qor::builtin_region_list(true);
            MESS_print(qor::kPrint, "%*s%s\n", line.indent, "", text.c_str());
        }
        return 1;
    });
}

// Only the fuzz targets call this: they decode millions of command lines in
// one process, and a store that only grows would slow every lookup.
extern "C" void RES_testing_clear(void) {
    ResourceState &s = state();
    s.records.clear();
    s.where.clear();
    s.pool.clear();
    s.clargc = 0;
    s.clargv = nullptr;
}

namespace qor {

Origin resource_origin(const char *name) {
    const Resource *r = find_resource(name);
    return r ? r->origin : Origin::kData;
}

std::string resource_source(const char *name) {
    const Resource *r = find_resource(name);
    return r ? r->source : std::string("nowhere");
}

}  // namespace qor
