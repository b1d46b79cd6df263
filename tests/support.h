// Helpers shared by the unit tests: scratch directories and running a piece
// of library code in a child process with its own standard streams, for
// operations that read the terminal, print, or end the process.
#pragma once

#include <functional>
#include <string>
#include <vector>
#include <sys/types.h>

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
    bool hung = false;     // killed at the time limit
    double seconds = 0;    // how long it ran
};

// Runs body in a child process whose standard input holds `input`; the
// child ends with body's result unless body ends the process itself. The
// child is killed after `seconds`.
ChildResult run_in_child(const std::function<int()> &body, const std::string &input = "",
                         int seconds = 30);

// A program to run: every test that starts one goes through this.
struct Program {
    std::vector<std::string> args;  // args[0] is the program's path
    std::string argv0;              // the name it is started under (empty: args[0])
    std::vector<std::string> env;   // its whole environment
    std::string input;              // its standard input
    std::string dir = ".";          // its working directory
    int seconds = 60;               // killed after this long (a hang)
};

// Runs the program to its end and gives what it wrote and its status.
ChildResult run_program(const Program &program);

// Starts the program in the background, reading nothing (its input is
// /dev/null) and writing into the files named; the caller waits for it with
// wait_child.
pid_t start_program(const Program &program, const std::string &out, const std::string &err);

// Waits up to `seconds` for a child: its exit status (128 + signal when
// killed), or -1 while it still runs.
int wait_child(pid_t pid, double seconds);

// Loop-window channels for the tests: queue keys far above what other
// programs use, ports in a quiet range, and a queue removed by its key.
int random_key();
int random_port();
bool queue_exists(int key);
void remove_queue_by_key(int key);
