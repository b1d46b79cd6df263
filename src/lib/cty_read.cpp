// Location database: the reader that walks a location file one record at a
// time, finding the database file, and the lookup of one location by
// identifier, name or station number.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "qorcty.h"
#include "qorresrc.h"

namespace {

constexpr float kMissing = QOR_MISSING;
constexpr long kBytesPerRecord = 59; // average record length, for the estimate
constexpr long kMaxEstimate = 4000;
constexpr float kHighestElevation = 9000.0f; // above: no real elevation

// The one open location file. The handles the reader operations take are
// accepted, but this file is always the one used.
struct LocationFile {
    FILE *fp = nullptr;
    bool pipe = false;
    int file_type = 0;
    int fd = -1;
};

LocationFile g_city;

void close_city_file() {
    FILE *fp = g_city.fp;
    if (fp && fp != stdin && fp != stdout && fp != stderr) {
        if (g_city.pipe)
            pclose(fp);
        else
            std::fclose(fp);
    }
    g_city = LocationFile{};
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
    return strcasecmp(id, data.id) == 0 || strcasecmp(id, data.name) == 0 || strcasecmp(id, wmo) == 0;
}

} // namespace

extern "C" int CTY_open(const char *filename, int f_access, int f_type) {
    if (!filename || (f_access != 0 && f_access != 1)) return -1;
    close_city_file();
    FILE *fp = FILE_open(filename, f_access == 0 ? "r" : "w");
    if (!fp) return -1;
    g_city.fp = fp;
    g_city.pipe = filename[0] == '|';
    g_city.file_type = f_type;
    g_city.fd = fileno(fp);
    return g_city.fd;
}

extern "C" int CTY_read(int /*fd*/, CTY_data *data) {
    if (!g_city.fp || !data) return -1;
    data->num = 0;
    // The widths keep every text inside its field; a longer word is split
    // and its rest read as the next field.
    char flag[5] = "";
    int n = std::fscanf(g_city.fp, "%20s %2s %2s %9s %4s %f %f %f %d %d\n", data->name, data->state,
                        data->region, data->id, flag, &data->lat, &data->lon, &data->el, &data->wmo,
                        &data->num);
    if (n == EOF) return -1;
    if (n >= 5) decode_flag_word(flag, data);
    if (n >= 8 && data->el > kHighestElevation) data->el = kMissing;
    return n;
}

extern "C" int CTY_rewind(int /*fd*/) {
    if (!g_city.fp) return -1;
    std::rewind(g_city.fp);
    return 0;
}

extern "C" int CTY_getinfo(int fd, CTY_info *info) {
    if (CTY_rewind(fd) != 0) return -1;
    if (info) info->dtype = g_city.file_type;
    return 0;
}

extern "C" int CTY_close(int /*fd*/) {
    if (!g_city.fp) return -1;
    close_city_file();
    return 0;
}

extern "C" int CTY_open_file(const char *city_file, int *num_stats) {
    const char *name = city_file ? city_file : "sao.cty";
    if (const char *res = RES_get("city_file"); res && *res) {
        if (strcasecmp(res, "none") == 0) return -1;
        name = res;
    }
    char path[FILE_NAME_LEN] = "";
    FILE_add_path(RES_get("file_path"), name, path);
    if (num_stats) {
        long size = FILE_size(path);
        long estimate = size < 0 ? 0 : size / kBytesPerRecord;
        *num_stats = static_cast<int>(estimate < kMaxEstimate ? estimate : kMaxEstimate);
    }
    int fd = CTY_open(path, 0, 0);
    if (fd == -1) MESS_print(M_WARN, "CTY_open_file: Database file not found: %s\n", path);
    return fd;
}

extern "C" int CTY_get(const char *city_file, const char *id, CTY_data *data) {
    if (!id || !data) return 0;
    int num_stats = 0;
    int fd = CTY_open_file(city_file, &num_stats);
    if (fd == -1) return 0;
    MESS_print(M_MESS, "Searching the city database file for: %s ...\n", id);
    CTY_data_init(data);
    CTY_rewind(fd);
    bool found = false;
    while (!found && CTY_read(fd, data) > 0) found = matches(id, *data);
    CTY_close(fd);
    return found ? 1 : 0;
}

extern "C" int CTY_get_loc(const char *city_file, const char *id, float *lat, float *lon) {
    CTY_data data;
    if (!CTY_get(city_file, id, &data)) return 0;
    if (lat) *lat = data.lat;
    if (lon) *lon = data.lon;
    return 1;
}

extern "C" int CTY_data_init(CTY_data *data) {
    if (!data) return 0;
    *data = CTY_data{};
    data->mos = data->ua = ' ';
    data->wmo = QOR_MISSING;
    data->lat = data->lon = data->el = kMissing;
    return 0;
}
