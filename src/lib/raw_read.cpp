// Station raw-data files: the header (magic word, date label, title), the
// self-describing field list, up to five open files by handle, and the
// decoding of one field value of a record.
//
// Headers come from files and are data: every text is cut to its slot, a
// field list longer than the slots is read past, and a header that is not
// a suite raw file's is reported, never trusted.
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "internal.h"
#include "qorraw.h"

namespace {

constexpr int kRead = 0, kWrite = 1, kAppend = 2;
constexpr int kTypeRaw = 1, kTypeRaw2 = 2, kTypeOther = 99;

// A field may be named by its variable number, counted from this number.
constexpr int kRawFieldNumberBase = 7;

// The position fields a written field list begins with.
constexpr const char *kPositionFields[] = {"id", "lat", "lon"};
constexpr int kNumPositionFields = 3;

// A header line or word longer than this is read past; slots hold far less.
constexpr std::size_t kLineMax = 1024;
constexpr const char *kEndOfFields = "$";

struct Field {
    std::string name;  // at most RAW_FIELD_NAME_LEN - 1 characters
    std::string info;  // at most RAW_FIELD_INFO_LEN - 1
    std::string fmt;   // at most RAW_FIELD_FMT_LEN - 1
    int ind = 0;
};

struct RawFile {
    qor::Stream stream;
    std::string name;  // for messages
    bool open = false;
    int type = 0;
    int access = kRead;
    int num = 0;  // records read so far
    int ind = 0;
    int cur_field = 0;
    int num_field = 0;
    int field_off = 0;  // leading position fields
    Field fields[RAW_MAX_FIELDS];
};

struct RawState {
    RawFile files[RAW_MAX_FILES];
};

RawState g_raw;

RawFile *file_of(int raw_fd) {
    if (raw_fd < 0 || raw_fd >= RAW_MAX_FILES) return nullptr;
    RawFile &f = g_raw.files[raw_fd];
    return f.open ? &f : nullptr;
}

const Field *field_of(int raw_fd, int field) {
    const RawFile *f = file_of(raw_fd);
    if (!f || field < 0 || field >= f->num_field) return nullptr;
    return &f->fields[field];
}

bool is_writing(const RawFile &f) { return f.access == kWrite || f.access == kAppend; }

// --- Reading headers ---------------------------------------------------------

// Reads one line, without its line end and trailing blanks; false at the
// end of the stream. Of a very long line the first kLineMax characters
// count.
bool read_line(FILE *fp, std::string &line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(fp)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < kLineMax) line += static_cast<char>(c);
    }
    if (!any) return false;
    wstrim_string(line.data());
    line.resize(std::strlen(line.c_str()));
    return true;
}

