// doc_key_table: the README's table of resource keys, made from the
// library's own key table and checked against it.
//
//   doc_key_table README.md qorresrc.h           check: exit 0 when every row
//                                                 agrees with the library
//   doc_key_table --print README.md qorresrc.h   the table as it should be,
//                                                 keeping each row's meaning
//
// Each of the 115 keys has one row: value, key, resource name, option,
// environment variable, conversion kind and meaning. All but the meaning
// come from the library (RES_enter) and from the names in qorresrc.h; the
// meaning is the README's own text and must not be empty. The table stands
// between the lines kBegin and kEnd.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "qorresrc.h"

namespace {

const std::string kBegin = "<!-- resource keys: begin -->";
const std::string kEnd = "<!-- resource keys: end -->";
const std::string kHeader =
    "| value | key | resource | option | environment | kind | meaning |\n"
    "|---|---|---|---|---|---|---|\n";

std::string read_file(const std::string &path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The enumerators of one enum of the header, by value: "RES_age = 1,".
std::map<int, std::string> enumerators(const std::string &header, const std::string &prefix) {
    std::map<int, std::string> names;
    std::regex line("\\b(" + prefix + "[A-Za-z0-9_]+) = ([0-9]+)");
    for (std::sregex_iterator it(header.begin(), header.end(), line), end; it != end; ++it)
        names[std::stoi((*it)[2])] = (*it)[1];
    return names;
}

// The definition of a key. The library prints the number of a key that has
// no definition on standard output (a programming error in a caller's key
// list); here that is expected, so standard output is set aside meanwhile.
RES_defobj definition(res_type key) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    RES_defobj obj{};
    RES_enter(&obj, key);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(null_fd);
    return obj;
}

std::string code(const std::string &text) { return text.empty() ? "" : "`" + text + "`"; }

// The columns of one key before its meaning, as the README writes them.
std::vector<std::string> columns(int value, const std::map<int, std::string> &keys,
                                 const std::map<int, std::string> &kinds) {
    const RES_defobj d = definition(static_cast<res_type>(value));
    std::string option;
    if (d.def && *d.def) {
        const int position = static_cast<int>(RES_cmd_position(d.cmd));
        if (position == 1)
            option = "first positional argument";
        else if (position == 10)
            option = "positional arguments";
        else
            option = code(std::string("-") + d.cmd);
    }
    const bool defined = d.def && *d.def;
    return {std::to_string(value),
            code(keys.count(value) ? keys.at(value) : "?"),
            code(d.def ? d.def : ""),
            option,
            code(d.env ? d.env : ""),
            defined ? code(kinds.count(d.cvt) ? kinds.at(d.cvt) : "?") : ""};
}

std::string trim(const std::string &s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The cells of a table row "| a | b |".
std::vector<std::string> cells(const std::string &row) {
    std::vector<std::string> out;
    std::string inner = trim(row);
    if (inner.size() < 2 || inner.front() != '|' || inner.back() != '|') return out;
    inner = inner.substr(1, inner.size() - 2);
    std::stringstream in(inner);
    std::string cell;
    while (std::getline(in, cell, '|')) out.push_back(trim(cell));
    return out;
}

std::string row(const std::vector<std::string> &c, const std::string &meaning) {
    std::string out = "|";
    for (const std::string &cell : c) out += " " + cell + " |";
    return out + " " + meaning + " |";
}

}  // namespace

int main(int argc, char **argv) {
    const bool print = argc == 4 && std::strcmp(argv[1], "--print") == 0;
    if (argc != 3 && !print) {
        std::cerr << "usage: doc_key_table [--print] README.md qorresrc.h\n";
        return 2;
    }
    try {
        const std::string readme = read_file(argv[argc - 2]);
        const std::string header = read_file(argv[argc - 1]);
        const std::map<int, std::string> keys = enumerators(header, "RES_");
        const std::map<int, std::string> kinds = enumerators(header, "CV_");

        const auto begin = readme.find(kBegin);
        const auto end = readme.find(kEnd);
        if (begin == std::string::npos || end == std::string::npos || end < begin) {
            std::cerr << "no table between \"" << kBegin << "\" and \"" << kEnd << "\"\n";
            return 1;
        }
        // The README's rows, by key value.
        std::map<int, std::vector<std::string>> rows;
        std::stringstream table(readme.substr(begin + kBegin.size(), end - begin - kBegin.size()));
        for (std::string line; std::getline(table, line);) {
            std::vector<std::string> c = cells(line);
            if (c.size() == 7 && !c[0].empty() && std::isdigit(static_cast<unsigned char>(c[0][0])))
                rows[std::stoi(c[0])] = c;
        }

        std::string expected = kHeader;
        int faults = 0;
        for (int value = 0; value < RES_num_keys; ++value) {
            const std::vector<std::string> want = columns(value, keys, kinds);
            const auto found = rows.find(value);
            const std::string meaning = found != rows.end() ? found->second[6] : "";
            expected += row(want, meaning) + "\n";
            if (print) continue;
            if (found == rows.end()) {
                std::cerr << "key " << value << ": no row\n";
                ++faults;
                continue;
            }
            for (std::size_t i = 0; i < want.size(); ++i) {
                if (found->second[i] == want[i]) continue;
                std::cerr << "key " << value << ", column " << i + 1 << ": the README has \""
                          << found->second[i] << "\", the library \"" << want[i] << "\"\n";
                ++faults;
            }
            if (meaning.empty()) {
                std::cerr << "key " << value << ": no meaning\n";
                ++faults;
            }
        }
        if (!print && rows.size() != static_cast<std::size_t>(RES_num_keys)) {
            std::cerr << "the README has " << rows.size() << " rows for " << RES_num_keys << " keys\n";
            ++faults;
        }
        if (print) {
            std::cout << expected;
            return 0;
        }
        if (faults) {
            std::cerr << "\nThe table as the library has it (doc_key_table --print):\n" << expected;
            return 1;
        }
        std::cout << RES_num_keys << " keys agree with the library\n";
        return 0;
    } catch (const std::exception &e) {
        std::cerr << "doc_key_table: " << e.what() << "\n";
        return 1;
    }
}
