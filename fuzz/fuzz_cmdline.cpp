// The command-line decoder: RES_init with a fuzzed argument vector. The
// input is split at NUL bytes and newlines into words after the program
// name; its first byte chooses the program's key lists.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "qor.h"
#include "qor_testing.h"
#include "qorresrc.h"

namespace {

const res_type tool_keys[] = {RES_help,     RES_batch,     RES_message, RES_file_path,
                              RES_variable, RES_parameter, RES_null};
const res_type tool_pos[] = {RES_values, RES_null};

// A program that lists many keys, the shared-name pairs and the keys that
// convert at start-up among them.
const res_type wide_keys[] = {
    RES_background, RES_batch,      RES_city_file,  RES_commands,  RES_con_base,
    RES_con_interval, RES_con_path, RES_current,    RES_data_path, RES_draw,
    RES_decode_hour, RES_device,    RES_file_param, RES_file_path, RES_font_list,
    RES_grid_type,  RES_help,       RES_hour,       RES_icon,      RES_in_file,
    RES_in_files,   RES_ingestor,   RES_input,      RES_inputg,    RES_label,
    RES_message,    RES_name_conv,  RES_parameter,  RES_plot_scale, RES_plot_type,
    RES_product,    RES_stat_prior, RES_table,      RES_time,      RES_title,
    RES_variable,   RES_window_num, RES_age,        RES_unit,      RES_null};
const res_type wide_pos[] = {RES_filename, RES_filenames, RES_command, RES_null};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setup();
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    // '#' entries would talk to message queues of the machine.
    if (fuzz_unsafe(text) || text.find('#') != std::string::npos) return 0;

    // The recorded command line borrows the vector, so it lives on.
    static std::vector<std::string> words;
    static std::vector<char *> argv;
    words.assign(1, "brenvik");
    std::string word;
    for (char c : text) {
        if (c == '\0' || c == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.push_back(word);
    if (words.size() > 64) words.resize(64);
    argv.clear();
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    bool wide = data[0] & 1;
    RES_init(static_cast<int>(words.size()), argv.data(), wide ? wide_keys : tool_keys,
             wide ? wide_pos : tool_pos);
    const char *value = RES_get("value");
    (void)value;
    char prog[80];
    RES_get_progname(prog);
    RES_testing_clear();
    fuzz_clean_scratch();
    return 0;
}