bool is_blank_byte(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the next blank-separated word (line ends separate words too); false
// at the end of the stream. Of a very long word the first kLineMax
// characters count.
bool read_word(FILE *fp, std::string &word) {
    word.clear();
    int c;
    while ((c = std::fgetc(fp)) != EOF && is_blank_byte(c)) {
    }
    for (; c != EOF && !is_blank_byte(c); c = std::fgetc(fp))
        if (word.size() < kLineMax) word += static_cast<char>(c);
    if (c != EOF) std::ungetc(c, fp);
    return !word.empty();
}

void skip_rest_of_line(FILE *fp) {
    int c;
    while ((c = std::fgetc(fp)) != EOF && c != '\n') {
    }
}

void set_text(std::string &slot, std::string_view text, std::size_t size) {
    slot.assign(text.substr(0, size - 1));
}

// One word of the field list: name:info:fmt, the parts after the name
// optional; blanks in the description are written as underscores.
void set_field(Field &field, std::string_view word) {
    const std::size_t first = word.find(':');
    set_text(field.name, word.substr(0, first), RAW_FIELD_NAME_LEN);
    field.info.clear();
    field.fmt.clear();
    if (first == std::string_view::npos) return;
    std::string_view rest = word.substr(first + 1);
    const std::size_t second = rest.find(':');
    std::string info(rest.substr(0, second));
    for (char &c : info)
        if (c == '_') c = ' ';
    set_text(field.info, info, RAW_FIELD_INFO_LEN);
    if (second != std::string_view::npos) set_text(field.fmt, rest.substr(second + 1), RAW_FIELD_FMT_LEN);
}

// Reads the field list up to its "$" into the slots; false when the file
// ends first.
bool read_field_list(FILE *fp, RawFile &f) {
    std::string word;
    bool warned = false;
    while (read_word(fp, word)) {
        if (word == kEndOfFields) {
            skip_rest_of_line(fp);
            return true;
        }
        if (f.num_field < RAW_MAX_FIELDS) {
            set_field(f.fields[f.num_field++], word);
        } else if (!warned) {
            MESS_print(qor::kWarn, "RAW_getinfo: More than %d fields in %s; the rest are ignored\n", RAW_MAX_FIELDS,
                       qor::escaped(f.name).c_str());
            warned = true;
        }
    }
    return false;
}

// The number of leading position fields: id lat lon (or id x y) are 3, id p
// (or id pres) 2, an identifier alone 1.
int position_fields(const RawFile &f) {
    if (f.num_field < 2) return 1;
    const std::string &second = f.fields[1].name;
    if (f.num_field >= 4 && (qor::iequals(second, "lat") || qor::iequals(second, "x"))) return 3;
    if (f.num_field >= 3 && (qor::iequals(second, "p") || qor::iequals(second, "pres"))) return 2;
    return 1;
}

void clear_fields(RawFile &f) {
    for (Field &field : f.fields) field = Field{};
    f.num_field = 0;
    f.field_off = 0;
}

// Skips the header up to the first record.
void skip_header(FILE *fp) {
    std::string line, word;
    read_line(fp, line);
    read_line(fp, line);
    if (!read_line(fp, line) || line.empty() || line[0] != '!') return;
    while (read_word(fp, word)) {
        if (word == kEndOfFields) {
            skip_rest_of_line(fp);
            return;
        }
    }
}

// --- Writing headers ---------------------------------------------------------

// A header text on one line: line ends become blanks.
std::string one_line(const char *text, std::size_t size) {
    std::string line = qor::cut(text, size - 1);
    for (char &c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

// A part of a field-list word: blanks (and any other white space) become
// underscores so that the word stays whole.
std::string as_word(const std::string &text) {
    std::string word = text;
    for (char &c : word)
        if (is_blank_byte(static_cast<unsigned char>(c))) c = '_';
    return word;
}

// --- Decoding values -----------------------------------------------------------

// Reads a number at p like the standard "%f" conversion; false (p kept) for
// none, or for one that is not finite or beyond a float.
bool read_float(const char *&p, float &out) {
    char *end = nullptr;
    const double value = std::strtod(p, &end);
    if (end == p || !std::isfinite(value) || std::fabs(value) > FLT_MAX) return false;
    out = static_cast<float>(value);
    p = end;
    return true;
}

bool begins_number(char c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); }

int open_failed(RawFile &f) {
    f = RawFile{};
    return -1;
}

const char *access_mode(int access) {
    static constexpr const char *kModes[] = {"r", "w", "a"};
    return (access >= kRead && access <= kAppend) ? kModes[access] : nullptr;
}

bool accepted_type(int type) { return type == kTypeRaw || type == kTypeRaw2 || type == kTypeOther; }

int open_file(const char *filename, int f_access, int *f_type) {
    int slot = 0;
    while (slot < RAW_MAX_FILES && g_raw.files[slot].open) ++slot;
    if (slot == RAW_MAX_FILES) {
        MESS_print(qor::kWarn, "RAW_open: %d raw-data files are open already\n", RAW_MAX_FILES);
        return -1;
    }
    RawFile &f = g_raw.files[slot];
    f = RawFile{};
    std::string name = filename;  // whole: a cut name could open another file
    int type = f_type ? *f_type : 0;
    if (name.empty() || name == "-" || qor::iequals(name, "std")) {
        type = kTypeRaw;
    } else if (qor::iequals(name, "stdn")) {
        name = "-";
        type = kTypeOther;
    }
    const char *mode = access_mode(f_access);
    if (!mode || (type != 0 && !accepted_type(type))) return open_failed(f);
    if (f_access == kAppend && !FILE_is_stdio(name.c_str())) {
        const int found = RAW_chktype(name.c_str());
        if (found < 1 || found > 3) return open_failed(f);
    }
    f.stream = qor::open_stream(name.c_str(), mode, qor::Origin::kUser, "the program");
    if (!f.stream) return open_failed(f);
    if (type == 0) {
        // The file's first character tells its kind; it is put back.
        const int c = std::fgetc(f.stream.get());
        if (c != EOF) std::ungetc(c, f.stream.get());
        type = c == QOR_RAW_MAGIC[0] ? kTypeRaw : kTypeOther;
    }
    f.open = true;
    f.name = qor::cut(name.c_str(), FILE_NAME_LEN);
    f.type = type;
    f.access = f_access;
    if (f_type) *f_type = type;
    return slot;
}

int get_info(RawFile &f, RAW_info *info) {
    info->num_stat = QOR_MISSING;
    info->datim[0] = info->info[0] = '\0';
    DATE_init(&info->date);
    clear_fields(f);
    f.num = 0;
    if (f.access != kRead || (f.type != kTypeRaw && f.type != kTypeRaw2)) return -1;
    FILE *fp = f.stream.get();
    std::string line;
    if (!read_line(fp, line) || line.compare(0, std::strlen(QOR_RAW_MAGIC), QOR_RAW_MAGIC) != 0) {
        MESS_print(qor::kWarn, "RAW_getinfo: Not a raw-data file: %s\n", qor::escaped(f.name).c_str());
        return -1;
    }
    if (!read_line(fp, line)) return -1;
    qor::copy_text(info->datim, sizeof info->datim, line);
    DATE_decode_label(info->datim, &info->date);
    if (!read_line(fp, line)) return -1;
    const bool has_fields = !line.empty() && line[0] == '!';
    qor::copy_text(info->info, sizeof info->info, has_fields ? line.substr(1) : line);
    if (!has_fields) {
        f.field_off = 1;
        return 0;
    }
    const bool ended = read_field_list(fp, f);
    f.field_off = position_fields(f);
    if (!ended) {
        MESS_print(qor::kWarn, "RAW_getinfo: The field list of %s does not end with %s\n",
                   qor::escaped(f.name).c_str(), kEndOfFields);
        return -1;
    }
    return 0;
}

int put_info(RawFile &f, const RAW_info *info) {
    FILE *fp = f.stream.get();
    const std::string datim = one_line(info->datim, sizeof info->datim);
    const std::string title = one_line(info->info, sizeof info->info);
    if (f.num_field == 0) {
        std::fprintf(fp, "%s\n%s\n%s\n", QOR_RAW_MAGIC, datim.c_str(), title.c_str());
        return 0;
    }
    std::fprintf(fp, "%s\n%s\n!%s\n", QOR_RAW_MAGIC, datim.c_str(), title.c_str());
    // The handle now describes the file as a reader will see it.
    for (int i = 0; i < kNumPositionFields; ++i) f.fields[i] = Field{kPositionFields[i], "", "", 0};
    if (f.num_field < kNumPositionFields) f.num_field = kNumPositionFields;
    std::fprintf(fp, "%s %s %s\n", kPositionFields[0], kPositionFields[1], kPositionFields[2]);
    for (int i = kNumPositionFields; i < f.num_field; ++i) {
        const Field &field = f.fields[i];
        std::fprintf(fp, "%s:%s:%s\n", as_word(field.name).c_str(), as_word(field.info).c_str(),
                     as_word(field.fmt).c_str());
    }
    std::fprintf(fp, "%s\n", kEndOfFields);
    f.field_off = position_fields(f);
    return std::ferror(fp) ? -1 : 0;
}

int dec_line(int raw_fd, int ind, RAW_report *report, const char *str) {
    const Field *field = field_of(raw_fd, ind);
    std::string format = field ? field->fmt : std::string();
    std::string text = qor::cut(str, kLineMax);
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
        const std::string extra = text.substr(colon + 1);
        format = format.empty() ? extra : format + ":" + extra;
        text.resize(colon);
    }
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) text.erase(0, equals + 1);
    qor::copy_text(report->format, sizeof report->format, format);
    report->value[0] = report->value[1] = QOR_MISSING;
    report->data[0] = '\0';
    if (text == "-") return 0;
    if (!text.empty() && begins_number(text[0])) {
        const char *p = text.c_str();
        if (read_float(p, report->value[0]) && *p == ',') {
            ++p;
            read_float(p, report->value[1]);
        }
    }
    qor::copy_text(report->data, sizeof report->data, text);
    return 0;
}

}  // namespace

