// Shared set-up of the fuzz targets: a scratch working directory that is
// emptied after every input, and the guards that keep fuzzed texts from
// touching anything outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Once per process: work in a fresh scratch directory, HOME pointing at it.
void fuzz_setup();

// Removes everything the last input created in the scratch directory.
void fuzz_clean_scratch();

// The scratch directory.
const std::string &fuzz_scratch();

// Writes the input into a file of the scratch directory; returns its path.
std::string fuzz_write_file(const char *name, const uint8_t *data, size_t size);

// True when the text could make the library run a command ('|' names a
// pipe) or write a file outside the scratch directory (a message file item
// with a path). Such inputs are skipped: the fuzzers explore parsing, not
// the file system.
bool fuzz_unsafe(const std::string &text);

// True when a domain text may name the region "var" (in any case), which
// asks for its centre at the terminal: such inputs are skipped too.
bool fuzz_asks_terminal(const std::string &text);

// Puts the message level, destinations and paging back as they are at
// start, closing any log file an input opened (so that a removed file is not
// written on and on).
void fuzz_reset_messages();
