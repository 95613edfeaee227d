// keys: what matching makes of a text.
#include "cli/cli_common.h"

#include "base/search_key.h"

namespace djv::cli {

namespace {

// Shows what the matching core makes of each text, as one JSON object per line with the search
// key, the word list and the text without its numbering prefix. kKeysCommand joins the help texts
// to run_keys: main looks it up by name, parses the arguments against it and calls run_keys with
// the result.
int run_keys(const Arguments& args) {
    for_each_input(args.texts, [](const std::string& text) {
        ordered_json o = ordered_json::object();
        o["text"] = text;
        // Each of the three helpers gets the text as given; none works on the result of another.
        o["key"] = djv::clean_search_key(text);
        o["words"] = string_array(djv::get_clean_words(text));
        o["stripped"] = djv::strip_numbering_prefix(text);
        print_line(o);
    });
    return 0;
}

}  // namespace

// The empty option list makes the parser refuse every option but the help ones.
const Subcommand kKeysCommand{"keys",
                              "search key, word list and numbering strip of each text",
                              "[--] [TEXT...]",
                              "The search key, the word list and the text without its leading\n"
                              "numbering (\"01. \") that matching makes of each TEXT.\n",
                              {},
                              "TEXT",
                              "A text to work on; none at all reads standard input.\n",
                              "Without TEXT arguments every line of standard input is one JSON string\n"
                              "(\"...\", as this program writes strings), one answer per line.\n",
                              "One line of JSON per text:\n"
                              "{\"text\": ..., \"key\": ..., \"words\": [...], \"stripped\": ...}\n",
                              "0  every text was answered\n"
                              "2  bad usage, or a line of standard input that is not a JSON string\n"
                              "   (the lines before it have been answered)\n",
                              run_keys};

}  // namespace djv::cli