extern "C" int RAW_chktype(const char *filename) {
    qor::Stream stream = qor::open_stream(filename, "r", qor::Origin::kUser, "the program");
    if (!stream) return -1;
    const int c = std::fgetc(stream.get());
    // Standard input is not closed: what was read goes back.
    if (stream.is_standard() && c != EOF) std::ungetc(c, stream.get());
    return c == QOR_RAW_MAGIC[0] ? kTypeRaw : kTypeOther;
}

extern "C" int RAW_open(const char *filename, int f_access, int *f_type) {
    if (!filename) return -1;
    try {
        return open_file(filename, f_access, f_type);
    } catch (const std::exception &) {
        return -1;
    }
}

extern "C" int RAW_getinfo(int raw_fd, RAW_info *info) {
    RawFile *f = file_of(raw_fd);
    if (!f || !info) return -1;
    try {
        return get_info(*f, info);
    } catch (const std::exception &) {
        return -1;
    }
}

extern "C" int RAW_putinfo(int raw_fd, const RAW_info *info) {
    RawFile *f = file_of(raw_fd);
    if (!f || !info || !is_writing(*f)) return -1;
    try {
        return put_info(*f, info);
    } catch (const std::exception &) {
        return -1;
    }
}

extern "C" int RAW_putheader(int raw_fd, const char *header) {
    RawFile *f = file_of(raw_fd);
    if (!f || !header || !is_writing(*f)) return -1;
    std::fprintf(f->stream.get(), "%s $\n", header);
    return 0;
}

