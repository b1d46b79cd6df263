// station.cpp - looks a station up in the location database and prints the
// map domain centred on it.
//
//   example_station -fp=/usr/local/share/qor KDEN      by identifier
//   example_station -fp=/usr/local/share/qor denver    by name (any case)
//   example_station -fp=/usr/local/share/qor 72469     by WMO station number
//
// The location file is sao.cty in the file_path directory, or the file the
// city_file resource names. The library is C; a C++ program includes the
// same headers and gets C linkage from them.
#include <cstdio>
#include <string>

#include <qor.h>
#include <qorcty.h>
#include <qorresrc.h>

namespace {

const res_type keys[] = {RES_help, RES_batch, RES_message, RES_file_path, RES_city_file, RES_null};
const res_type positional[] = {RES_filename, RES_null};

}  // namespace

int main(int argc, char **argv) {
    QOR_print_version(argc, argv, "example_station");
    RES_init(argc, argv, keys, positional);
    const char *id = RES_get("filename");  // the first positional argument
    if (FLAG_help() || id == nullptr) {
        MESS_print(M_PRINT, "usage: example_station [options] STATION\n");
        RES_help_print("example_station", keys, positional);
        QOR_exit(FLAG_help() ? 0 : 2);
    }

    CTY_data station;
    if (CTY_get(nullptr, id, &station) != 1) {
        MESS_print(M_ERROR, "example_station: no station %s in the location file\n", id);
        return 1;
    }
    MESS_print(M_PRINT, "%s (%s) %s %s: %.2f %.2f", station.id, station.name, station.state,
               station.region, station.lat, station.lon);
    if (station.el != QOR_MISSING) MESS_print(M_PRINT, ", %.0f m", station.el);
    if (station.wmo != QOR_MISSING) MESS_print(M_PRINT, ", WMO %05d", station.wmo);
    MESS_print(M_PRINT, "\n");

    // "id:" centres the standard domain (polar stereographic, 25 by 17
    // points) on the station; any other domain text works the same way.
    Domain domain;
    const std::string text = std::string("id:") + station.id;
    if (DOM_decode(text.c_str(), &domain) < 1) {
        MESS_print(M_ERROR, "example_station: no domain for %s\n", text.c_str());
        return 1;
    }
    MESS_print(M_PRINT, "domain: ");
    DOM_print(M_PRINT, &domain);
    MESS_print(M_PRINT, "aspect: %.3f\n", DOM_aspect(&domain));
    return MESS_flush() == 0 ? 0 : 74;
}
