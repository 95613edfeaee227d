#include "cli/cli_common.h"

#include "base/file_read.h"
#include "base/file_write.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>

namespace djv::cli {

void print_line(const ordered_json& value) {
    const std::string line = djv::write_json(value);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void for_each_input(const std::vector<std::string>& args, const std::function<void(const std::string&)>& each) {
    if (!args.empty()) {
        for (const std::string& a : args) each(a);
        return;
    }
    std::string line;
    std::size_t number = 0;
    while (std::getline(std::cin, line)) {
        ++number;
        // Read as the program's own lines are written: an escaped byte that
        // is not UTF-8 comes back as that byte.
        const djv::JsonRead value = djv::read_json(line);
        if (!value.value || !value.value->is_string())
            throw IoError("line " + std::to_string(number) + " of standard input is not a JSON string");
        each(value.value->get<std::string>());
    }
}

ordered_json string_array(const std::vector<std::string>& items) {
    ordered_json a = ordered_json::array();
    for (const std::string& s : items) a.push_back(s);
    return a;
}

int open_input(const std::string& file, const std::string& what) {
    const djv::OpenedFile opened = djv::open_regular_file(file);
    if (opened.fd < 0)
        throw IoError("cannot read " + what + ": " + file + (opened.folder || opened.wrong_kind ? " " : ": ") +
                      opened.error);
    return opened.fd;
}

std::string read_text(const std::string& file, const char* what, std::size_t max_bytes) {
    const auto too_large = [&]() {
        return IoError(std::string("cannot read ") + what + ": " + file + ": larger than " +
                       djv::size_limit_text(max_bytes));
    };
    std::string text;
    if (file == "-") {
        char chunk[1 << 16];
        while (std::cin.read(chunk, sizeof chunk) || std::cin.gcount() > 0) {
            text.append(chunk, static_cast<std::size_t>(std::cin.gcount()));
            if (max_bytes > 0 && text.size() > max_bytes) throw too_large();
        }
        return text;
    }
    bool wrong_kind = false;
    if (const auto error = djv::read_regular_file(file, text, &wrong_kind, max_bytes)) {
        if (max_bytes > 0 && error->rfind("The file is larger", 0) == 0) throw too_large();
        throw IoError("cannot read " + std::string(what) + ": " + file + (wrong_kind ? " " : ": ") + *error);
    }
    return text;
}

void write_text(const std::string& file, const std::string& text, const char* what) {
    if (const std::optional<std::string> error = djv::write_file_replacing(file, text))
        throw IoError(std::string("cannot write ") + what + ": " + *error);
}

namespace {

// `text` (lines ending in a line feed) with each line indented.
std::string indented(std::string_view text, std::size_t by) {
    std::string out;
    bool line_start = true;
    for (const char c : text) {
        if (line_start && c != '\n') out.append(by, ' ');
        out += c;
        line_start = c == '\n';
    }
    return out;
}

}  // namespace

std::string overall_help(std::span<const Subcommand* const> subcommands) {
    std::string h =
        "usage: djvantorel-cli SUBCOMMAND [OPTION...] [ARGUMENT...]\n"
        "       djvantorel-cli help [SUBCOMMAND]\n"
        "       djvantorel-cli --version\n"
        "\n"
        "DJ Vantorel's matching without the window, for scripts.\n"
        "\n"
        "Subcommands:\n";
    for (const Subcommand* s : subcommands) {
        std::string line = std::string("  ") + s->name;
        line.append(std::max<std::size_t>(11, line.size() + 2) - line.size(), ' ');
        h += line + s->summary + "\n";
    }
    h += "'djvantorel-cli SUBCOMMAND --help' (or 'djvantorel-cli help SUBCOMMAND')\n"
         "shows every option of one.\n"
         "\n"
         "General options:\n"
         "  -h, --help   this help; among a subcommand's options, that subcommand's\n"
         "               help (and nothing is run)\n"
         "  --version    the program's version\n"
         "  An option's value is the next argument (--library FILE) or follows\n"
         "  \"=\" (--library=FILE). \"--\" ends the options: the arguments after it\n"
         "  are TEXTs or REQUESTs even when they begin with \"-\", so\n"
         "  'djvantorel-cli keys -- --help' gives the keys of the text \"--help\".\n"
         "\n"
         "Standard input:\n"
         "  keys and rank without TEXT or REQUEST arguments read one JSON\n"
         "  string per line of standard input. A file name \"-\" reads standard\n"
         "  input: match --requests and --dnp, rank --library, copy --gig,\n"
         "  export --gig, and every file of extract but --pdf.\n"
         "\n"
         "Exit status:\n"
         "  0  success\n"
         "  1  extract: the file holds no request lines; copy: not every file\n"
         "     was copied; export: no entry has a file\n"
         "  2  bad usage, input that cannot be read, or output that cannot be\n"
         "     written (one line on standard error)\n";
    return h;
}

std::string subcommand_help(const Subcommand& s) {
    std::string h = std::string("usage: djvantorel-cli ") + s.name + " " + s.synopsis + "\n\n" + s.about + "\n";
    h += "Options:\n";
    for (const Option& o : s.options) {
        h += std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : std::string());
        if (o.required) h += "  (required)";
        if (o.repeatable) h += "  (repeatable)";
        h += '\n';
        h += indented(o.help, 6);
    }
    h += "  -h, --help\n      Show this help and run nothing, wherever it stands among the options.\n";
    if (s.texts) {
        h += std::string("\nArguments:\n  ") + s.texts + "...\n" + indented(s.texts_help, 6);
        h += std::string("  --\n      Ends the options: every argument after it is a ") + s.texts +
             ",\n      even \"-h\" or \"--help\".\n";
    }
    h += std::string("\nStandard input:\n") + indented(s.input, 2);
    h += std::string("\nOutput:\n") + indented(s.output, 2);
    h += std::string("\nExit status:\n") + indented(s.exit_status, 2);
    return h;
}

namespace {

// How the arguments travel through QCommandLineParser and come back as they
// were given.
//
// Each byte of an argument becomes one character from U+0000 to U+00FF, so
// bytes that are not UTF-8 come back unchanged. Characters above U+00FF
// never come from an argument; two of them, a mark, carry the argument's
// place, so that the first of several mistakes is the one reported, as the
// arguments read from left to right. The mark also keeps the parser from
// reading as an option what this program does not take as one:
//
//  - a word with a single dash ("-x", "-5", "-"), but "-h": it is a TEXT,
//    or a value, or an unexpected argument, never a row of short options;
//  - "--NAME" that the subcommand does not take, "--help=..." among them,
//    and a switch given a value ("--careful=x"): the mark makes NAME
//    unknown to the parser, and the mark in the unknown name tells where it
//    stood.
//
// Every mark is taken out again of the texts, the values and the unknown
// names the parser hands back.
class ArgumentMarks {
public:
    ArgumentMarks(const Subcommand& sub, const std::vector<std::string>& args) : sub_(sub) {
        handed_.reserve(static_cast<qsizetype>(args.size()) + 1);
        handed_ << QStringLiteral("djvantorel-cli");
        for (std::size_t i = 0; i < args.size(); ++i) handed_ << hand_over(i, args[i]);
    }

