// Helpers shared by the unit tests: scratch directories and running a piece
// of library code in a child process with its own standard streams, for
// operations that read the terminal, print, or end the process.
#pragma once

#include <functional>
#include <string>

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    // Path of a name inside the directory.
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }
    // Writes a file inside the directory (making its parent directories).
    std::string write(const std::string &name, const std::string &content, int mode = 0644) const;

private:
    std::string path_;
};

std::string read_file(const std::string &path);

struct ChildResult {
    std::string out;  // standard output
    std::string err;  // standard error
    int status = -1;  // exit status (128 + signal when killed)
};

// Runs body in a child process whose standard input holds `input`; the
// child ends with body's result unless body ends the process itself. The
// child is killed after `seconds`.
ChildResult run_in_child(const std::function<int()> &body, const std::string &input = "",
                         int seconds = 30);
