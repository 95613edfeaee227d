#pragma once
// What the subcommands of djvantorel-cli share: how a mistake is reported,
// how a subcommand and its options are written down (its help and its
// parser are both made from that), and reading and writing.

#include "base/json_form.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace djv::cli {

using ordered_json = nlohmann::ordered_json;

constexpr int kExitUsage = 2;

// A mistake on the command line: its line on standard error ends with a
// pointer to the help.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Input that cannot be read, or an output that cannot be written.
struct IoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A subcommand's arguments as the parser took them: the options with their
// values in the order given, and the free texts.
struct Arguments {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> texts;

    // The value of an option that is given at most once.
    std::optional<std::string> value(std::string_view name) const {
        for (const auto& [option, value] : options)
            if (option == name) return value;
        return std::nullopt;
    }
};

// One option of a subcommand. An option takes a value, as the next argument
// or after "=" in the same one, unless it is a switch.
struct Option {
    const char* name;   // "--folder"
    const char* value;  // the value's name in the help: "DIR"; null for a switch
    bool required;      // given, and not empty
    bool repeatable;    // each one counts; any other option may be given once
    const char* help;   // lines without indent, each ending in a line feed
};

// A subcommand: its help and its parser are both made from this.
struct Subcommand {
    const char* name;
    const char* summary;   // one line of the overall help
    const char* synopsis;  // what follows "djvantorel-cli NAME " in its usage line
    const char* about;     // paragraphs, each line ending in a line feed
    std::span<const Option> options;
    const char* texts;       // name of the free arguments ("TEXT"); null when there are none
    const char* texts_help;  // what they are
    const char* input;       // what standard input is for
    const char* output;      // what is written, and where
    const char* exit_status;
    int (*run)(const Arguments& args);
};

// The subcommands, in the order the overall help lists them.
extern const Subcommand kKeysCommand;
extern const Subcommand kRankCommand;
extern const Subcommand kMatchCommand;
extern const Subcommand kExtractCommand;
extern const Subcommand kCopyCommand;
extern const Subcommand kExportCommand;

std::string overall_help(std::span<const Subcommand* const> subcommands);
std::string subcommand_help(const Subcommand& s);

// The arguments after the subcommand's name, or nothing when they ask for
// the help: "-h" or "--help" where an option may stand (not as an option's
// value, not after "--"), which wins over any mistake among them. Throws
// UsageError for the first mistake.
std::optional<Arguments> parse_arguments(const Subcommand& sub, const std::vector<std::string>& args);

// Writes `text` to standard output; 0, or kExitUsage when it could not be written.
int print_help(const std::string& text);

// One JSON value on a line of standard output.
void print_line(const ordered_json& value);

ordered_json string_array(const std::vector<std::string>& items);

// Calls `each` with the texts to work on: the arguments when there are any,
// otherwise the JSON strings of standard input, one per line.
void for_each_input(const std::vector<std::string>& args, const std::function<void(const std::string&)>& each);

// An input file opened for reading after a look at what it is: only a
// regular file is taken. The look comes first and the open does not wait,
// because opening a named pipe waits for a writer that may never come.
int open_input(const std::string& file, const std::string& what);

// The whole text of a file, or of standard input for "-"; more than
// `max_bytes` (when not 0) is refused.
std::string read_text(const std::string& file, const char* what, std::size_t max_bytes = 0);

// Replaced whole or not at all: a failed write (a full disk) keeps the old
// file and says why.
void write_text(const std::string& file, const std::string& text, const char* what);

}  // namespace djv::cli
