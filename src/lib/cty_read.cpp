// Location database: the reader that walks a location file one record at a
// time, finding the database file, and the lookup of one location by
// identifier, name or station number.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "internal.h"
#include "qorcty.h"
#include "qorresrc.h"

namespace {

constexpr float kMissing = QOR_MISSING;
constexpr long kBytesPerRecord = 59; // average record length, for the estimate
constexpr long kMaxEstimate = 4000;
constexpr float kHighestElevation = 9000.0f; // above: no real elevation

bool matches(const char *id, const CTY_data &data);

// The one open location file. The handles the reader operations take are
// accepted, but this file is always the one used.
struct LocationFile {
    qor::Stream fp;
    int file_type = 0;
    int fd = -1;
};

LocationFile &city() {
    static LocationFile f;
    return f;
}

void close_city_file() { city() = LocationFile{}; }

// A whole-number field of a record, read as text and held to the range of
// int; false when the text is no number.
bool number_field(const char *text, int &out) {
    long v = 0;
    if (!qor::parse_long(text, LONG_MIN, LONG_MAX, v)) return false;
    out = static_cast<int>(std::clamp(v, long(INT_MIN), long(INT_MAX)));
    return true;
}

int open_city(const char *filename, int f_access, int f_type, qor::Origin origin, const char *source) {
    if (!filename || (f_access != 0 && f_access != 1)) return -1;
    close_city_file();
    qor::Stream fp = qor::open_stream(filename, f_access == 0 ? "r" : "w", origin, source);
    if (!fp) return -1;
    LocationFile &c = city();
    c.fd = fileno(fp.get());
    c.fp = std::move(fp);
    c.file_type = f_type;
    return c.fd;
}

// The location file to read: the city_file resource, else the name given,
// joined to the file_path directory; the name is as trusted as the least
// trusted of its parts.
int open_city_file(const char *city_file, int *num_stats, qor::Origin origin, const char *source) {
    const char *name = city_file ? city_file : "sao.cty";
    std::string from = source ? source : "the program";
    if (const char *res = RES_get("city_file"); res && *res) {
        if (qor::iequals(res, "none")) return -1;
        name = res;
        origin = qor::resource_origin("city_file");
        from = qor::resource_source("city_file") + " (city_file)";
    }
    if (qor::resource_origin("file_path") == qor::Origin::kData && RES_get("file_path")) {
        origin = qor::Origin::kData;
        from = qor::resource_source("file_path") + " (file_path)";
    }
    char path[FILE_NAME_LEN] = "";
    if (!FILE_add_path(RES_get("file_path"), name, path)) {
        MESS_print(qor::kWarn, "CTY_open_file: Database file name too long: %s\n", qor::escaped(name).c_str());
        return -1;
    }
    if (num_stats) {
        long size = FILE_size(path);
        long estimate = size < 0 ? 0 : size / kBytesPerRecord;
        *num_stats = static_cast<int>(estimate < kMaxEstimate ? estimate : kMaxEstimate);
    }
    int fd = open_city(path, 0, 0, origin, from.c_str());
    if (fd == -1) MESS_print(qor::kWarn, "CTY_open_file: Database file not found: %s\n", path);
    return fd;
}

int get_city(const char *city_file, const char *id, CTY_data *data, qor::Origin origin, const char *source) {
    if (!id || !data) return 0;
    int num_stats = 0;
    int fd = open_city_file(city_file, &num_stats, origin, source);
    if (fd == -1) return 0;
    MESS_print(M_MESS, "Searching the city database file for: %s ...\n", qor::escaped(id).c_str());
    CTY_data_init(data);
    CTY_rewind(fd);
    bool found = false;
    while (!found && CTY_read(fd, data) > 0) found = matches(id, *data);
    CTY_close(fd);
    return found ? 1 : 0;
}

// Flag word: an optional '*' (MOS forecasts), the priority digit, and an
// optional '*' (upper-air station).
void decode_flag_word(const char *word, CTY_data *data) {
    data->mos = ' ';
    data->ua = ' ';
    if (*word == '*') {
        data->mos = '*';
        ++word;
    }
    data->prior = *word - '0';
    if (*word && word[1] == '*') data->ua = '*';
}

bool matches(const char *id, const CTY_data &data) {
    char wmo[16];
    std::snprintf(wmo, sizeof wmo, "%05d", data.wmo);
    return qor::iequals(id, data.id) || qor::iequals(id, data.name) || qor::iequals(id, wmo);
}

} // namespace

extern "C" int CTY_open(const char *filename, int f_access, int f_type) {
    // The program's own call: its name is the user's.
    return qor::guarded(-1, [&] { return open_city(filename, f_access, f_type, qor::Origin::kUser, "the program"); });
}

extern "C" int CTY_read(int /*fd*/, CTY_data *data) {
    if (!city().fp || !data) return -1;
    data->num = 0;
    // The widths keep every text inside its field; a longer word is split
    // and its rest read as the next field.
    // The station numbers are read as text (at most the 11 characters of
    // the lowest int) and checked, so that no number out of range is read.
    char flag[5] = "", wmo[12] = "", num[12] = "";
    int n = std::fscanf(city().fp.get(), "%20s %2s %2s %9s %4s %f %f %f %11[-+0-9] %11[-+0-9]\n",
                        data->name, data->state, data->region, data->id, flag, &data->lat, &data->lon,
                        &data->el, wmo, num);
    if (n == EOF) return -1;
    if (n >= 9 && !number_field(wmo, data->wmo)) n = 8;
    if (n >= 10 && !number_field(num, data->num)) n = 9;
    if (n >= 5) decode_flag_word(flag, data);
    if (n >= 8 && data->el > kHighestElevation) data->el = kMissing;
    return n;
}

extern "C" int CTY_rewind(int /*fd*/) {
    if (!city().fp) return -1;
    std::rewind(city().fp.get());
    return 0;
}

extern "C" int CTY_getinfo(int fd, CTY_info *info) {
    if (CTY_rewind(fd) != 0) return -1;
    if (info) info->dtype = city().file_type;
    return 0;
}

extern "C" int CTY_close(int /*fd*/) {
    if (!city().fp) return -1;
    close_city_file();
    return 0;
}

extern "C" int CTY_open_file(const char *city_file, int *num_stats) {
    return qor::guarded(-1, [&] { return open_city_file(city_file, num_stats, qor::Origin::kUser, "the program"); });
}

extern "C" int CTY_get(const char *city_file, const char *id, CTY_data *data) {
    return qor::guarded(0, [&] { return get_city(city_file, id, data, qor::Origin::kUser, "the program"); });
}

int qor::cty_get_loc(const char *city_file, const char *id, float *lat, float *lon, Origin origin,
                     const char *source) {
    return guarded(0, [&] {
        CTY_data data;
        if (!get_city(city_file, id, &data, origin, source)) return 0;
        if (lat) *lat = data.lat;
        if (lon) *lon = data.lon;
        return 1;
    });
}

extern "C" int CTY_get_loc(const char *city_file, const char *id, float *lat, float *lon) {
    return qor::cty_get_loc(city_file, id, lat, lon, qor::Origin::kUser, "the program");
}

extern "C" int CTY_data_init(CTY_data *data) {
    if (!data) return 0;
    *data = CTY_data{};
    data->mos = data->ua = ' ';
    data->wmo = QOR_MISSING;
    data->lat = data->lon = data->el = kMissing;
    return 0;
}