extern "C" int RAW_rewind(int raw_fd) {
    RawFile *f = file_of(raw_fd);
    // Standard input and pipes cannot go back: their records would be lost.
    if (!f || f->access != kRead || f->stream.is_standard() || f->stream.is_pipe()) return -1;
    try {
        std::rewind(f->stream.get());
        skip_header(f->stream.get());
        f->num = 0;
        return 0;
    } catch (const std::exception &) {
        return -1;
    }
}

extern "C" int RAW_close(int raw_fd) {
    RawFile *f = file_of(raw_fd);
    if (!f) return -1;
    if (is_writing(*f)) std::fputc('\n', f->stream.get());
    const int closed = f->stream.close();
    *f = RawFile{};
    return closed;
}

extern "C" int RAW_get_num_field(int raw_fd) {
    const RawFile *f = file_of(raw_fd);
    return f ? f->num_field : 0;
}

extern "C" int RAW_get_field_off(int raw_fd) {
    const RawFile *f = file_of(raw_fd);
    return f ? f->field_off : 0;
}

extern "C" int RAW_get_field_ind(int raw_fd, const char *field) {
    const RawFile *f = file_of(raw_fd);
    if (!f || !field) return -1;
    // A variable number below 76 stands for the field it names.
    long number = 0;
    if (qor::parse_long(field, QOR_MISSING, RAW_MAX_FIELDS, number)) {
        if (number == QOR_MISSING) return -1;
        if (number >= 0) return number >= kRawFieldNumberBase ? static_cast<int>(number - kRawFieldNumberBase) : -1;
    }
    for (int i = 0; i < f->num_field; ++i) {
        const std::string &name = f->fields[i].name;
        if (name == field || (name.size() > 1 && name[0] == '-' && name.compare(1, std::string::npos, field) == 0))
            return i;
    }
    return -1;
}

namespace {

int set_field_text(int raw_fd, int field, const char *text, std::string Field::*slot, std::size_t size) {
    RawFile *f = file_of(raw_fd);
    if (!f || field < 0 || field >= RAW_MAX_FIELDS) return -1;
    try {
        set_text(f->fields[field].*slot, qor::cut(text, size), size);
    } catch (const std::exception &) {
        return -1;
    }
    if (f->num_field <= field) f->num_field = field + 1;
    return 0;
}

const char *get_field_text(int raw_fd, int field, std::string Field::*slot) {
    const Field *f = field_of(raw_fd, field);
    if (!f || (f->*slot).empty()) return nullptr;
    return (f->*slot).c_str();
}

}  // namespace

extern "C" int RAW_set_field_name(int raw_fd, int field, const char *text) {
    return set_field_text(raw_fd, field, text, &Field::name, RAW_FIELD_NAME_LEN);
}
extern "C" int RAW_set_field_info(int raw_fd, int field, const char *text) {
    return set_field_text(raw_fd, field, text, &Field::info, RAW_FIELD_INFO_LEN);
}
extern "C" int RAW_set_field_fmt(int raw_fd, int field, const char *text) {
    return set_field_text(raw_fd, field, text, &Field::fmt, RAW_FIELD_FMT_LEN);
}

extern "C" const char *RAW_get_field_name(int raw_fd, int field) {
    return get_field_text(raw_fd, field, &Field::name);
}
extern "C" const char *RAW_get_field_info(int raw_fd, int field) {
    return get_field_text(raw_fd, field, &Field::info);
}
extern "C" const char *RAW_get_field_fmt(int raw_fd, int field) {
    return get_field_text(raw_fd, field, &Field::fmt);
}

extern "C" int RAW_dec_line(int raw_fd, int ind, RAW_report *report, const char *str) {
    if (!report || !str) return -1;
    try {
        return dec_line(raw_fd, ind, report, str);
    } catch (const std::exception &) {
        return -1;
    }
}
