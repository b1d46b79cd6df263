#include "fuzz_support.h"

#include "qor.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {
std::string scratch;
}

void fuzz_setup() {
    if (!scratch.empty()) return;
    // In memory where the machine has it: a disk file system writes back a
    // file that is cut short and written anew, for every input.
    char shm[] = "/dev/shm/qor-fuzz-XXXXXX";
    char tmp[] = "/tmp/qor-fuzz-XXXXXX";
    const char *made = mkdtemp(shm);
    if (!made) made = mkdtemp(tmp);
    if (!made) abort();
    scratch = made;
    if (chdir(scratch.c_str()) != 0) abort();
    setenv("HOME", scratch.c_str(), 1);
    // No defaults search path of the machine, no time zone of the caller.
    setenv("qordefault", scratch.c_str(), 1);
    unsetenv("qortz");
}

const std::string &fuzz_scratch() { return scratch; }

void fuzz_clean_scratch() {
    DIR *dir = opendir(scratch.c_str());
    if (!dir) return;
    bool empty = true;
    while (dirent *e = readdir(dir)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") empty = false;
    }
    closedir(dir);
    if (empty) return;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(scratch, ec))
        std::filesystem::remove_all(e.path(), ec);
}

std::string fuzz_write_file(const char *name, const uint8_t *data, size_t size) {
    std::string path = scratch + "/" + name;
    unlink(path.c_str()); // a new file, not the last input's cut short
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

namespace {

std::string lower_case(const std::string &text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

bool fuzz_asks_terminal(const std::string &text) {
    return lower_case(text).find("var") != std::string::npos;
}

bool fuzz_unsafe(const std::string &text) {
    if (text.find('|') != std::string::npos) return true;
    const std::string lower = lower_case(text);
    bool file_item = lower.find("fi") != std::string::npos;
    bool path = text.find_first_of("/\\~") != std::string::npos;
    return file_item && path;
}

void fuzz_reset_messages() {
    MESS_set_page(1);
    MESS_set_out(1);
    MESS_set_str("+fi:log");
    MESS_set(10, 0x000FFFFF);
}