    // The arguments for QCommandLineParser::parse(), the program's name first.
    const QStringList& handed() const { return handed_; }

    // The argument's bytes as given.
    static std::string bytes(const QString& s) {
        QString plain;
        plain.reserve(s.size());
        for (const QChar c : s)
            if (c.unicode() <= 0xFF) plain += c;
        return plain.toLatin1().toStdString();
    }

    // Where the argument that gave `s` stood, from the mark in it; nothing
    // for "--", "-h" and "--help", which go to the parser as they are.
    static std::optional<std::size_t> place(const QString& s) {
        for (qsizetype i = 0; i + 1 < s.size(); ++i)
            if (is_mark(s[i]))
                return (std::size_t(s[i].unicode() - kMarkBase) << kMarkBits) |
                       std::size_t(s[i + 1].unicode() - kMarkBase);
        return std::nullopt;
    }

private:
    static constexpr char16_t kMarkBase = 0x1000;
    static constexpr int kMarkBits = 12;

    static bool is_mark(QChar c) { return c.unicode() >= kMarkBase && c.unicode() < kMarkBase + (1 << kMarkBits); }

    static QString mark(std::size_t i) {
        const auto digit = [](std::size_t d) {
            return QChar(static_cast<char16_t>(kMarkBase + (d & ((1 << kMarkBits) - 1))));
        };
        return QString(digit(i >> kMarkBits)) + digit(i);
    }

    const Option* option(std::string_view name) const {
        for (const Option& o : sub_.options)
            if (name == o.name) return &o;
        return nullptr;
    }

