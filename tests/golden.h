// The tool's golden cases: what goes in (arguments, environment, standard
// input, files in a fresh working directory) and exactly what comes out.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct GoldenFile {
    std::string path;    // relative to the case's working directory
    std::string content; // "@DIR@" stands for the working directory, "@SHARE@"
                         // for share/qor, "@DATA@" for tests/data
    int mode = 0644;     // a path ending in '/' is a directory
};

struct GoldenCase {
    std::string name;               // test name: letters, digits and '_'
    std::vector<std::string> args;  // after the program name; "@DIR@" as above
    std::vector<std::string> env;   // NAME=value, added to PATH and HOME
    std::string input;              // standard input
    std::vector<GoldenFile> files;  // made before the run
    std::string out;                // exact standard output ("@DIR@" as above)
    std::string err;                // exact standard error
    int status = 0;                 // exit status
    std::string argv0 = "";         // the name the program is started under
                                    // (empty: the program's own name)
};

// The table of one program's cases (golden_cases.cpp for brenvik,
// golden_<program>.cpp for the others).
const std::vector<GoldenCase> &golden_cases();

// Test listings show a case by its name.
void PrintTo(const GoldenCase &c, std::ostream *os);
