// qormap's golden cases: points through the filter both ways, points a map
// cannot show, lines it refuses, domains it cannot use, and its options.
#include <string>

#include "golden.h"

namespace {

const std::string kUsage =
    "usage: qormap [-i] DOMAIN\n"
    "Reads one point a line from standard input, \"lat lon\" (with -i a plane\n"
    "point \"x y\"), and writes its plane coordinates (with -i its latitude and\n"
    "longitude), or \"-9999 -9999\" for a point the map cannot show.\n"
    "DOMAIN is a region name or a domain text, such as ps:-105,60,-105,25,17,1,1.\n"
    "  -i         from the plane to the earth\n"
    "  -h         this help\n"
    "  --version  the version\n";

} // namespace

const std::vector<GoldenCase> &golden_cases() {
    static const std::vector<GoldenCase> cases = {
        // A north-polar map with plon -105: the centre, the pole at the origin, a point
        // east of the pole longitude, and a southern latitude held at -75 (so -80 lands
        // where -75 does).
        {
            .name = "polar_stereographic",
            .args = {"ps:-105,60,-105,25,17,1,1"},
            .input = "60 -105\n"
                     "90 0\n"
                     "40 -80\n"
                     "-80 10\n"
                     "-75 10\n",
            .out = "0 -31.8560982\n"
                   "0 0\n"
                   "23.429388 -50.2444839\n"
                   "818.439758 381.644806\n"
                   "818.439758 381.644806\n",
        },

        // -i turns plane points back into latitude and longitude (these are the points
        // above); the origin is the pole at the pole longitude.
        {
            .name = "inverse",
            .args = {"-i", "ps:-105,60,-105,25,17,1,1"},
            .input = "0 -31.8560982\n"
                     "0 0\n"
                     "23.429388 -50.2444839\n",
            .out = "60 -105\n"
                   "90 -105\n"
                   "40 -80\n",
        },

        // The far side of an orthographic globe is -9999 -9999, and so is a plane point
        // off the globe.
        {
            .name = "cannot_show",
            .args = {"or,45,-100"},
            .input = "45 -90\n"
                     "-45 80\n",
            .out = "7.82308102 0.483965695\n"
                   "-9999 -9999\n",
        },

        {
            .name = "cannot_show_inverse",
            .args = {"-i", "or,45,-100"},
            .input = "7.82308102 0.483965695\n"
                     "70 0\n",
            .out = "45 -90\n"
                   "-9999 -9999\n",
        },

        // Lines that are not two numbers are named on standard error and the filter
        // goes on; blank lines and comments are passed over; the status tells that
        // lines were refused.
        {
            .name = "lines_refused",
            .args = {"ll,0,0"},
            .input = "10 20\n"
                     "abc\n"
                     "1\n"
                     "1 2 3\n"
                     "nan 5\n"
                     "95 0\n"
                     "\n"
                     "  # a comment\n"
                     " 39.74, -104.99 \n"
                     "-10	200\n",
            .out = "20 10\n"
                   "-104.989998 39.7400017\n"
                   "-160 -10\n",
            .err = "qormap: line 2: expected two numbers\n"
                   "qormap: line 3: expected two numbers\n"
                   "qormap: line 4: expected two numbers\n"
                   "qormap: line 5: expected two numbers\n"
                   "qormap: line 6: latitude 95 is not between -90 and 90\n",
            .status = 1,
        },

        // A line longer than 1024 characters is refused, and the next line is read as a
        // line of its own.
        {
            .name = "line_too_long",
            .args = {"ll,0,0"},
            .input = "1 2\n" + std::string(1100, '7') + "\n3 4\n",
            .out = "2 1\n"
                   "4 3\n",
            .err = "qormap: line 2: longer than 1024 characters\n",
            .status = 1,
        },

        // A domain text that no form accepts ends with the library's messages and
        // status 43.
        {
            .name = "invalid_domain",
            .args = {"foo,bar"},
            .input = "1 2\n",
            .err = "DOM_decode: Invalid plot domain\n"
                   "Invalid domain\n",
            .status = 43,
        },

        // A word that is no region anywhere is an invalid domain.
        {
            .name = "unknown_region",
            .args = {"nowhere"},
            .input = "1 2\n",
            .err = "Invalid domain\n",
            .status = 43,
        },

        // A projection that has no transform cannot place points.
        {
            .name = "no_transform",
            .args = {"gnom,40,-100"},
            .input = "1 2\n",
            .err = "qormap: projection code 6 has no transform\n",
            .status = 43,
        },

        // A region name is looked up in qor.reg, then among the built-in regions.
        {
            .name = "region_file",
            .args = {"home"},
            .input = "10 40\n",
            .files = {{"qor.reg", "home Home 1 ll:0:30,0,30,25,17,1,1\n"}},
            .out = "10 10\n",
        },

        {
            .name = "built_in_region",
            .args = {"us"},
            .input = "39 -97\n",
            .out = "0 -56.7069435\n",
        },

        // The missing domain passes points through both ways.
        {
            .name = "no_projection",
            .args = {"miss"},
            .input = "40 -100\n",
            .out = "40 -100\n",
        },

        {
            .name = "no_projection_inverse",
            .args = {"-i", "miss"},
            .input = "3 4\n",
            .out = "3 4\n",
        },

        // A domain text may begin with a minus sign; -- ends the options as well.
        {
            .name = "negative_centre",
            .args = {"--", "-40,170"},
            .input = "-40 170\n",
            .out = "0 55.4386559\n",
        },

        // --version names the program and the suite's version.
        {
            .name = "version",
            .args = {"--version"},
            .out = "qormap 5.60.4-LINUX-X11\n",
        },

        // -h prints the usage on standard output.
        {
            .name = "help",
            .args = {"-h"},
            .out = kUsage,
        },

        // Usage errors: status 2 with the usage on standard error.
        {
            .name = "no_domain",
            .args = {},
            .err = "qormap: no domain given\n" + kUsage,
            .status = 2,
        },

        {
            .name = "two_domains",
            .args = {"us", "ne"},
            .err = "qormap: one domain only; also given: ne\n" + kUsage,
            .status = 2,
        },

        {
            .name = "unknown_option",
            .args = {"-x", "us"},
            .err = "qormap: unknown option -x\n" + kUsage,
            .status = 2,
        },
    };
    return cases;
}