    // What the parser is given for argument `i`.
    QString hand_over(std::size_t i, const std::string& a) const {
        const QString latin = QString::fromLatin1(a.data(), static_cast<qsizetype>(a.size()));
        if (a == "--" || a == "-h" || a == "--help") return latin;
        if (a.rfind("--", 0) != 0) return mark(i) + latin;
        const std::size_t equals = a.find('=');
        const Option* o = option(std::string_view(a).substr(0, equals));
        if (o && (o->value || equals == std::string::npos)) return latin;
        const qsizetype name_end = equals == std::string::npos ? latin.size() : static_cast<qsizetype>(equals);
        return latin.left(name_end) + mark(i) + latin.mid(name_end);
    }

    const Subcommand& sub_;
    QStringList handed_;
};

}  // namespace

std::optional<Arguments> parse_arguments(const Subcommand& sub, const std::vector<std::string>& args) {
    QCommandLineParser parser;
    // "-h" is the only short option; any other word with one dash is marked
    // above and never reaches the parser as an option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Options may follow the TEXTs, up to "--".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QString help = QStringLiteral("help");
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), help}));
    for (const Option& o : sub.options) {
        QCommandLineOption option(QString::fromLatin1(o.name + 2));
        if (o.value) option.setValueName(QString::fromLatin1(o.value));
        parser.addOption(option);
    }

    const ArgumentMarks marks(sub, args);
    // Its own verdict is not needed: every mistake is found below, where it stood.
    parser.parse(marks.handed());
    if (parser.isSet(help)) return std::nullopt;

    // The first mistake by its place among the arguments; one past the last
    // for what is only seen at the end.
    std::optional<std::pair<std::size_t, std::string>> mistake;
    const auto note = [&mistake](std::size_t place, std::string what) {
        if (!mistake || place < mistake->first) mistake.emplace(place, std::move(what));
    };
    const std::size_t end = args.size();

    // The place of the last option the subcommand does not take.
    std::size_t last_unknown = 0;
    for (const QString& unknown : parser.unknownOptionNames()) {
        last_unknown = std::max(last_unknown, ArgumentMarks::place(unknown).value_or(0));
        const std::string name = "--" + ArgumentMarks::bytes(unknown);
        const bool known =
            std::any_of(sub.options.begin(), sub.options.end(), [&name](const Option& o) { return name == o.name; });
        // The only option of the subcommand that is marked is a switch given a value.
        note(ArgumentMarks::place(unknown).value_or(0),
             known ? name + " takes no value" : std::string("unknown option for ") + sub.name + ": " + name);
    }

    Arguments parsed;
    // A text without a mark ("-h" after "--") stands after the text before
    // it, or when it is the first, after every option: an equal place goes
    // to the mistake noted first.
    std::size_t text_place = last_unknown;
    for (const QString& text : parser.positionalArguments()) {
        text_place = ArgumentMarks::place(text).value_or(text_place);
        if (sub.texts)
            parsed.texts.push_back(ArgumentMarks::bytes(text));
        else
            note(text_place, std::string("unexpected argument for ") + sub.name + ": " + ArgumentMarks::bytes(text));
    }

    // The options in the order given, each value with its option.
    std::map<QString, qsizetype> taken;
    for (const QString& name : parser.optionNames()) {
        const std::string option = "--" + name.toStdString();
        const auto found = std::find_if(sub.options.begin(), sub.options.end(),
                                        [&option](const Option& o) { return option == o.name; });
        if (found == sub.options.end()) continue;
        if (!found->value) {
            parsed.options.emplace_back(option, "yes");
            continue;
        }
        const QStringList values = parser.values(name);
        const qsizetype n = taken[name]++;
        // The last argument was an option that wants one.
        if (n >= values.size())
            note(end, option + " needs a value (" + found->value + ")");
        else
            parsed.options.emplace_back(option, ArgumentMarks::bytes(values[n]));
    }

    for (const Option& o : sub.options) {
        const auto given = std::count_if(parsed.options.begin(), parsed.options.end(),
                                         [&o](const auto& option) { return option.first == o.name; });
        if (given > 1 && !o.repeatable) note(end + 1, std::string(o.name) + " given more than once");
        if (o.required && parsed.value(o.name).value_or("").empty())
            note(end + 1, std::string(sub.name) + " needs " + o.name + " " + o.value);
    }
    if (mistake) throw UsageError(mistake->second);
    return parsed;
}

int print_help(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitUsage;
}

}  // namespace djv::cli
