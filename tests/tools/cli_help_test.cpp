// djvantorel-cli's help: every way of asking for it, and the options it
// shows held against the options the parser takes.

#include "support/cli_runner.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using djv::test::CliRun;
using djv::test::run_cli;

// The test's own list of what one subcommand accepts. The first test holds it against the printed
// help and the second feeds the same names to the parser, so an option added to the program has to
// be added here too. A name put in repeatable or switches must also stand in options: the loops
// start from the option names and would not look it up otherwise.
struct SubcommandOptions {
    const char* name;
    std::set<std::string> options;  // every option it takes, but the help
    std::set<std::string> required;
    std::set<std::string> repeatable;
    // The default lets a row without switches end after its fourth member.
    std::set<std::string> switches = {};  // options that take no value
};

// A new row extends both tests below. keys has no options of its own, so it adds the help forms
// and the unknown-option mistakes, but no case of a missing value or a missing required option.
const SubcommandOptions kSubcommands[] = {
    {"keys", {}, {}, {}},
    {"rank", {"--library", "--careful"}, {"--library"}, {}, {"--careful"}},
    {"match",
     {"--folder", "--lexicon", "--vdj", "--rekordbox", "--traktor", "--mixxx", "--music", "--dnp", "--requests",
      "--gig", "--m3u", "--careful"},
     {"--requests"},
     {"--folder", "--lexicon", "--vdj", "--rekordbox", "--traktor", "--mixxx", "--music"},
     {"--careful"}},
    {"extract", {"--youtube", "--web", "--url", "--tunemymusic-page", "--tunemymusic-share", "--csv", "--pdf"}, {}, {}},
    {"copy", {"--gig", "--name", "--to"}, {"--gig", "--name"}, {}},
    {"export", {"--gig", "--format", "--name", "--out", "--paths"}, {"--gig", "--format", "--out"}, {}},
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The newline is dropped and an empty line inside the text is kept, which option_lines needs to
// find the end of a section. A final newline adds no extra line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The option lines of a help's "Options:" section ("  --folder DIR  (repeatable)",
// "  -h, --help"), by each name they show.
std::map<std::string, std::string> option_lines(const std::string& help) {
    // The value is the whole line, so "-h" and "--help" both lead to the same text.
    std::map<std::string, std::string> found;
    bool in_options = false;
    for (const std::string& line : lines_of(help)) {
        if (line == "Options:") {
            in_options = true;
            continue;
        }
        if (!in_options) continue;
        // The first empty line closes the section, so dashes further down in the help are not
        // taken for options.
        if (line.empty()) break;
        // A wrapped description is indented deeper, has a space where the dash should be, and is
        // skipped.
        if (line.rfind("  -", 0) != 0) continue;
        // The names end at the first double space after the indent: "  --folder DIR  (repeatable)"
        // gives "--folder DIR". Without a description find returns npos, and the huge count makes
        // substr take the rest of the line.
        const std::string forms = line.substr(2, line.find("  ", 2) - 2);
        std::istringstream words(forms);
        bool a_name = true;  // the first word, and each after a comma; the others name values ("DIR")
        // In "-h, --help" the comma after the first word makes the second a name too, so both are
        // stored. In "--folder DIR" no comma follows, so DIR is passed over.
        for (std::string word; words >> word;) {
            const bool comma = word.back() == ',';
            if (comma) word.pop_back();
            if (a_name) found[word] = line;
            a_name = comma;
        }
    }
    return found;
}

// Reads the version from the build script, so the expected text follows a version change by
// itself. If the file cannot be read, the text is empty, the search fails the test and an empty
// string is returned.
std::string project_version() {
    std::ifstream in(DJV_SOURCE_DIR "/CMakeLists.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The match points into text, so text has to outlive it; str() then copies the group out.
    std::smatch m;
    EXPECT_TRUE(std::regex_search(text, m, std::regex(R"(project\(\w+ VERSION ([0-9.]+))")));
    return m.size() > 1 ? m[1].str() : std::string();
}

struct HelpForm {
    QStringList args;
    std::string shows;  // the subcommand whose help; "" for the overall help, "--version" for the version
};

// Seven fixed forms and four for each of the six subcommands make 31 runs, checked in three ways:
// the version, the overall help and a subcommand's help.
TEST(CliHelp, EveryFormShowsItsHelpOnStandardOutput) {
    // The match and copy rows hold an unknown option and a --name without its value. Alone these
    // would exit with 2, but a help option on the same line wins.
    std::vector<HelpForm> forms = {
        {{"--help"}, ""},
        {{"-h"}, ""},
        {{"help"}, ""},
        {{"--version"}, "--version"},
        // Anywhere among the options, and before a mistake is noticed.
        {{"rank", "Song", "--help"}, "rank"},
        {{"match", "--requests", "-", "--colour", "red", "-h"}, "match"},
        {{"copy", "--gig", "g.json", "--help", "--name"}, "copy"},
    };
    for (const SubcommandOptions& sub : kSubcommands) {
        forms.push_back({{sub.name, "--help"}, sub.name});
        forms.push_back({{sub.name, "-h"}, sub.name});
        forms.push_back({{"help", sub.name}, sub.name});
        forms.push_back({{"--help", sub.name}, sub.name});
    }

    for (const HelpForm& form : forms) {
        SCOPED_TRACE(form.args.join(' ').toStdString());
        const CliRun r = run_cli(form.args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.err, "");
        ASSERT_FALSE(r.out.empty());

        if (form.shows == "--version") {
            EXPECT_EQ(r.out, "djvantorel-cli " + project_version() + "\n");
            continue;
        }
        EXPECT_TRUE(contains(r.out, "Exit status:")) << r.out;
        if (form.shows.empty()) {
            // rfind with position 0 can match at the very start and nowhere else, so a result of 0
            // means "starts with".
            EXPECT_EQ(r.out.rfind("usage: djvantorel-cli SUBCOMMAND", 0), 0u) << r.out;
            for (const SubcommandOptions& sub : kSubcommands)
                EXPECT_TRUE(contains(r.out, "\n  " + std::string(sub.name) + " ")) << sub.name;
            for (const char* general : {"--help", "-h", "--version", "Standard input:"})
                EXPECT_TRUE(contains(r.out, general)) << general;
            continue;
        }

        // The forms that get this far show a name taken from kSubcommands, which the dereference
        // relies on: a form with another name would reach std::end.
        const SubcommandOptions& sub =
            *std::find_if(std::begin(kSubcommands), std::end(kSubcommands),
                          [&form](const SubcommandOptions& s) { return form.shows == s.name; });
        EXPECT_EQ(r.out.rfind("usage: djvantorel-cli " + form.shows + " ", 0), 0u) << r.out;
        const std::map<std::string, std::string> shown = option_lines(r.out);
        std::set<std::string> names;
        for (const auto& [name, line] : shown) names.insert(name);
        // Comparing whole sets fails in both directions, for an option the help leaves out and for
        // one it shows but the table lacks.
        std::set<std::string> expected = sub.options;
        expected.insert({"-h", "--help"});
        EXPECT_EQ(names, expected) << r.out;
        for (const auto& [name, line] : shown) {
            // Both sides are bools, so a mark that is missing and a mark too many both fail. The
            // help options are in neither set, so their line must carry no mark.
            EXPECT_EQ(contains(line, "repeat"), sub.repeatable.count(name) == 1) << line;
            EXPECT_EQ(contains(line, "(required)"), sub.required.count(name) == 1) << line;
        }
    }
}

// Each mistake must exit with 2, print nothing on standard output and give one line on standard
// error that ends by naming the right help.
TEST(CliHelp, MistakesPointAtTheHelp) {
    struct Mistake {
        QStringList args;
        std::string says;
        std::string help;  // the command whose help the message names
    };
    std::vector<Mistake> mistakes = {
        {{}, "missing subcommand", "djvantorel-cli"},
        {{"frobnicate"}, "unknown subcommand: frobnicate", "djvantorel-cli"},
        {{"--colour"}, "unknown option: --colour", "djvantorel-cli"},
        {{"help", "frobnicate"}, "no help for frobnicate", "djvantorel-cli"},
        {{"--version", "2"}, "--version takes no argument", "djvantorel-cli"},
        {{"match", "--requests", "r.txt", "--dnp", "a", "--dnp", "b"},
         "--dnp given more than once",
         "djvantorel-cli match"},
        {{"copy", "--gig", "g.json", "G"}, "unexpected argument for copy: G", "djvantorel-cli copy"},
        {{"match", "--requests", "-", "--dnp", "-"},
         "--dnp and --requests cannot both read standard input",
         "djvantorel-cli match"},
    };
    for (const SubcommandOptions& sub : kSubcommands) {
        const std::string help = std::string("djvantorel-cli ") + sub.name;
        mistakes.push_back(
            {{sub.name, "--colour"}, std::string("unknown option for ") + sub.name + ": --colour", help});
        // The message is expected to name the option up to the equals sign, without its value.
        mistakes.push_back(
            {{sub.name, "--colour=red"}, std::string("unknown option for ") + sub.name + ": --colour", help});
        // Every option the help shows is one the parser takes: alone, it
        // asks for its value rather than being unknown.
        for (const std::string& option : sub.options) {
            if (sub.switches.count(option))
                mistakes.push_back(
                    {{sub.name, QString::fromStdString(option + "=yes")}, option + " takes no value", help});
            else
                mistakes.push_back({{sub.name, QString::fromStdString(option)}, option + " needs a value", help});
        }
        // Each required option left out, the others given.
        for (const std::string& option : sub.required) {
            // For export without --gig this gives "export --format x --out x". The values need not
            // make sense, as the missing option is what must be reported. match has one required
            // option, so its list is just "match".
            QStringList args = {sub.name};
            for (const std::string& other : sub.required)
                if (other != option) args << QString::fromStdString(other) << "x";
            mistakes.push_back({args, std::string(sub.name) + " needs " + option, help});
        }
    }

    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.args.join(' ').toStdString());
        const CliRun r = run_cli(m.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("djvantorel-cli: ", 0), 0u) << r.err;
        EXPECT_TRUE(contains(r.err, m.says)) << r.err;
        const std::string hint = ". Try '" + m.help + " --help'.\n";
        // The size is compared first because the subtraction would wrap around if the message were
        // shorter than the hint.
        EXPECT_TRUE(r.err.size() >= hint.size() && r.err.compare(r.err.size() - hint.size(), hint.size(), hint) == 0)
            << r.err;
        // The first newline must be the last character, so the message is a single line. For empty
        // output both sides would be npos; the prefix check above catches that case.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST(CliHelp, AfterDoubleDashEveryArgumentIsAText) {
    // After "--" the two help options are plain texts, and keys answers with one JSON line for
    // each.
    const CliRun keys = run_cli({"keys", "--", "--help", "-h"});
    EXPECT_EQ(keys.exit_code, 0) << keys.err;
    const std::vector<std::string> lines = lines_of(keys.out);
    ASSERT_EQ(lines.size(), 2u) << keys.out;
    EXPECT_EQ(lines[0].rfind("{\"text\": \"--help\", \"key\": ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("{\"text\": \"-h\", \"key\": ", 0), 0u) << lines[1];

    // An option's value is taken as it stands, even "--help".
    const CliRun value = run_cli({"rank", "--library", "--help", "Song"});
    // The word is taken as a file name, relative to the working directory, and reading that file
    // fails. This is no mistake of usage, so exit status 2 comes without the hint to try the help.
    EXPECT_EQ(value.exit_code, 2);
    EXPECT_TRUE(contains(value.err, "cannot read library file: --help")) << value.err;
    EXPECT_FALSE(contains(value.err, "Try")) << value.err;
}

}  // namespace
