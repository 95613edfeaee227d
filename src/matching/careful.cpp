/*
 * Matches one line of a client's song request against the library and grades the files found as
 * sure, check or none, with the reasons in words. read_request turns the line into several
 * readings (title, perhaps artist), identities_of turns a record into several identities (file
 * name, database fields, tags), and judge keeps the best verdict over their pairs. CarefulIndex
 * narrows the work: it stores hashes of title words, and careful_match brings it up to date, looks
 * up runs of the request's words, then judges the records found. Both sides must fold, romanise
 * and hash words the same way, or a file is silently missed. make_careful_intake_entry adds the
 * DnpList checks before and after matching, and note_shared_files then runs over finished entries.
 */
#include "matching/careful.h"

#include "base/html_decode.h"
#include "base/search_key.h"
#include "matching/ranking.h"

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_set>

namespace djv {
namespace {

// ---------------------------------------------------------------- words --

bool in(std::string_view word, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// A fixed set of words, for the lists asked about once a word of every name.
class WordSet {
public:
    // The set keeps views, not copies, so the words must outlive it. The sets here are static and
    // built from string literals, which live for the whole program; words from a temporary string
    // would leave it dangling.
    WordSet(std::initializer_list<std::string_view> words) : words_(words) {}
    bool has(std::string_view w) const { return words_.count(w) > 0; }

private:
    std::unordered_set<std::string_view> words_;
};

// An empty word is no number. Callers cut a suffix off first and pass what is left, so this also
// refuses a word that was nothing but its suffix.
bool all_digits(std::string_view w) {
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "2020s", "90s", "2025": a number, not a name.
bool numeric_word(std::string_view w) {
    if (all_digits(w)) return true;
    // "90s" leaves "90" and counts; a lone "s" is stopped by the length test, and "boys" by its
    // letters.
    return w.size() >= 2 && w.back() == 's' && all_digits(w.substr(0, w.size() - 1));
}

// A tempo ("128bpm", "bpm") or a Camelot key ("8a", "11b") in a record-pool name.
bool tempo_word(std::string_view w) {
    if (w == "bpm") return true;
    return w.size() > 3 && w.compare(w.size() - 3, 3, "bpm") == 0 && all_digits(w.substr(0, w.size() - 3));
}
bool camelot_word(std::string_view w) {
    // Two or three characters leave one or two digits before the letter, so the stoi below can
    // neither overflow nor throw. "8a" gives 8 and "12b" gives 12, both accepted; "0a" and "13a"
    // fall outside 1 to 12.
    if (w.size() < 2 || w.size() > 3) return false;
    const char last = w.back();
    if (last != 'a' && last != 'b') return false;
    const std::string_view n = w.substr(0, w.size() - 1);
    if (!all_digits(n)) return false;
    const int v = std::stoi(std::string(n));
    return v >= 1 && v <= 12;
}

bool contains_run(const Words& haystack, const Words& needle) {
    // An empty needle must be refused here, because std::search finds an empty run at the start of
    // the haystack. careful_dnp_blocks relies on this: a forbidden line made of filler words alone
    // is left with nothing to look for, and would otherwise block each request that has words.
    if (needle.empty() || needle.size() > haystack.size()) return false;
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

Words slice(const Words& w, std::size_t from, std::size_t to) {
    // Takes the words from `from` up to but not including `to`. The end is clamped to the size,
    // the start is not, so `from` must not lie beyond the clamped end.
    return Words(w.begin() + std::ptrdiff_t(from), w.begin() + std::ptrdiff_t(std::min(to, w.size())));
}

// Folded and Latin forms of one piece of text.
// The Latin spelling of a word with what romanisations disagree on taken
// out: "Stefaniia" and "Stefaniya" and "Stefania", "Zormpas" and "Zorbas".
std::string skeleton(const std::string& w) {
    // Works on lower-case letters, left to right, with one letter of look-ahead. "zormpas" becomes
    // z, o, r, then "mp" as b, then a, s: "zorbas". Request and file words pass through the same
    // rules, so a plain word that happens to be changed is changed alike on both sides and still
    // compares equal.
    std::string out;
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        char c = w[i];
        const char next = i + 1 < w.size() ? w[i + 1] : 0;
        if ((c == 'm' && next == 'p') || (c == 'm' && next == 'b')) {  // Greek "μπ"
            out += 'b';
            ++i;
            continue;
        }
        if (c == 'n' && next == 't') {  // Greek "ντ"
            out += 'd';
            ++i;
            continue;
        }
        // The consonant itself is kept and the index moves past the h, so "zh" and "z" come out
        // the same: "zhanna" gives "zana", its double n falling to one further down.
        if ((c == 'k' || c == 'z' || c == 's' || c == 'c') && next == 'h') {
            ++i;  // kh, zh, sh, ch: the h goes
        }
        if (c == 'y' || c == 'j') c = 'i';
        // Doubles are dropped after y and j have become i, and the order matters: in "stefaniya"
        // the y turns into a second i and disappears here, which makes it "stefania", the same as
        // "stefaniia".
        if (!out.empty() && out.back() == c) continue;
        out += c;
    }
    return out;
}

// One piece of text in the forms it may be compared in. For plain ASCII text `latin` is a copy of
// `words`. `skel` runs word for word beside `latin` when text_of makes it, and stays empty for
// ASCII text whose caller did not ask for skeletons, so an empty `skel` does not mean an empty
// text.
struct Text {
    Words words, latin;
    Words skel;  // the skeletons of the Latin words
    bool non_ascii = false;
    bool empty() const { return words.empty() && latin.empty(); }
};

// The skeletons are made for text in other letters than plain ASCII, and
// for a request's text (`skeletons`), which meets such names.
Text text_of(std::string_view s, bool skeletons = false) {
    // Fills the forms in order of dependence: folded words, then Latin ones, then skeletons from
    // the Latin words. File texts come through with the default and so have skeletons when they
    // hold letters outside ASCII; the sides of a request are made with skeletons, as the file they
    // will meet is not known yet.
    Text t;
    t.words = fold_words(s);
    t.non_ascii = has_non_ascii(s);
    t.latin = t.non_ascii ? latin_words(s) : t.words;
    if (t.non_ascii || skeletons)
        for (const std::string& w : t.latin) t.skel.push_back(skeleton(w));
    return t;
}

// One of the three forms of a text: folded, Latin, skeleton.
const Words& form_of(const Text& t, int form) { return form == 0 ? t.words : form == 1 ? t.latin : t.skel; }

// ------------------------------------------------------------- versions --

enum class VersionKind { plain = 0, fine = 1, other = 2 };

// The version a file's title names. With kind `other` the words hold the fine groups too, so
// "(Kygo Remix) (Clean)" has the label "remix" and the words kygo, remix, clean; version_fit looks
// for the names asked for among them.
struct Version {
    VersionKind kind = VersionKind::plain;
    std::string label;  // "remix", "live version"...; for fine: the words as written
    Words words;        // every word of the version groups
};

// Words that make another recording of a song.
const char* other_version_label(const Words& g, std::size_t i) {
    // Judges word `i` with the word before it, since "mix", "edit" and "version" mean different
    // things by their neighbour: "radio edit" gives null here and is left to fine_group, "kygo
    // edit" gives "edit". Returns a string literal, which callers may keep, or null when the word
    // names no other recording.
    const std::string& w = g[i];
    // At the start of a group there is no word before, and the empty string is in none of the
    // lists below, so a bare "(Mix)" is a remix and a bare "(Edit)" an edit.
    const std::string prev = i > 0 ? g[i - 1] : std::string();
    if (in(w, {"remix", "rmx", "remixed", "remixes", "rework", "reworked", "refix", "bootleg", "flip", "vip", "dub"}))
        return "remix";
    if (w == "mix" &&
        !in(prev, {"original", "extended", "radio", "clean", "dirty", "main", "album", "intro", "single", "short"}))
        return "remix";
    if (w == "live") return "live version";
    if (in(w, {"acoustic", "unplugged", "acustico", "acustica", "acoustique", "akustik", "akustisch"}))
        return "acoustic version";
    // Gives the same label as "live" above. version_fit compares labels as text, so words of one
    // meaning must share one label: a request for the live version is then met by a file marked
    // "(En Vivo)".
    if (in(w, {"vivo", "directo", "concert", "concerto", "konzert"})) return "live version";
    if (in(w, {"cover", "tribute"})) return "cover";
    if (w == "karaoke") return "karaoke version";
    if (in(w, {"instrumental", "instrumentals"})) return "instrumental";
    if (in(w, {"acapella", "acappella", "accapella", "cappella", "acapellas"})) return "acapella";
    if (w == "demo") return "demo";
    if (in(w, {"mashup", "medley", "megamix"})) return "mashup";
    if (in(w, {"slowed", "sped", "nightcore", "reverb"})) return "sped-up or slowed version";
    if (in(w, {"orchestral", "symphonic", "cello", "piano", "strings", "string", "lullaby", "reprise", "jazz"}))
        return "other version";
    if (w == "edit" && !in(prev, {"radio", "clean", "dirty", "extended", "intro", "short", "single", "album", "quick",
                                  "main", "explicit", "original"}))
        return "edit";
    if (w == "version" && !in(prev, {"album", "single", "radio", "original", "clean", "explicit", "dirty", "main",
                                     "extended", "short", "lp", "remastered", "remaster", "intro"}))
        return "other version";
    return nullptr;
}

bool fine_version_word(std::string_view w) {
    static const WordSet kWords = {"clean",  "dirty", "explicit", "intro", "outro",    "extended",   "radio", "quick",
                                   "hit",    "short", "original", "main",  "remaster", "remastered", "hype",  "album",
                                   "single", "mono",  "stereo",   "edit",  "mix",      "version"};
    return kWords.has(w);
}

// A group that only says which cut of the same recording this is.
bool fine_group(const Words& g) {
    // Tempo, key and number words may stand beside a cut but do not make one. "clean 128bpm 8a" is
    // a fine group; "128bpm 8a" is not, because `any` stays false.
    bool any = false;
    for (const std::string& w : g) {
        if (!fine_version_word(w) && !tempo_word(w) && !camelot_word(w) && !numeric_word(w)) return false;
        any = any || fine_version_word(w);
    }
    return any;
}

const char* other_group_label(const Words& g) {
    // The first word that has a label decides: "live acoustic" is a live version, not an acoustic
    // one.
    for (std::size_t i = 0; i < g.size(); ++i)
        if (const char* label = other_version_label(g, i)) return label;
    return nullptr;
}

bool featuring_word(std::string_view w) {
    static const WordSet kWords = {"feat", "ft", "featuring"};
    return kWords.has(w);
}

// ----------------------------------------------------------------- titles --

struct Title {
    // For "Stuck (Who Loves Me) (Clean)" the core is "stuck", the full title "stuck who loves me",
    // the subtitle "who loves me" and the version the fine cut "clean". add_titles indexes the
    // three texts and judge tries the three, so a request finds the file by whichever of them the
    // client wrote.
    Text core;  // the title without bracketed groups and without a version
    Text full;  // with its bracketed subtitles, in place
    Version version;
    Text featured;  // "(feat. X)"
    Text subtitle;  // "(500 Miles)": clients ask for a song by it too
};

// Pieces of a text in order: outside text and bracketed groups.
struct Piece {
    std::string text;
    bool group = false;
};

// Full-width brackets and a pair of wave dashes ("真夜中のドア〜Stay With Me〜")
// bracket as ASCII ones do.
std::string ascii_brackets(std::string_view in_text) {
    std::string s(in_text);
    if (!has_non_ascii(s)) return s;
    auto replace_all = [&s](std::string_view from, std::string_view to) {
        // The search goes on behind the text just put in, so a replacement is not looked at again.
        for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
            s.replace(p, from.size(), to);
    };
    replace_all("\uFF08", "(");
    replace_all("\uFF09", ")");
    replace_all("\u3010", "[");
    replace_all("\u3011", "]");
    for (std::string_view wave : {"\u301C", "\uFF5E"}) {
        // The same character opens and closes, so the occurrences take turns: the first becomes an
        // opening bracket, the second a closing one. With an odd number the last stays open, and
        // split_brackets then takes the rest of the text as the group.
        bool open = true;
        for (std::size_t p = s.find(wave); p != std::string::npos; p = s.find(wave, p + 1)) {
            s.replace(p, wave.size(), open ? " (" : ")");
            open = !open;
        }
    }
    return s;
}

std::vector<Piece> split_brackets(std::string_view raw) {
    const std::string s = ascii_brackets(raw);
    std::vector<Piece> pieces;
    std::string outside;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char close = c == '(' ? ')' : c == '[' ? ']' : c == '{' ? '}' : 0;
        if (!close) {
            outside += c;
            continue;
        }
        // Counts brackets of the kind that opened the group, so "(a (b) c)" is one group with "a
        // (b) c" inside. After the loop j stands one past the closing bracket. In "Song (Live)"
        // the bracket opens at 5 and closes at 10, j ends at 11, and the group is the 4 characters
        // from 6.
        std::size_t depth = 1, j = i + 1;
        for (; j < s.size() && depth > 0; ++j) {
            if (s[j] == c)
                ++depth;
            else if (s[j] == close)
                --depth;
        }
        // A bracket that is not closed takes everything up to the end of the text as its group,
        // and the outer loop stops there.
        const std::size_t end = depth == 0 ? j - 1 : s.size();
        if (!outside.empty()) pieces.push_back({std::move(outside), false});
        // A moved-from string has no defined content, so it is cleared before it collects the next
        // stretch of outside text.
        outside.clear();
        pieces.push_back({std::string(s.substr(i + 1, end - i - 1)), true});
        i = depth == 0 ? j - 1 : s.size();
    }
    if (!outside.empty()) pieces.push_back({std::move(outside), false});
    return pieces;
}

// Position of the first artist/title separator: " - " (any dash with white
// space around), an en or em dash, and the length of the separator.
std::pair<std::size_t, std::size_t> find_dash(std::string_view s, std::size_t from = 0) {
    for (std::size_t i = from; i < s.size(); ++i) {
        // The position returned is that of the space before the hyphen and the length covers both
        // spaces: "Adele - Hello" gives 5 and 3, which leaves "Adele" and "Hello". A hyphen inside
        // a name, as in "Jay-Z", has no spaces and does not split.
        if (s[i] == '-' && i > 0 && i + 1 < s.size() && s[i - 1] == ' ' && s[i + 1] == ' ') return {i - 1, 3};
        // These two dashes split without spaces around them. The 3 is their length in UTF-8 bytes,
        // both for the comparison and as the length handed back.
        if (s.compare(i, 3, "\u2013") == 0 || s.compare(i, 3, "\u2014") == 0) return {i, 3};
    }
    return {std::string_view::npos, 0};
}

void append(Words& to, const Words& more) { to.insert(to.end(), more.begin(), more.end()); }
void append(Text& to, const Text& more) {
    // Joins form to form, so the lists are not mixed. `non_ascii` stays set once either text has
    // it; judge and add_titles go by that flag when they decide whether a title's skeletons take
    // part.
    append(to.words, more.words);
    append(to.latin, more.latin);
    append(to.skel, more.skel);
    to.non_ascii = to.non_ascii || more.non_ascii;
}

// Drops a record pool's tempo and key from the end of the words.
void drop_tempo_and_key(Words& w) {
    bool dropped_tempo = false;
    // Both loops leave at least one word, so a title such as "128bpm" is not emptied.
    while (w.size() > 1 && (tempo_word(w.back()) || (w.back() == "bpm"))) {
        w.pop_back();
        dropped_tempo = true;
        // A bare number goes only right after a dropped tempo word: "hello 128 bpm" loses "bpm"
        // and then "128", while "summer 69" keeps its number.
        if (w.size() > 1 && all_digits(w.back()) && dropped_tempo) w.pop_back();
    }
    if (w.size() > 1 && camelot_word(w.back())) {
        w.pop_back();
        while (w.size() > 1 && tempo_word(w.back())) w.pop_back();
    }
}
void drop_tempo_and_key(Text& t) {
    drop_tempo_and_key(t.words);
    drop_tempo_and_key(t.latin);
}

Title parse_title(std::string_view raw) {
    Title t;
    // The order of the groups is kept, so that "Song (Part One) Again" has a full title with the
    // subtitle in place. The steps below classify each group in turn as number, guests, other
    // version, fine cut or subtitle; the first that fits wins.
    std::vector<Piece> pieces = split_brackets(raw);
    // "Title - Radio Edit": a dashed tail that names a version is a group.
    if (!pieces.empty() && !pieces.back().group) {
        std::string& last = pieces.back().text;
        const auto [at, len] = find_dash(last);
        if (at != std::string_view::npos) {
            const Words tail = fold_words(std::string_view(last).substr(at + len));
            // The tail is moved only when it names a version. "Hello - Radio Edit" loses its tail
            // to the version, "Hello - Goodbye" keeps both halves as title words.
            if (!tail.empty() && (other_group_label(tail) || fine_group(tail))) {
                // `last` refers into `pieces`, and push_back may move the vector's elements. The
                // tail is therefore copied out and cut off before the new piece is added, and
                // `last` is not touched after that.
                std::string group = last.substr(at + len);
                last.erase(at);
                pieces.push_back({std::move(group), true});
            }
        }
    }
    std::vector<Words> others, fines;
    std::string label, fine_label;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const Piece& piece = pieces[p];
        Text text = text_of(piece.text);
        if (!piece.group) {
            // "Song feat. X" outside brackets: the rest is featured artists.
            auto cut = std::find_if(text.words.begin(), text.words.end(),
                                    [](const std::string& w) { return featuring_word(w); });
            // A title may itself begin with a featuring word; in the first piece such a word at
            // the very start cuts nothing, or no title would be left. After a group it may, as in
            // "Song (Remix) feat. X".
            if (cut != text.words.end() && (cut != text.words.begin() || p > 0)) {
                for (auto it = cut + 1; it != text.words.end(); ++it)
                    if (!tempo_word(*it) && !camelot_word(*it)) t.featured.words.push_back(*it);
                text.words.erase(cut, text.words.end());
                // The Latin form is searched for its own cut, because its words need not line up
                // one for one with the folded ones.
                auto lcut = std::find_if(text.latin.begin(), text.latin.end(),
                                         [](const std::string& w) { return featuring_word(w); });
                if (lcut != text.latin.end()) {
                    for (auto it = lcut + 1; it != text.latin.end(); ++it)
                        if (!tempo_word(*it) && !camelot_word(*it)) t.featured.latin.push_back(*it);
                    text.latin.erase(lcut, text.latin.end());
                }
            }
            // A tempo and key after the last group ("(Clean) 128bpm 8A") go.
            bool only_tempo = !text.words.empty() && p > 0 &&
                              std::all_of(text.words.begin(), text.words.end(), [](const std::string& w) {
                                  return tempo_word(w) || camelot_word(w) || all_digits(w);
                              });
            // The test needs an earlier piece (p > 0), so a title that is itself a number, such as
            // "1999", is kept when it opens the text.
            if (only_tempo) continue;
            append(t.core, text);
            append(t.full, text);
            continue;
        }
        const Words& g = text.words;
        // Skipping empty groups here is also what makes the calls of g.front() below valid.
        if (g.empty() || std::all_of(g.begin(), g.end(), [](const std::string& w) { return all_digits(w); }))
            continue;  // "(1)": a second download of the same file
        // The guests go into `featured` instead of the title, and the leading "feat" or "with" is
        // taken off in each form that has words. The artist comparisons later count these guests
        // among the file's artists.
        if (featuring_word(g.front()) || g.front() == "with") {
            Text f = text;
            f.words.erase(f.words.begin());
            if (!f.latin.empty()) f.latin.erase(f.latin.begin());
            if (!f.skel.empty()) f.skel.erase(f.skel.begin());
            append(t.featured, f);
            continue;
        }
        // Must be asked before fine_group: "mix", "edit" and "version" stand in the fine list too,
        // and a bare "(Edit)" would otherwise pass as a mere cut of the same recording.
        if (const char* l = other_group_label(g)) {
            // The first group gives the label, but the words of later groups are collected as
            // well, so a remixer named in a second group is still found.
            if (label.empty()) label = l;
            others.push_back(g);
            continue;
        }
        if (fine_group(g)) {
            if (fine_label.empty()) fine_label = join_words(g);
            fines.push_back(g);
            continue;
        }
        append(t.full, text);  // a subtitle: "(Who Loves Me)"
        // Just the first subtitle can be asked for by itself; further ones are still part of the
        // full title.
        if (t.subtitle.empty()) t.subtitle = text;
    }
    drop_tempo_and_key(t.core);
    drop_tempo_and_key(t.full);
    if (!others.empty()) {
        // An other version outweighs fine cuts: "(Clean) (Live)" is a live version whose words
        // include "clean".
        t.version.kind = VersionKind::other;
        t.version.label = label;
        for (const Words& g : others) append(t.version.words, g);
        for (const Words& g : fines) append(t.version.words, g);
    } else if (!fines.empty()) {
        t.version.kind = VersionKind::fine;
        t.version.label = fine_label;
        for (const Words& g : fines) append(t.version.words, g);
    }
    // A title that is nothing but its groups ("(Intro)") keeps them as title.
    if (t.core.words.empty()) t.core = t.full;
    return t;
}

// ---------------------------------------------------------------- artists --

bool connector_word(std::string_view w) {
    static const WordSet kWords = {"and", "feat",   "ft",       "featuring", "with", "x",
                                   "vs",  "versus", "presents", "pres",      "meets"};
    return kWords.has(w);
}

struct Artist {
    std::string text;  // as written, for the reasons
    Text words;
    bool from_folder = false;
    bool known() const { return !words.words.empty(); }
};

// Words that name no one: the, and the connectors between names.
Words artist_core(const Words& w) {
    // Both sides of an artist comparison go through this, so "The Killers" and "Killers" are
    // equal. "a r rahman" becomes "ar rahman": a joins the list, r is glued to it, and the long
    // word starts anew.
    Words out;
    bool last_initial = false;
    for (const std::string& x : w) {
        if (x == "the" || connector_word(x)) {
            // A connector breaks a run of initials, so "a and b" stays two words and does not
            // become "ab".
            last_initial = false;
            continue;
        }
        // "A. R. Rahman" and "AR Rahman": initials written apart are one word.
        const bool initial = x.size() == 1;
        // `last_initial` is set only after a word was put into `out`, so there is a last element
        // to add to.
        if (initial && last_initial)
            out.back() += x;
        else
            out.push_back(x);
        last_initial = initial;
    }
    return out;
}

std::vector<Words> artist_groups(const Words& w) {
    // Splits the words at connectors into one list per name: "queen feat david bowie" gives
    // [queen] and [david, bowie]. Connectors at the start, at the end or in a row leave no empty
    // list behind, and a text without names gives an empty result.
    std::vector<Words> groups(1);
    for (const std::string& x : w) {
        if (connector_word(x)) {
            if (!groups.back().empty()) groups.emplace_back();
        } else if (x != "the") {
            groups.back().push_back(x);
        }
    }
    if (groups.back().empty()) groups.pop_back();
    return groups;
}

bool subset_of(const Words& a, const Words& b) {
    // Order and repeats do not count, but an empty list is a subset of nothing here. Without this
    // an artist side that names no one would match each file.
    if (a.empty()) return false;
    for (const std::string& x : a)
        if (std::find(b.begin(), b.end(), x) == b.end()) return false;
    return true;
}

// The words run together, numbers spelled out: "One Republic" (read as
// "1 republic") and "OneRepublic" are one name.
std::string joined(const Words& w) {
    static const std::array<std::string_view, 21> kNames = {
        "zero",     "one",     "two",     "three",     "four",     "five",     "six",
        "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
        "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
    std::string out;
    for (const std::string& x : w) {
        // The two-character limit is tested before stoi, which keeps the number small. "1" becomes
        // "one" and "20" becomes "twenty"; "21" and "07" stay as they are written.
        if (all_digits(x) && x.size() <= 2 && std::stoi(x) <= 20 && (x.size() == 1 || x[0] != '0'))
            out += kNames[std::size_t(std::stoi(x))];
        else
            out += x;
    }
    return out;
}

bool artist_words_match(const Words& asked, const Words& file) {
    // Goes from strict to loose and stops at the first rule that holds. The two arguments are not
    // interchangeable: the first rule wants the words asked for among the file's, the last one a
    // name of the file among the words asked for.
    const Words a = artist_core(asked), f = artist_core(file);
    if (a.empty() || f.empty()) return false;
    if (subset_of(a, f)) return true;
    // "OneRepublic" and "One Republic", "Ne-Yo" and "NeYo".
    if (joined(a) == joined(f)) return true;
    // Compares with one name of several on the file: "onerepublic" finds "One Republic" even when
    // the file goes on with guests, which would spoil the comparison of the whole lists above.
    for (const Words& g : artist_groups(file))
        if (g.size() > 1 && joined(g) == joined(a)) return true;
    // One of the names asked for is there: the others are featured guests.
    for (const Words& g : artist_groups(asked))
        if (subset_of(g, f)) return true;
    // A whole name of the file inside a longer text: "bruno mars please" against "Bruno Mars"
    // fails the rules above and passes here. A one-word name needs three bytes or more, so a short
    // one does not match by chance among other words.
    for (const Words& g : artist_groups(file))
        if (subset_of(g, a) && g.size() >= 1 && !(g.size() == 1 && g[0].size() < 3)) return true;
    return false;
}

// Every name asked for is on the file (not only one of them).
bool artist_fully_named(const Text& asked, const Artist& file, const Text& featured) {
    // Stricter than artist_matches: each word asked for must be on the file, guests in its title
    // included, or the names must be equal when run together. judge uses it to mark a match as
    // partial.
    Text all = file.words;
    append(all, featured);
    for (int form = 0; form < 2; ++form) {
        const Words a = artist_core(form ? asked.latin : asked.words), f = artist_core(form ? all.latin : all.words);
        if (subset_of(a, f) || (!a.empty() && joined(a) == joined(f))) return true;
    }
    return false;
}

bool artist_matches(const Text& asked, const Artist& file, const Text& featured) {
    // A file without an artist, or a request without one, is no match; judge tells "unknown" from
    // "differs" afterwards.
    if (!file.known() || asked.empty()) return false;
    Text all = file.words;
    append(all, featured);
    // Skeletons count only when one of the two sides has letters outside ASCII. They treat
    // different spellings as equal, which is too loose between two names written in plain ASCII.
    return artist_words_match(asked.words, all.words) || artist_words_match(asked.latin, all.latin) ||
           ((asked.non_ascii || all.non_ascii) && artist_words_match(asked.skel, all.skel));
}

// -------------------------------------------------------------- file names --

bool generic_folder_word(std::string_view w) {
    // Words that sort files rather than name an artist. A folder is passed over when it consists
    // of such words alone, so adding a word here hides just those artists whose whole name is made
    // of listed words.
    static const std::unordered_set<std::string_view> kGeneric = {"crates",
                                                                  "crate",
                                                                  "misc",
                                                                  "miscellaneous",
                                                                  "drops",
                                                                  "drop",
                                                                  "tools",
                                                                  "tool",
                                                                  "singles",
                                                                  "single",
                                                                  "downloads",
                                                                  "download",
                                                                  "music",
                                                                  "mp3",
                                                                  "mp3s",
                                                                  "audio",
                                                                  "tracks",
                                                                  "track",
                                                                  "songs",
                                                                  "song",
                                                                  "new",
                                                                  "old",
                                                                  "various",
                                                                  "artists",
                                                                  "artist",
                                                                  "va",
                                                                  "unsorted",
                                                                  "incoming",
                                                                  "wedding",
                                                                  "weddings",
                                                                  "dinner",
                                                                  "cocktail",
                                                                  "cocktails",
                                                                  "ceremony",
                                                                  "club",
                                                                  "latin",
                                                                  "throwbacks",
                                                                  "throwback",
                                                                  "party",
                                                                  "pool",
                                                                  "record",
                                                                  "records",
                                                                  "backup",
                                                                  "backups",
                                                                  "usb",
                                                                  "gigs",
                                                                  "gig",
                                                                  "sets",
                                                                  "set",
                                                                  "edits",
                                                                  "pop",
                                                                  "rock",
                                                                  "hiphop",
                                                                  "hip",
                                                                  "hop",
                                                                  "rnb",
                                                                  "r",
                                                                  "b",
                                                                  "dance",
                                                                  "house",
                                                                  "techno",
                                                                  "edm",
                                                                  "country",
                                                                  "jazz",
                                                                  "classics",
                                                                  "classic",
                                                                  "oldies",
                                                                  "decades",
                                                                  "favorites",
                                                                  "favourites",
                                                                  "playlist",
                                                                  "playlists",
                                                                  "library",
                                                                  "collection",
                                                                  "itunes",
                                                                  "media",
                                                                  "my",
                                                                  "the",
                                                                  "of",
                                                                  "and",
                                                                  "slow",
                                                                  "fast",
                                                                  "top",
                                                                  "hits",
                                                                  "best",
                                                                  "requests",
                                                                  "request",
                                                                  "others",
                                                                  "other",
                                                                  "stuff",
                                                                  "files",
                                                                  "volume",
                                                                  "vol",
                                                                  "disc",
                                                                  "cd",
                                                                  "bonus",
                                                                  "remixes",
                                                                  "promo",
                                                                  "promos",
                                                                  "dj",
                                                                  "djs",
                                                                  "mixes",
                                                                  "intros",
                                                                  "acapellas",
                                                                  "instrumentals",
                                                                  "karaoke",
                                                                  "a",
                                                                  "z",
                                                                  "to",
                                                                  "sort",
                                                                  "temp",
                                                                  "tmp",
                                                                  "video",
                                                                  "videos",
                                                                  "all",
                                                                  "genres",
                                                                  "genre",
                                                                  "mood",
                                                                  "moods",
                                                                  "warmup",
                                                                  "warm",
                                                                  "up",
                                                                  "peak",
                                                                  "time",
                                                                  "closing",
                                                                  "opening",
                                                                  "hour",
                                                                  "prime",
                                                                  "reception",
                                                                  "bar",
                                                                  "mitzvah",
                                                                  "corporate",
                                                                  "lounge",
                                                                  "chill",
                                                                  "misc.",
                                                                  "extras",
                                                                  "extra",
                                                                  "sfx",
                                                                  "fx",
                                                                  "effects",
                                                                  "samples",
                                                                  "loops",
                                                                  "stems",
                                                                  "tagged",
                                                                  "untagged",
                                                                  "done",
                                                                  "ready",
                                                                  "wav",
                                                                  "flac",
                                                                  "aiff",
                                                                  "m4a",
                                                                  "lossless",
                                                                  "hq",
                                                                  "320",
                                                                  "kbps",
                                                                  "external",
                                                                  "drive",
                                                                  "ssd",
                                                                  "hdd",
                                                                  "volumes",
                                                                  "users",
                                                                  "home",
                                                                  "desktop",
                                                                  "documents",
                                                                  "serato",
                                                                  "rekordbox",
                                                                  "traktor",
                                                                  "virtualdj",
                                                                  "lexicon",
                                                                  "engine",
                                                                  "memory"};
    return numeric_word(w) || kGeneric.count(w) > 0;
}

bool generic_folder(std::string_view name) {
    const Words w = fold_words(name);
    // A folder name without words can give no artist, so it counts as generic.
    if (w.empty()) return true;
    // One word outside the list is enough to keep the folder: "Club House" is generic, "House of
    // Pain" is not.
    return std::all_of(w.begin(), w.end(), [](const std::string& x) { return generic_folder_word(x); });
}

std::vector<std::string_view> path_parts(std::string_view path) {
    std::vector<std::string_view> parts;
    // Accepts both kinds of slash, since paths from different systems end up in one library.
    // Leading and doubled slashes give no empty parts. The parts are views into `path`, which must
    // outlive them.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::string_view stem_of_name(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A dot counts as the start of an extension when at most five characters follow it.
    // "Hello.flac" is cut, "Mr. Brightside" is left whole, and so is a name whose only dot is its
    // first character.
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > 6) return name;
    return name.substr(0, dot);
}

std::string trim(std::string_view s) { return trim_unicode_space(s); }

// "01 - ", "01. ", "1-01 ", "03 ": an album's track number. A name that
// begins with a number as part of a name ("50 Cent - ...") keeps it.
bool strip_track_number(std::string& s) {
    // Changes `s` only when it returns true; name_of_file uses the answer to decide which folder
    // may hold the artist.
    std::size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // Four digits or more are taken as a year or a name, not as a track number.
    if (i == 0 || i > 3) return false;
    std::size_t j = i;
    // Disc and track: "1-01".
    if (j < s.size() && s[j] == '-' && j + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[j + 1]))) {
        // For "1-01 Hello" k stops at the space behind "01" and "Hello" is left. Without a space
        // there the number is not read as disc and track, and the rule below is tried.
        std::size_t k = j + 1;
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
        if (k < s.size() && s[k] == ' ') {
            s = trim(s.substr(k));
            return true;
        }
    }
    while (j < s.size() && s[j] == ' ') ++j;
    // "50 Cent" shows why a mark is asked for: after the number and the space comes a C, so
    // nothing is cut. "01 - Adele - Hello" loses the part up to the first dash and keeps "Adele -
    // Hello".
    if (j < s.size() && (s[j] == '-' || s[j] == '.' || s[j] == '_')) {
        ++j;
        while (j < s.size() && s[j] == ' ') ++j;
        // Nothing but a number and a mark: the name is left as it was, as cutting would leave no
        // title.
        if (j == s.size()) return false;
        s = s.substr(j);
        return true;
    }
    // "03 Title": a leading zero says it is a track number.
    if (s[0] == '0' && i >= 2 && i < s.size() && s[i] == ' ') {
        // "03 Hello" is cut to "Hello", while "99 Luftballons" has no leading zero and stays.
        s = trim(s.substr(i));
        return true;
    }
    return false;
}

std::string_view cut_left(std::string_view s, std::size_t at) { return s.substr(0, at); }

}  // namespace

namespace detail {

NamedFile name_of_file(std::string_view path) {
    NamedFile f;
    const std::vector<std::string_view> parts = path_parts(path);
    if (parts.empty()) return f;
    std::string stem = trim(stem_of_name(parts.back()));
    // "Artist_-_Title": underscores stand for spaces in many downloads.
    if (stem.find(' ') == std::string::npos) std::replace(stem.begin(), stem.end(), '_', ' ');
    // Runs after the underscores have become spaces, since both this step and the search for " - "
    // look for real spaces.
    const bool numbered = strip_track_number(stem);
    const auto [at, len] = find_dash(stem);
    if (at != std::string_view::npos) {
        std::string artist = trim(cut_left(stem, at));
        std::string title = trim(std::string_view(stem).substr(at + len));
        // A number before the dash is not an artist. "1234 - Hello" has too many digits for
        // strip_track_number, so it gets as far as this test, fails it, and "Hello" becomes the
        // title below.
        if (!artist.empty() && !title.empty() && !all_digits(artist)) {
            f.artist = std::move(artist);
            f.title = std::move(title);
            return f;
        }
        if (all_digits(artist) && !title.empty()) stem = title;
    }
    f.title = stem;
    const std::size_t n = parts.size();
    auto folder_artist = [&](std::string_view folder) -> std::string {
        // Keeps what stands before the dash of a folder like "Adele - 21", and gives an empty text
        // for a generic folder, so the caller can try the next one.
        const auto [dash, dash_len] = find_dash(folder);
        if (dash != std::string_view::npos) folder = folder.substr(0, dash);  // "Adele - 21"
        std::string name = trim(folder);
        return generic_folder(name) ? std::string() : name;
    };
    // A numbered file is taken to lie in an album folder, with the artist one level up: in
    // "Adele/21/01 Hello.mp3" there are three parts and parts[0] is "Adele".
    if (numbered && n >= 3) f.artist = folder_artist(parts[n - 3]);
    if (f.artist.empty() && n >= 2) {
        const std::string_view parent = parts[n - 2];
        // For "Music/Adele - 21/01 Hello.mp3" the upper folder is generic, and the dash in the
        // parent gives "Adele". A numbered file deeper down whose parent has no dash gets no
        // artist, as that folder is more likely an album's name. Files without a number take their
        // parent folder.
        if (numbered && find_dash(parent).first != std::string_view::npos)
            f.artist = folder_artist(parent);
        else if (!numbered || n < 3)
            f.artist = folder_artist(parent);
    }
    f.artist_from_folder = !f.artist.empty();
    return f;
}

}  // namespace detail

namespace {

bool audio_name(std::string_view name) {
    if (name.size() >= 2 && name[0] == '.' && name[1] == '_') return false;  // AppleDouble twin
    const std::size_t dot = name.rfind('.');
    // A name without an extension, or with nothing before its only dot, is not taken as audio.
    // update() leaves such records out of the index, and careful_match leaves them out of its
    // fallback list.
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string ext;
    for (char c : name.substr(dot + 1)) ext += char(std::tolower(static_cast<unsigned char>(c)));
    return in(ext, {"mp3", "m4a", "aac", "wav", "wave", "aif", "aiff", "aifc", "flac", "alac", "ogg", "oga", "opus",
                    "wma", "mp2", "ape", "wv"});
}

std::string decoded(std::string_view s) {
    if (s.find('&') == std::string_view::npos) return std::string(s);
    return decode_html_references(s);
}

// One way a file is known: by its name, by its database fields, by its tags.
struct Identity {
    Title title;
    Artist artist;
    // Set for the identity made from tags; careful_match then shows the tag's title, kept in
    // title_text, and the tag's artist instead of the record's own texts.
    bool from_tags = false;
    std::string title_text;  // as written, for the row
};

std::vector<Identity> identities_of(const TrackView& v, const FileTags* tags) {
    // The order is name, database, tags. It matters on a tie: careful_match replaces its best
    // verdict only by a higher rank, so the earlier identity wins.
    std::vector<Identity> ids;
    const std::string path = decoded(v.path);
    const detail::NamedFile named = detail::name_of_file(path);
    if (!named.title.empty()) {
        Identity id;
        id.title = parse_title(named.title);
        id.artist.text = named.artist;
        id.artist.words = text_of(named.artist);
        id.artist.from_folder = named.artist_from_folder;
        ids.push_back(std::move(id));
    }
    const std::string title = decoded(v.title);
    std::string artist = decoded(v.artist);
    // A number or "Unknown" in the artist field is treated as no artist, so it cannot later count
    // as an artist that differs from the one asked for.
    if (all_digits(trim(artist)) || artist == "Unknown") artist.clear();
    // A folder scan's record is its name split as above: nothing new.
    const bool as_named =
        !ids.empty() && trim(title) == named.title && (artist.empty() || trim(artist) == named.artist);
    if (!title.empty() && !as_named) {
        Identity id;
        id.title = parse_title(title);
        id.artist.text = artist;
        id.artist.words = text_of(artist);
        // Database fields that fold to the same words as the file name add nothing. Nor do fields
        // with the same title and no artist: the identity from the name says at least as much. The
        // same title with another artist is kept as a second way to know the file.
        const bool same = !ids.empty() && id.title.full.words == ids[0].title.full.words &&
                          (id.artist.words.words == ids[0].artist.words.words || !id.artist.known());
        if (!same && !id.title.core.words.empty()) ids.push_back(std::move(id));
    }
    // Tags are added even if they repeat an earlier identity. A record given as an empty
    // TrackView, as add_tags does, yields this identity alone, because without path and title the
    // two steps above add none.
    if (tags && !trim(tags->title).empty()) {
        Identity id;
        id.title = parse_title(tags->title);
        id.from_tags = true;
        id.title_text = trim(tags->title);
        id.artist.text = trim(tags->artist);
        id.artist.words = text_of(id.artist.text);
        ids.push_back(std::move(id));
    }
    return ids;
}

// ---------------------------------------------------------------- requests --

struct Side {
    Text text;
    std::string raw;
};

struct Reading {
    Side title;
    // Empty when this reading names no artist. judge then looks for the artist beside the title
    // and in the bracketed groups.
    std::optional<Side> artist;
    // For the whole line of a request that also splits in two: the number
    // of words before the split. A title read from the whole line must run
    // across it ("Cake by the Ocean"); one on one side is the split's to read.
    std::size_t split_at = 0, split_at_latin = 0;
    // Words after a bracketed name in the middle of the line, taken as the
    // client's remark: "Marry You (Bruno Mars) for the entrance".
    Words tail = {};
};

struct Request {
    std::string line;               // without its numbering
    Text all;                       // every word, groups included
    Text main;                      // the words outside brackets
    std::vector<Side> groups;       // bracketed groups
    // read_request puts the whole line outside brackets first, so front() exists after it has run;
    // careful_dnp_blocks counts on that. Later readings win in judge only with a higher rank.
    std::vector<Reading> readings;  // ways to read it as title and artist
    bool chatter = false;           // reads as chatter whatever it matches
    bool chatty = false;            // reads as chatter unless a song is found
};

bool greeting_word(std::string_view w) {
    return in(w, {"hi", "hello", "hey", "dear", "hiya", "howdy", "greetings", "yo", "morning", "evening", "afternoon"});
}
bool signoff_word(std::string_view w) {
    return in(w, {"thanks", "thank", "thx",       "ty",     "cheers", "regards", "best", "love", "xoxo", "xx",
                  "xxx",    "x",     "sincerely", "warmly", "yours",  "ciao",    "bye",  "kind", "many", "lots"});
}
bool negation_word(std::string_view w) {
    return in(w, {"no", "not", "dont", "never", "avoid", "skip", "without", "nothing", "please", "also", "and", "but"});
}

// Words that may stand before a title in a request: "please play ...".
bool leading_filler(std::string_view w) {
    // This list also keeps words out of the names in version_fit and out of the artist side in
    // judge, so a word added here has effects beyond the start of a line.
    static const WordSet kWords = {"play", "please", "pls",  "plz",  "can",      "could",      "would",     "you",
                                   "we",   "i",      "id",   "like", "love",     "to",         "hear",      "also",
                                   "and",  "maybe",  "then", "next", "sure",     "definitely", "must",      "have",
                                   "song", "track",  "tune", "if",   "possible", "request",    "requested", "really",
                                   "want", "wanna",  "oh",   "by"};
    return kWords.has(w);
}

// Words that may follow a title: the client's own remarks.
bool trailing_remark_start(std::string_view w) {
    // title_in_side lets these begin what follows a title, and judge cuts an artist side at them.
    // Like the fillers, they are not taken as a remixer's name in version_fit.
    static const WordSet kWords = {"for",   "please", "pls",   "plz",        "during", "when",  "while", "its",
                                   "thats", "thanks", "thank", "because",    "since",  "our",   "my",    "last",
                                   "after", "before", "must",  "definitely", "too",    "again", "mums",  "dads",
                                   "song",  "track",  "tune",  "version",    "only",   "yes",   "ok",    "okay"};
    return kWords.has(w);
}

bool version_ask_word(std::string_view w) {
    static const WordSet kWords = {
        "remix",   "rmx",          "mix",      "live",      "acoustic", "unplugged", "acustico", "vivo",     "cover",
        "karaoke", "instrumental", "acapella", "acappella", "cappella", "demo",      "edit",     "extended", "clean",
        "dirty",   "radio",        "intro",    "original",  "version",  "explicit",  "mashup",   "medley"};
    return kWords.has(w);
}

// Strips list numbering and bullets: "1. ", "12) ", "#3 ", "- ", "• ".
std::string strip_list_mark(std::string_view line) {
    std::string s = trim(line);
    for (std::string_view bullet : {"- ", "* ", "\u2022 ", "\u2013 ", "\u2014 ", "> "})
        if (s.compare(0, bullet.size(), bullet) == 0) s = trim(std::string_view(s).substr(bullet.size()));
    // `s` may be empty here; s[0] of an empty std::string is the terminating zero, so the line is
    // simply returned at the end.
    std::size_t i = s[0] == '#' ? 1 : 0;
    std::size_t j = i;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    // A number is a list mark only with up to three digits and a sign after it. "1. Hello" and
    // "12) Hello" are cut, "99 Luftballons" has no sign and stays, and "1.5" stays because no
    // space follows the dot.
    if (j > i && j - i <= 3 && j < s.size()) {
        if ((s[j] == '.' || s[j] == ')' || s[j] == ':') && j + 1 < s.size() && s[j + 1] == ' ')
            return trim(std::string_view(s).substr(j + 1));
        // With "#" in front a space is enough: "#3 Hello" gives "Hello".
        if (i == 1 && s[j] == ' ') return trim(std::string_view(s).substr(j));
        if (s[j] == ' ' && j + 2 < s.size() && s[j + 1] == '-' && s[j + 2] == ' ')
            return trim(std::string_view(s).substr(j + 2));
    }
    return s;
}

// Quoted title: “Title” or "Title" with the rest as the artist side.
bool split_quotes(std::string_view s, std::string& title, std::string& rest) {
    static const std::array<std::pair<std::string_view, std::string_view>, 4> kQuotes = {
        {{"\"", "\""}, {"\u201C", "\u201D"}, {"\u00AB", "\u00BB"}, {"\u201E", "\u201C"}}};
    for (const auto& [open, close] : kQuotes) {
        const std::size_t a = s.find(open);
        if (a == std::string_view::npos) continue;
        const std::size_t b = s.find(close, a + open.size());
        // An opening quote without its partner, or a pair with nothing between, is passed over and
        // the next kind of quote is tried.
        if (b == std::string_view::npos || b == a + open.size()) continue;
        title = std::string(s.substr(a + open.size(), b - a - open.size()));
        // Text on both sides of the quotes may hold the artist, so both are kept with a space
        // between. For "Hello" in quotes followed by "by Adele" the rest is "by Adele" after
        // blanks, and read_request takes off the "by".
        rest = std::string(s.substr(0, a)) + " " + std::string(s.substr(b + close.size()));
        return true;
    }
    return false;
}

// Position and length of " by " (any case) in s, or npos.
std::pair<std::size_t, std::size_t> find_by(std::string_view s) {
    // Asks for a space on both sides, so "Baby" does not split. The first place found is returned,
    // even when it belongs to the title; the reading of the whole line covers that case.
    for (std::size_t i = 0; i + 4 <= s.size(); ++i)
        if (s[i] == ' ' && (s[i + 1] == 'b' || s[i + 1] == 'B') && (s[i + 2] == 'y' || s[i + 2] == 'Y') &&
            s[i + 3] == ' ')
            return {i, 4};
    return {std::string_view::npos, 0};
}

Side side_of(std::string_view raw) {
    Side s;
    s.raw = trim(raw);
    s.text = text_of(s.raw, /*skeletons=*/true);
    return s;
}

Request read_request(std::string_view line_text) {
    Request r;
    r.line = strip_list_mark(line_text);
    std::string s = r.line;
    const std::string trimmed = trim(s);
    // A line that ends in a colon, such as "Dinner:", is a heading for the lines after it.
    if (!trimmed.empty() && trimmed.back() == ':') r.chatter = true;
    // "Our first dance: Perfect - Ed Sheeran": what comes before a colon is a label.
    // ...or the artist: "Queen: Don't Stop Me Now".
    std::string label_text;
    const std::size_t colon = s.find(": ");
    if (colon != std::string::npos && colon > 0) {
        const Words label = fold_words(std::string_view(s).substr(0, colon));
        const std::string after = trim(std::string_view(s).substr(colon + 2));
        // A long text before the colon is no label, so more than six words leave the line as it
        // is.
        if (!after.empty() && label.size() <= 6) {
            const bool negated = std::any_of(label.begin(), label.end(), [](const std::string& w) {
                return in(w, {"no", "not", "dont", "never", "avoid", "skip", "nothing"});
            });
            // "Do not play: X" asks for no song, so the line is chatter. careful_dnp_blocks does
            // not look at that flag and still gets the sides of such a line.
            if (negated)
                r.chatter = true;
            else
                label_text = trim(std::string_view(s).substr(0, colon));
            s = after;
        }
    }
    r.all = text_of(s);
    std::string quoted_title, quoted_rest;
    const bool quoted = split_quotes(s, quoted_title, quoted_rest);
    std::string outside;
    for (const Piece& p : split_brackets(s)) {
        if (p.group)
            r.groups.push_back(side_of(p.text));
        else
            outside += p.text;
    }
    r.main = text_of(outside);
    r.readings.push_back({side_of(outside), std::nullopt});
    {
        const std::vector<Piece> pieces = split_brackets(s);
        // Needs text, a group and something after it. For "Marry You (Bruno Mars) for the
        // entrance" this adds the title "marry you" with the tail "for the entrance", while the
        // first reading has both stretches run together. With a dash in the first stretch the
        // split below does the work.
        if (pieces.size() >= 3 && !pieces[0].group && pieces[1].group) {
            Reading before{side_of(pieces[0].text), std::nullopt};
            for (std::size_t k = 2; k < pieces.size(); ++k)
                if (!pieces[k].group) append(before.tail, fold_words(pieces[k].text));
            if (!before.title.text.words.empty() && find_dash(pieces[0].text).first == std::string::npos)
                r.readings.push_back(std::move(before));
        }
    }
    if (quoted) {
        std::string rest = quoted_rest;
        for (const Piece& p : split_brackets(quoted_rest)) (void)p;
        const Words rw = fold_words(rest);
        Side artist = side_of(rest);
        // The "by" is taken off here, in the folded and the Latin words, so that it does not stand
        // in the artist's name.
        if (!rw.empty() && rw.front() == "by") {
            artist.text.words.erase(artist.text.words.begin());
            if (!artist.text.latin.empty()) artist.text.latin.erase(artist.text.latin.begin());
        }
        Reading q{side_of(quoted_title), std::nullopt};
        if (!artist.text.words.empty()) q.artist = artist;
        r.readings.push_back(std::move(q));
    }
    // With a dash in the rest, title and artist are both named there and the label is just a
    // label, as in "Our first dance: Perfect - Ed Sheeran". Without one the label may be the
    // artist.
    if (!label_text.empty() && find_dash(outside).first == std::string::npos) {
        r.readings.push_back({side_of(outside), side_of(label_text)});
    }
    // The separators are tried from the clearest to the vaguest: spaced dash, hyphen with one
    // space, slash or bar, and " by " last because titles contain it too. "Stand by Me - Ben E
    // King" is therefore split at the dash.
    auto [at, len] = find_dash(outside);
    if (at == std::string::npos) {
        // A hyphen glued to a word on one side still splits "Title -Artist".
        for (std::size_t i = 1; i + 1 < outside.size(); ++i)
            if (outside[i] == '-' && (outside[i - 1] == ' ' || outside[i + 1] == ' ')) {
                at = i, len = 1;
                break;
            }
    }
    if (at == std::string::npos) {
        // "Title / Artist", "Title | Artist"
        for (std::string_view sep : {" / ", " | "}) {
            const std::size_t p = outside.find(sep);
            if (p != std::string::npos) {
                at = p, len = sep.size();
                break;
            }
        }
    }
    if (at == std::string::npos) std::tie(at, len) = find_by(outside);
    if (at != std::string::npos) {
        const Side left = side_of(std::string_view(outside).substr(0, at));
        const Side right = side_of(std::string_view(outside).substr(at + len));
        if (!left.text.words.empty() && !right.text.words.empty()) {
            // Recorded on the whole-line reading, in both word forms, for the test in
            // title_in_side that a title must run across the split. It is set only when both sides
            // have words.
            r.readings.front().split_at = left.text.words.size();
            r.readings.front().split_at_latin = left.text.latin.size();
            // Clients write title and artist in either order, so both are tried and judge keeps
            // the better one.
            r.readings.push_back({left, right});
            r.readings.push_back({right, left});
        }
    }
    // Chatter: greetings, thanks, sign-offs.
    const Words& w = r.all.words;
    if (!w.empty()) {
        const char last = trimmed.empty() ? 0 : trimmed.back();
        const bool punctuated = last == '!' || last == ',' || last == '.';
        // "Hi Anna!" is a greeting by its mark, a lone "Hello" even without one. "Hello - Adele"
        // has two words and no such mark at its end, so it goes on as a request.
        if (greeting_word(w.front()) && w.size() <= 3 && (punctuated || w.size() == 1)) r.chatter = true;
        if (w.front() == "good" && w.size() >= 2 && in(w[1], {"morning", "afternoon", "evening"}) &&
            at == std::string::npos)
            r.chatter = true;
        const bool only_signoff =
            w.size() == 1 && in(w.front(), {"cheers", "thanks", "thx", "regards", "xoxo", "xx", "xxx"});
        // The closing mark separates a sign-off from a title: "Many thanks!" is chatter, "Love
        // Story" is not. A line with a separator is left alone, since it looks like title and
        // artist.
        if (signoff_word(w.front()) && w.size() <= 4 && (punctuated || only_signoff) && at == std::string::npos)
            r.chatter = true;
        if (w.size() >= 2 && w[0] == "thank" && w[1] == "you" && at == std::string::npos) r.chatter = true;
        // Weaker than `chatter`: the line is still matched, and careful_match calls it no request
        // only if it has no file to list.
        if (in(w.front(), {"thanks", "thank", "thx", "cheers", "hi", "hello", "hey", "dear", "regards"}) &&
            (at == std::string::npos || w.size() >= 7))
            r.chatty = true;
        // The first test merely lets likely openings through; a real negation must stand among the
        // first three words. "Please dont play this" passes both, "And I Love Her" only the first.
        if (negation_word(w.front()) &&
            std::any_of(w.begin(), w.begin() + std::ptrdiff_t(std::min<std::size_t>(3, w.size())),
                        [](const std::string& x) {
                            return in(x, {"no", "not", "dont", "never", "avoid", "skip"});
                        }))
            r.chatty = true;
        if (w.size() >= 9) r.chatty = true;
    } else {
        r.chatter = true;  // nothing but marks and signs
    }
    return r;
}

// ----------------------------------------------------------------- verdicts --

enum class ArtistFit { differs = 0, unknown = 1, not_asked = 2, matches = 3 };

struct Ask {
    VersionKind kind = VersionKind::plain;
    std::string label;  // "remix", "extended"...
    // Empty when no version is asked for. judge uses that to tell a bracketed version from a
    // bracketed name.
    Words words;        // every word of what asked for it
};

struct Verdict {
    bool title = false;
    ArtistFit artist = ArtistFit::not_asked;
    int version = 0;  // 4 as asked, 3 original, 2 fine cut, 1 other than asked, 0 not asked
    bool single_word_title = false;
    // The artist asked for and the file's are in different scripts, so a
    // difference may be only one of writing ("BTS" and "방탄소년단").
    bool artist_other_script = false;
    // Only some of the artists asked for are on the file ("Old Town Road
    // (Lil Nas X ft. Billy Ray Cyrus)" against Lil Nas X alone).
    bool artist_partial = false;
    // Points at an identity owned by someone else. judge sets it to its argument, and
    // careful_match points it at the copy inside the Scored that keeps the verdict.
    const Identity* identity = nullptr;
    Ask ask;
    // A title found outweighs everything, then the version, then the artist. A file as asked by a
    // differing artist gets 1000 + 40 + 0 = 1040, the original by the right artist 1000 + 30 + 3 =
    // 1033. The numbers of ArtistFit are part of this order, so its values cannot be rearranged
    // freely.
    int rank() const { return (title ? 1000 : 0) + version * 10 + int(artist); }
};

Ask ask_of(const Words& words) {
    Ask a;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (const char* l = other_version_label(words, i)) {
            // The first word for another recording gives the label and replaces a fine one found
            // earlier: "clean remix" ends as "remix". A fine word after it changes nothing, as the
            // branch below asks for a plain kind.
            if (a.kind != VersionKind::other) a.label = l;
            a.kind = VersionKind::other;
        } else if (a.kind == VersionKind::plain &&
                   in(words[i], {"extended", "clean", "dirty", "intro", "radio", "explicit"})) {
            a.kind = VersionKind::fine;
            a.label = words[i];
        }
    }
    if (a.kind != VersionKind::plain) a.words = words;
    return a;
}

int version_fit(const Ask& ask, const Version& v, const Words& featured) {
    if (ask.kind == VersionKind::other) {
        // Another recording was asked for and the file is the normal one: still worth a look, so 1
        // and not 0.
        if (v.kind != VersionKind::other) return 1;
        // The names beside "remix" ("Kygo remix") must be there too.
        Words names;
        static const WordSet kNoName = {"the",   "a",  "an",  "one",    "that",  "this",  "of",
                                        "and",   "it", "its", "by",     "first", "dance", "song",
                                        "track", "is", "was", "please", "pls",   "plz",   "version"};
        // What remains after version words, remarks, fillers and connectors is taken as a name.
        // "the kygo remix please" leaves "kygo", which must be in the file's version words or
        // among its guests. A "(Kygo Remix)" then scores 4, another remix 1 and a live version 0.
        for (const std::string& w : ask.words)
            if (!version_ask_word(w) && !trailing_remark_start(w) && !leading_filler(w) && !kNoName.has(w) &&
                !connector_word(w))
                names.push_back(w);
        Words have = v.words;
        append(have, featured);
        if (v.label == ask.label && (names.empty() || subset_of(names, have))) return 4;
        return v.label == ask.label ? 1 : 0;
    }
    if (ask.kind == VersionKind::fine) {
        // Whoever asks for the clean or extended cut does not want a remix. A file that names the
        // cut gets 4 below, a plain one 1.
        if (v.kind == VersionKind::other) return 0;
        if (std::find(v.words.begin(), v.words.end(), ask.label) != v.words.end()) return 4;
        return 1;  // playable, but not the cut asked for: a look
    }
    // No version was asked for: the original is best, a cut of it nearly as good, and another
    // recording gets 0.
    if (v.kind == VersionKind::plain) return 3;
    if (v.kind == VersionKind::fine) return 2;
    return 0;
}

bool all_match(const Words& w, std::size_t from, std::size_t to, bool (*pred)(std::string_view)) {
    for (std::size_t i = from; i < to; ++i)
        if (!pred(w[i])) return false;
    return true;
}

// Does the title run sit in this side of the request, with only what may
// stand around a title around it? Sets the artist found around it.
bool title_in_side(const Words& side, const Words& title, const Words& artist, const Words& featured,
                   std::size_t split_at, bool& artist_around, Words& extra) {
    // Tries each place where the title occurs and accepts the first whose surroundings fit.
    // `artist_around` and `extra` are written only on success, and `extra` not in each successful
    // case, so the caller must pass it in empty.
    if (title.empty() || side.size() < title.size()) return false;
    for (std::size_t i = 0; i + title.size() <= side.size(); ++i) {
        // With a split recorded, the run must begin before it and end after it. In "cake by the
        // ocean" the split is at 1: the whole title covers words 0 to 3 and is allowed, "cake"
        // alone ends at 1 and is left to the split reading.
        if (split_at > 0 && !(i < split_at && i + title.size() > split_at)) continue;
        if (!std::equal(title.begin(), title.end(), side.begin() + std::ptrdiff_t(i))) continue;
        const Words lead = slice(side, 0, i);
        const Words trail = slice(side, i + title.size(), side.size());
        Words artist_all = artist;
        append(artist_all, featured);
        bool around = false;
        bool lead_ok = lead.empty() || all_match(lead, 0, lead.size(), leading_filler);
        if (!lead_ok && !artist.empty()) {
            // "Killers Mr Brightside", "Play Killers - ...": the artist before the title.
            std::size_t k = 0;
            while (k < lead.size() && leading_filler(lead[k])) ++k;
            // For "play killers mr brightside" the lead is "play killers"; the filler goes and
            // "killers" is compared with the file's artist and guests. A "by" left at the end is
            // no part of the name.
            Words rest = slice(lead, k, lead.size());
            if (!rest.empty() && rest.back() == "by") rest.pop_back();
            if (artist_words_match(rest, artist_all)) lead_ok = around = true;
        }
        if (!lead_ok) continue;
        bool trail_ok = trail.empty();
        Words t = trail;
        if (!trail_ok && !t.empty() && t.front() == "by") t.erase(t.begin());
        if (!trail_ok && !artist.empty()) {
            // The artist after the title, perhaps followed by a remark.
            for (std::size_t k = t.size(); k >= 1 && !trail_ok; --k) {
                // Tries the longest stretch first. A shorter one counts only if the word behind it
                // can begin a remark or name a version, so a name is not cut at an arbitrary word.
                if (k < t.size() && !trailing_remark_start(t[k]) && !version_ask_word(t[k])) continue;
                if (artist_words_match(slice(t, 0, k), artist_all)) {
                    trail_ok = around = true;
                    // Both what follows the name and words inside the stretch that belong to no
                    // artist are handed back. For "hello by adele please" the stretch "adele
                    // please" already matches Adele as a whole, and the loop below adds "please"
                    // to `extra`.
                    extra = slice(t, k, t.size());
                    // Words beside the name ("remix with ...") still speak.
                    for (std::size_t j = 0; j < k; ++j)
                        if (std::find(artist_all.begin(), artist_all.end(), t[j]) == artist_all.end())
                            extra.push_back(t[j]);
                }
            }
        }
        if (!trail_ok && !t.empty() && featuring_word(t.front())) {
            // "Uptown Funk feat. Bruno Mars": the guests, as the file may not name them.
            Words guests = slice(t, 1, t.size());
            // The title stands even if the file does not name the guests; they count as the artist
            // only when they match.
            trail_ok = true;
            if (!artist.empty() && artist_words_match(guests, artist_all)) around = true;
        }
        if (!trail_ok && !t.empty() && (trailing_remark_start(t.front()) || version_ask_word(t.front()))) {
            trail_ok = true;
            // The remark goes back to judge, because it may ask for a version, as "live" does
            // after a title.
            extra = t;
        }
        if (!trail_ok) continue;
        artist_around = around;
        return true;
    }
    return false;
}

Verdict judge(const Request& req, const Identity& id) {
    Verdict best;
    const Title& t = id.title;
    // Every reading is tried in the folded, Latin and skeleton forms against the core, full and
    // subtitle texts. Forms are not mixed: the side, the title and the artist beside it come from
    // the same one.
    for (const Reading& reading : req.readings) {
        for (int latin = 0; latin < 3; ++latin) {
            // Skeletons only for a file named in other letters than plain ASCII.
            if (latin == 2 && !t.core.non_ascii && !t.full.non_ascii) continue;
            const Words& side = form_of(reading.title.text, latin);
            const Words& artist = form_of(id.artist.words, latin);
            const Words& featured = form_of(t.featured, latin);
            for (const Text* title_form : {&t.core, &t.full, &t.subtitle}) {
                const Words& title = form_of(*title_form, latin);
                bool around = false;
                Words extra;
                // Skeletons are made one per Latin word, so the Latin split position is right for
                // them as well.
                const std::size_t split_at = latin ? reading.split_at_latin : reading.split_at;
                if (!title_in_side(side, title, artist, featured, split_at, around, extra)) continue;
                Verdict v;
                v.title = true;
                v.identity = &id;
                // Counted on the core, whichever text matched. judge_candidate trusts a one-word
                // title less when no artist backs it up.
                v.single_word_title = t.core.words.size() == 1;
                // What the request says about the version: its groups, and
                // words after the title.
                Words ask_words = extra;
                for (const Side& g : req.groups) append(ask_words, g.text.words);
                append(ask_words, reading.tail);
                bool artist_asked = false, artist_found = around;
                // "Mad World - the slow version": a side of nothing but
                // version words and fillers names no artist.
                const bool side_names_no_one =
                    reading.artist && std::all_of(reading.artist->text.words.begin(), reading.artist->text.words.end(),
                                                  [](const std::string& w) {
                                                      return version_ask_word(w) || leading_filler(w) ||
                                                             trailing_remark_start(w) ||
                                                             in(w, {"the", "slow", "fast", "one", "a"});
                                                  });
                // Such a side is read as a wish for a version, so it does not leave the file with
                // an artist that differs.
                if (reading.artist && side_names_no_one) {
                    append(ask_words, reading.artist->text.words);
                } else if (reading.artist && around && !artist_matches(reading.artist->text, id.artist, t.featured)) {
                    // The artist stood by the title: the other side speaks of the version.
                    append(ask_words, reading.artist->text.words);
                } else if (reading.artist) {
                    artist_asked = true;
                    if (artist_matches(reading.artist->text, id.artist, t.featured)) {
                        // A match may rest on one of several names; whether the others are there
                        // too is noted apart.
                        v.artist_partial = !artist_fully_named(reading.artist->text, id.artist, t.featured);
                        artist_found = true;
                        // "Queen live": words beside the name may ask for a version.
                        for (const std::string& w : reading.artist->text.words)
                            if (std::find(artist.begin(), artist.end(), w) == artist.end() &&
                                std::find(featured.begin(), featured.end(), w) == featured.end())
                                ask_words.push_back(w);
                    } else {
                        // "Queen last song please": the artist, then a remark.
                        const Words& aw = reading.artist->text.words;
                        // Cuts the side at remark or version words from the right. With "u2 last
                        // song please" against "u2", heads of three and two words fail, as so
                        // short a name is not accepted among other words; at k = 1 the head is
                        // "u2" and matches, and "last song please" goes to the version words.
                        for (std::size_t k = aw.size(); k-- > 1;) {
                            if (!trailing_remark_start(aw[k]) && !version_ask_word(aw[k])) continue;
                            Text head;
                            head.words = slice(aw, 0, k);
                            head.latin = head.words;
                            if (artist_matches(head, id.artist, t.featured)) {
                                artist_found = true;
                                append(ask_words, slice(aw, k, aw.size()));
                                break;
                            }
                        }
                    }
                    // A side that is not this file's artist may still contain a version word, so
                    // it has its say in the version too.
                    if (!artist_found) append(ask_words, reading.artist->text.words);
                }
                for (const Side& g : req.groups) {
                    // A bracketed group is tested first as the artist, then as a version, and last
                    // as an unknown name. The name rule applies only if the reading has no artist
                    // side already.
                    if (artist_matches(g.text, id.artist, t.featured)) {
                        artist_found = true;
                        artist_asked = true;
                        v.artist_partial = v.artist_partial || !artist_fully_named(g.text, id.artist, t.featured);
                    } else if (!ask_of(g.text.words).words.empty()) {
                        // a version, not a name
                    } else if (!reading.artist) {
                        // "(Bruno Mars)": a name in brackets asks for that artist.
                        const Words& gw = g.text.words;
                        const bool remark =
                            !gw.empty() && (trailing_remark_start(gw.front()) || leading_filler(gw.front()));
                        // More than four words are taken as a remark rather than a name, and so is
                        // a group that opens with a filler or remark word. Otherwise the name
                        // counts as asked for, and a file by someone else will not pass as "not
                        // asked".
                        if (!remark && gw.size() <= 4) artist_asked = true;
                    }
                }
                if (around) artist_asked = true;
                if (artist_found)
                    v.artist = ArtistFit::matches;
                else if (!artist_asked)
                    v.artist = ArtistFit::not_asked;
                else
                    v.artist = id.artist.known() ? ArtistFit::differs : ArtistFit::unknown;
                // A difference in script is looked at only for an artist side of the reading.
                // judge_candidate then keeps the file as one to check instead of dropping it to
                // none.
                if (v.artist == ArtistFit::differs && reading.artist) {
                    const bool file_latin = !has_non_ascii(join_words(id.artist.words.words));
                    const bool asked_latin = !has_non_ascii(join_words(reading.artist->text.words));
                    v.artist_other_script = file_latin != asked_latin;
                }
                // A version word that is part of the title asks for nothing.
                v.ask = ask_of(ask_words);
                v.version = version_fit(v.ask, t.version, featured);
                // Strictly greater, so on a tie the earlier reading, form and title text stay.
                if (v.rank() > best.rank()) best = v;
            }
        }
    }
    return best;
}

// --------------------------------------------------------------- matching --

struct Scored {
    std::uint32_t record;
    Verdict verdict;
    // Since the verdict points into this vector, a Scored must be moved, not copied: a copy's
    // pointer would still lead to the first one's elements. That also holds when a vector of them
    // grows, where std::vector moves elements only if their move cannot throw, so a new member
    // must keep that.
    std::vector<Identity> identities;  // owns verdict.identity
    bool exists = true;
    Confidence confidence = Confidence::none;
    std::string reasons;
    int score = 0;
    int artist_copies = 0;
};

// Goes through artist_core, so "The Killers" and "Killers" count as one artist when artists and
// copies are counted.
std::string artist_key(const Identity& id) { return join_words(artist_core(id.artist.words.words)); }

bool stat_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string version_note(const Verdict& v, const Version& fv) {
    switch (v.version) {
    case 4: return v.ask.label + " as asked";
    case 3: return "original version";
    case 2: return fv.label.empty() ? std::string("original version") : fv.label;
    case 1:
        // The value 1 has two meanings. For a cut it reads "clean not found"; for another
        // recording it names both sides, as in "asked for live version · original version found".
        return v.ask.kind == VersionKind::fine
                   ? v.ask.label + " not found"
                   : "asked for " + v.ask.label + " · " +
                         (fv.kind == VersionKind::other ? fv.label : std::string("original version")) + " found";
    default: return (fv.label.empty() ? std::string("other version") : fv.label) + " not asked for";
    }
}

void judge_candidate(Scored& s, int distinct_artists, bool another_names_all) {
    // Works everything out anew from the verdict and `exists` and overwrites confidence, score and
    // reasons. It can therefore be called again for the same record, as careful_match does once a
    // file proves missing.
    const Verdict& v = s.verdict;
    const Identity& id = *v.identity;
    const bool version_ok = v.version >= 2;
    std::string title_part;
    Confidence c = Confidence::none;
    int score = 50;
    switch (v.artist) {
    case ArtistFit::matches:
        // Applies only if some other file names all the artists; when this is the best there is,
        // the partial match is graded like a full one.
        if (v.artist_partial && another_names_all) {
            // Another file names every artist asked for: this one may be
            // the wrong recording.
            title_part = "title and artist match · not all the artists asked for";
            c = Confidence::check;
            score = 75;
            break;
        }
        title_part = "title and artist match";
        // Even the right artist gives no more than a check when the version is not the one wanted.
        c = version_ok ? Confidence::sure : Confidence::check;
        score = version_ok ? 100 : 70;
        break;
    case ArtistFit::not_asked:
        if (!id.artist.known()) {
            title_part = "title matches · artist unknown";
            c = Confidence::check;
            score = v.single_word_title ? 55 : 75;
        } else if (!version_ok) {
            title_part = "title matches · by " + id.artist.text;
            c = Confidence::check;
            score = 65;
        } else if (distinct_artists <= 1) {
            title_part = "title matches · only " + id.artist.text + " has it";
            c = version_ok ? Confidence::sure : Confidence::check;
            score = version_ok ? 100 : 70;
        } else {
            title_part = "title matches · " + std::to_string(distinct_artists) + " artists have it";
            c = Confidence::check;
            score = 80;
        }
        break;
    case ArtistFit::differs:
        title_part = "title matches · artist differs (" + id.artist.text + ")";
        // Another artist's song of the same name is as often another song
        // as the one asked for; only a name in another script may be the same.
        // A cover says it is one of the song asked for.
        c = v.artist_other_script || id.title.version.label == "cover" || id.title.version.label == "other version"
                ? Confidence::check
                : Confidence::none;
        score = c == Confidence::check ? 60 : 45;
        break;
    case ArtistFit::unknown:
        title_part = "title matches · artist unknown";
        // A one-word name with nothing else to go by ("Home.mp3") is as
        // likely a drop or another song as the one asked for.
        c = v.single_word_title ? Confidence::none : Confidence::check;
        score = v.single_word_title ? 50 : 70;
        break;
    }
    if (c == Confidence::sure && v.version == 1) c = Confidence::check;
    if (!version_ok && c == Confidence::sure) c = Confidence::check;
    // A wrong version is capped below the good finds. Title and artist right but the original in
    // place of the live version starts at 70 and ends at 65.
    if (c != Confidence::none && v.version < 2) score = std::min(score, 65);
    if (v.version == 1 && c != Confidence::none) score = std::min(score, 80);
    std::string reasons = title_part + " · " + version_note(v, id.title.version);
    // A missing file cannot be sure: a score of 100 falls to 85, which lets a copy that is on disk
    // move ahead of it.
    if (!s.exists) {
        if (c == Confidence::sure) c = Confidence::check;
        score = std::min(score, 85);
        reasons += " · file not found on disk";
    }
    s.confidence = c;
    s.score = score;
    s.reasons = std::move(reasons);
}

}  // namespace

const char* confidence_name(Confidence confidence) {
    // These words are stored with the entries and read back by confidence_named, so the two
    // functions must change together.
    switch (confidence) {
    case Confidence::sure: return "sure";
    case Confidence::check: return "check";
    case Confidence::none: return "none";
    }
    return "none";
}

namespace {
std::optional<Confidence> confidence_named(std::string_view s) {
    if (s == "sure") return Confidence::sure;
    if (s == "check") return Confidence::check;
    if (s == "none") return Confidence::none;
    return std::nullopt;
}
}  // namespace

std::optional<Confidence> stored_confidence(const ordered_json& obj) {
    return confidence_named(json_text(obj, "match_confidence"));
}

std::optional<Confidence> stored_confidence(const TracklistEntry& entry) {
    // An entry without a stored confidence, or with a word that is not one of the three, gives
    // nullopt; note_shared_files leaves such entries out.
    return entry.match_confidence ? confidence_named(*entry.match_confidence) : std::nullopt;
}

// A later set for the same record replaces its tags. The number is cut to 32 bits here and in find
// alike, matching the width of the record numbers in the index.
void TagTable::set(std::size_t record, FileTags tags) { tags_[std::uint32_t(record)] = std::move(tags); }

const FileTags* TagTable::find(std::size_t record) const {
    auto it = tags_.find(std::uint32_t(record));
    return it == tags_.end() ? nullptr : &it->second;
}

namespace {
// The key of a title together with one word of its artist.
std::uint64_t with_artist_word(std::uint64_t title_hash, const std::string& word) {
    // The word's hash is multiplied and rotated before it is combined, so the key differs from
    // that of the title alone and both kinds can share one table. add_titles and careful_match
    // must build it in the same way. Should two keys collide, judge still compares the words
    // themselves.
    const std::uint64_t w = hash_words(Words{word}) * 0x9E3779B97F4A7C15ULL;
    return title_hash ^ ((w << 29) | (w >> 35)) ^ 0x5bd1e9955bd1e995ULL;
}
}  // namespace

void CarefulIndex::add_titles(std::uint32_t record, const TrackView& view, const FileTags* tags) {
    // Remembers up to 24 hashes to avoid storing a record twice under one. Beyond that, hashes are
    // still stored but no longer compared with each other, which costs a little space and nothing
    // else.
    std::uint64_t seen[24];
    int n = 0;
    auto add = [&](std::uint64_t h) {
        for (int i = 0; i < n; ++i)
            if (seen[i] == h) return;
        if (n < 24) seen[n++] = h;
        pending_.push_back({h, record});
    };
    for (const Identity& id : identities_of(view, tags)) {
        for (int latin = 0; latin < 3; ++latin) {
            // The same condition as in judge: skeletons are indexed only where judge would go on
            // to compare them.
            if (latin == 2 && !id.title.core.non_ascii && !id.title.full.non_ascii) continue;
            const Words& core = form_of(id.title.core, latin);
            const Words& full = form_of(id.title.full, latin);
            if (core.empty()) continue;
            const std::uint64_t h = hash_words(core);
            add(h);
            if (!full.empty()) add(hash_words(full));
            const Words& sub = form_of(id.title.subtitle, latin);
            if (!sub.empty()) add(hash_words(sub));
            // Title and artist together: a request that names both finds
            // its file among thousands of the same title at once.
            Words names = artist_core(form_of(id.artist.words, latin));
            append(names, artist_core(form_of(id.title.featured, latin)));
            // Six words per file and six per request bound the number of keys. The names go
            // through artist_core on both sides, so initials and "the" are treated alike. Guests
            // count as well, so a request naming only the guest also gets here.
            for (std::size_t k = 0; k < names.size() && k < 6; ++k) add(with_artist_word(h, names[k]));
        }
    }
}

void CarefulIndex::merge_pending() {
    if (pending_.empty()) return;
    // Sorting the new entries alone and merging them in is cheaper than sorting the whole table
    // again for a few records. The table must stay sorted, since find searches it by halves.
    std::sort(pending_.begin(), pending_.end());
    const std::size_t middle = entries_.size();
    entries_.insert(entries_.end(), pending_.begin(), pending_.end());
    std::inplace_merge(entries_.begin(), entries_.begin() + std::ptrdiff_t(middle), entries_.end());
    pending_.clear();
    // The first batch covers the whole library, so its memory is asked back instead of being kept
    // for small later batches.
    pending_.shrink_to_fit();
}

void CarefulIndex::update(const Library& database, const TagTable* tags) {
    const std::size_t n = database.size();
    // Starts where the last call ended, so a call with nothing new costs almost nothing. Records
    // before that point are not read again; tags that come in later must be handed to add_tags.
    for (std::size_t i = indexed_; i < n; ++i) {
        const TrackView v = database.view(i);
        if (!audio_name(path_base_name(std::string(v.path)))) continue;
        add_titles(std::uint32_t(i), v, tags ? tags->find(i) : nullptr);
    }
    indexed_ = n;
    // find looks at the merged table only, so new entries count from here on.
    merge_pending();
}

void CarefulIndex::add_tags(std::size_t record, const FileTags& tags) {
    // Tags without a title give no identity, so there is nothing to index.
    if (trim(tags.title).empty()) return;
    // An empty record: only the tags make an identity.
    add_titles(std::uint32_t(record), TrackView{}, &tags);
    merge_pending();
    // Repeats of a record under one hash are harmless: find() drops them.
}

std::size_t CarefulIndex::memory_bytes() const {
    return entries_.capacity() * sizeof(Entry) + pending_.capacity() * sizeof(Entry);
}

void CarefulIndex::find(std::uint64_t hash, std::vector<std::uint32_t>& out) const {
    // The search starts at the lowest entry for this hash, as no record number is below 0. Results
    // are added behind what `out` already holds; the caller clears it or removes repeats. Equal
    // records side by side are dropped on the way.
    auto lo = std::lower_bound(entries_.begin(), entries_.end(), Entry{hash, 0});
    for (auto it = lo; it != entries_.end() && it->hash == hash; ++it)
        if (out.empty() || out.back() != it->record) out.push_back(it->record);
}

ordered_json CarefulCandidate::to_json() const {
    ordered_json o = candidate.to_json();
    o["match_confidence"] = confidence_name(confidence);
    o["match_reasons"] = reasons;
    return o;
}

CarefulResult careful_match(const CarefulSources& sources, std::string_view request_line) {
    CarefulResult result;
    const Request req = read_request(request_line);
    // Chatter is turned away before the index is touched, even if its words would match a title.
    if (req.chatter) {
        result.not_a_request = true;
        result.reasons = "not a song request";
        return result;
    }
    sources.index.update(sources.database, sources.tags);

    // Every run of words of every reading is looked up as a whole title.
    // A title that is a whole side of a reading is looked at first; runs
    // inside a side only when no whole side names a file, longest first and
    // at most kMostLooks records (a library of a million names holds
    // thousands of one-word titles).
    std::vector<std::uint32_t> exact, hits;
    std::vector<std::pair<std::size_t, std::uint32_t>> partial;  // (run length, record)
    constexpr std::size_t kLongestTitle = 24, kMostLooks = 120;
    auto look_up = [&](const Words& w) {
        // The limits of 48 words and 24 per run keep a long message affordable: at most 49 × 24 −
        // 300 = 876 runs per form.
        const std::size_t n = std::min(w.size(), std::size_t(48));
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t len = 1; len <= kLongestTitle && i + len <= n; ++len) {
                // find adds to its output, so the hits of the run before must go.
                hits.clear();
                sources.index.find(hash_words(w, i, len), hits);
                // A run that is the entire side goes to `exact`; others go to `partial` with their
                // length, for use if nothing better turns up.
                if (i == 0 && len == n)
                    exact.insert(exact.end(), hits.begin(), hits.end());
                else
                    for (const std::uint32_t r : hits) partial.emplace_back(len, r);
            }
    };
    for (const Reading& r : req.readings) {
        look_up(r.title.text.words);
        // For plain ASCII text the Latin words equal the folded ones, and the comparison saves a
        // second pass. The skeletons are compared with the Latin words for the same reason.
        if (r.title.text.latin != r.title.text.words) look_up(r.title.text.latin);
        if (r.title.text.skel != r.title.text.latin) look_up(r.title.text.skel);
    }
    auto judge_records = [&](std::vector<std::uint32_t>& records, std::vector<Scored>& out) {
        // Sorts the caller's list in place and drops repeats, so each record is judged once
        // however many runs led to it. The results are added to `out`.
        std::sort(records.begin(), records.end());
        records.erase(std::unique(records.begin(), records.end()), records.end());
        for (const std::uint32_t record : records) {
            const TrackView view = sources.database.view(record);
            Scored s;
            s.record = record;
            s.identities = identities_of(view, sources.tags ? sources.tags->find(record) : nullptr);
            Verdict best;
            std::size_t best_id = 0;
            for (std::size_t k = 0; k < s.identities.size(); ++k) {
                Verdict v = judge(req, s.identities[k]);
                if (v.rank() > best.rank()) best = v, best_id = k;
            }
            // The index only says that a hash occurs. judge may still refuse the record, for
            // instance when words that fit neither a remark nor the artist stand around the title.
            if (!best.title) continue;
            // (A vector keeps its elements in place when moved, so the
            // verdict's identity stays valid as `out` grows and sorts.)
            best.identity = &s.identities[best_id];
            s.verdict = best;
            out.push_back(std::move(s));
        }
    };
    // Title and artist together first: the request names both.
    std::vector<std::uint32_t> both;
    for (const Reading& r : req.readings) {
        // Pointers into `req`, which lives to the end of the function. Without an artist side the
        // bracketed groups are tried as artists, so "Marry You (Bruno Mars)" also takes this short
        // way.
        std::vector<const Text*> artists;
        if (r.artist)
            artists.push_back(&r.artist->text);
        else
            for (const Side& g : req.groups) artists.push_back(&g.text);
        for (int latin = 0; latin < 3; ++latin) {
            const Words& w = form_of(r.title.text, latin);
            if ((latin && w == r.title.text.words) || (latin == 2 && w == r.title.text.latin)) continue;
            const std::size_t n = std::min(w.size(), std::size_t(48));
            for (const Text* a : artists) {
                const Words names = artist_core(form_of(*a, latin));
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t len = 1; len <= kLongestTitle && i + len <= n; ++len) {
                        const std::uint64_t h = hash_words(w, i, len);
                        for (std::size_t k = 0; k < names.size() && k < 6; ++k)
                            sources.index.find(with_artist_word(h, names[k]), both);
                    }
            }
        }
    }
    std::vector<Scored> scored;
    judge_records(both, scored);
    // A shared key is not enough; a verdict must confirm the artist before the wider search is cut
    // short.
    const bool named_both = std::any_of(scored.begin(), scored.end(),
                                        [](const Scored& s) { return s.verdict.artist == ArtistFit::matches; });
    if (named_both) {
        // Others of the same title stay as alternatives, a few of them.
        std::unordered_set<std::uint32_t> have;
        // Records judged already are left out, or they would be listed twice.
        for (const Scored& s : scored) have.insert(s.record);
        std::sort(exact.begin(), exact.end());
        exact.erase(std::unique(exact.begin(), exact.end()), exact.end());
        std::vector<std::uint32_t> more;
        for (const std::uint32_t r : exact)
            if (!have.count(r) && more.size() < kMaxCandidates) more.push_back(r);
        judge_records(more, scored);
    } else {
        // The records judged so far are dropped because the wider list may contain them again, and
        // they would then appear twice.
        scored.clear();
        if (exact.size() > kMostLooks) {
            std::sort(exact.begin(), exact.end());
            // Repeats are removed before the cut, so that they do not use up places. The cut keeps
            // the lowest record numbers, which makes the outcome the same from run to run.
            exact.erase(std::unique(exact.begin(), exact.end()), exact.end());
            if (exact.size() > kMostLooks) exact.resize(kMostLooks);
        }
        judge_records(exact, scored);
    }
    if (scored.empty()) {
        // Longer runs say more about the title: in "could you play mr brightside tonight" the run
        // "mr brightside" comes before one-word titles. Equal lengths go by record number, so the
        // order is fixed.
        std::sort(partial.begin(), partial.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        std::vector<std::uint32_t> records;
        std::unordered_set<std::uint32_t> taken;
        for (const auto& [len, record] : partial) {
            if (records.size() >= kMostLooks) break;
            if (taken.insert(record).second) records.push_back(record);
        }
        judge_records(records, scored);
    }

    // How many artists have this title (versions a DJ would play for it).
    std::map<std::string, int> artists;
    // Files whose artist contradicts the request or whose version is not wanted do not count, so a
    // stray remix does not make the title look ambiguous.
    for (const Scored& s : scored)
        if (s.verdict.version >= 2 && s.verdict.identity->artist.known() &&
            (s.verdict.artist == ArtistFit::not_asked || s.verdict.artist == ArtistFit::matches))
            ++artists[artist_key(*s.verdict.identity)];
    // Taken before the loop below, where looking up an artist in the map adds an entry if there
    // was none. Counted later, the number could come out too high.
    const int distinct = int(artists.size());
    const bool names_all = std::any_of(scored.begin(), scored.end(), [](const Scored& x) {
        return x.verdict.artist == ArtistFit::matches && !x.verdict.artist_partial;
    });
    for (Scored& s : scored) {
        if (s.verdict.identity->artist.known()) s.artist_copies = artists[artist_key(*s.verdict.identity)];
        judge_candidate(s, distinct, names_all);
    }
    auto order = [&scored]() {
        std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
            // Compared from left to right, higher first: confidence, score, version, artist, file
            // present, artist not guessed from a folder, and how many files that artist has here.
            // The numeric values of Confidence take part in this. Full ties keep the order in
            // which they were judged.
            auto key = [](const Scored& s) {
                return std::array<int, 7>{int(s.confidence), s.score,
                                          s.verdict.version, int(s.verdict.artist),
                                          s.exists ? 1 : 0,  s.verdict.identity->artist.from_folder ? 0 : 1,
                                          s.artist_copies};
            };
            return key(a) > key(b);
        });
    };
    order();
    // Only the files that are listed are looked for on disk; one that is
    // missing drops, and what rises in its place is looked for in turn.
    const auto exists = sources.file_exists ? sources.file_exists : stat_exists;
    // A record is looked for on disk once. Each further round needs a newly missing file, and the
    // number of records is finite, so the loop ends.
    std::unordered_set<std::uint32_t> looked;
    for (bool again = true; again;) {
        again = false;
        const std::size_t n = std::min(scored.size(), std::size_t(kMaxCandidates));
        for (std::size_t k = 0; k < n; ++k) {
            Scored& s = scored[k];
            if (!looked.insert(s.record).second) continue;
            if (!exists(std::string(sources.database.view(s.record).path))) {
                s.exists = false;
                // The new grade takes effect in the order only after the round, when order() runs;
                // sorting inside the loop would shift the records being walked through.
                judge_candidate(s, distinct, names_all);
                again = true;
            }
        }
        if (again) order();
    }

    std::unordered_set<std::uint32_t> listed;
    for (const Scored& s : scored) {
        if (result.candidates.size() >= std::size_t(kMaxCandidates)) break;
        CarefulCandidate c;
        c.candidate.track = sources.database.view(s.record).copy();
        // A file known by its tags shows the names its tags give; one named
        // only in its folders ("Adele/21/01 - ...") the artist they give.
        const Identity& id = *s.verdict.identity;
        // Changes the copy made for the row, not the library's record.
        if (id.from_tags) {
            if (!id.artist.text.empty()) c.candidate.track.artist = id.artist.text;
            c.candidate.track.title = id.title_text;
        } else if (id.artist.from_folder && all_digits(trim(c.candidate.track.artist))) {
            c.candidate.track.artist = id.artist.text;
        } else if ((c.candidate.track.artist.empty() || c.candidate.track.artist == "Unknown") &&
                   !id.artist.text.empty()) {
            // An empty or "Unknown" artist in the record is filled from the identity that matched.
            c.candidate.track.artist = id.artist.text;
        }
        c.candidate.match_score = s.score;
        c.confidence = s.confidence;
        c.reasons = s.reasons;
        result.candidates.push_back(std::move(c));
        listed.insert(s.record);
    }
    // The list is sorted, so its first entry is the best; if that has no confidence, none of them
    // has.
    if (!result.candidates.empty() && result.candidates.front().confidence != Confidence::none) {
        result.confidence = result.candidates.front().confidence;
        result.reasons = result.candidates.front().reasons;
        // Equal copies of the same file are named, so a tie is not silent.
        std::size_t copies = 0;
        const auto& top = scored.front();
        // Counts among all judged files, not just the listed ones. A copy must agree in
        // confidence, score, version words and artist, so another remix of the same song is not
        // called a copy.
        for (std::size_t k = 1; k < scored.size(); ++k) {
            const auto& o = scored[k];
            if (o.confidence == top.confidence && o.score == top.score && o.verdict.version == top.verdict.version &&
                o.verdict.identity->title.version.words == top.verdict.identity->title.version.words &&
                artist_key(*o.verdict.identity) == artist_key(*top.verdict.identity))
                ++copies;
        }
        if (copies == 1)
            result.reasons += " · 1 more copy";
        else if (copies > 1)
            result.reasons += " · " + std::to_string(copies) + " more copies";
        return result;
    }
    // Nothing to choose: the defined ranking's finds stay as alternatives.
    if (req.chatty && result.candidates.empty()) {
        result.not_a_request = true;
        result.reasons = "not a song request";
        return result;
    }
    result.reasons = result.candidates.empty() ? "no file with this title" : result.candidates.front().reasons;
    // Files of the same title stay as the alternatives; when there are
    // none, the defined ranking's finds do.
    if (!result.candidates.empty()) return result;
    for (const Candidate& c : get_matches(sources.database, request_line)) {
        if (result.candidates.size() >= std::size_t(kMaxCandidates)) break;
        bool dup = false;
        for (const CarefulCandidate& have : result.candidates) dup = dup || have.candidate.track.path == c.track.path;
        if (dup || !audio_name(path_base_name(c.track.path))) continue;
        CarefulCandidate cc;
        cc.candidate = c;
        // These finds share words, not a title, so the score is halved and held to 50: 90 becomes
        // 45, 120 becomes 50. With no confidence they are offered as alternatives and do not link
        // the entry.
        cc.candidate.match_score = std::min(50, c.match_score / 2);
        cc.confidence = Confidence::none;
        cc.reasons = "name shares words with the request";
        result.candidates.push_back(std::move(cc));
    }
    return result;
}

bool careful_dnp_blocks(const DnpList& dnp, std::string_view request_line) {
    if (dnp.lines.empty()) return false;
    const Request req = read_request(request_line);
    for (const std::string& line : dnp.lines) {
        // The forbidden line is read like a request, so separators, quotes and list marks work the
        // same in both.
        const Request d = read_request(line);
        // Every side of the line, or the whole line when it has one side.
        std::vector<const Side*> sides;
        // The first reading with an artist gives both sides, and both must occur in the request.
        // Their order does not matter: "Photograph - Nickelback" also blocks "Nickelback -
        // Photograph", but not a bare "Photograph".
        for (const Reading& r : d.readings)
            if (r.artist) {
                sides = {&r.title, &*r.artist};
                break;
            }
        if (sides.empty()) sides = {&d.readings.front().title};
        // "any Nickelback", "nothing by Nickelback": the name is what counts.
        static const WordSet kDnpFiller = {"any",  "anything", "nothing", "no",   "songs", "song", "music", "by",
                                           "from", "all",      "please",  "dont", "do",    "not",  "play",  "never"};
        for (int latin = 0; latin < 2; ++latin) {
            const Words& words = latin ? req.all.latin : req.all.words;
            bool all = true;
            for (const Side* s : sides) {
                const Words& side = latin ? s->text.latin : s->text.words;
                // Filler is taken from the front of a side alone: "any nickelback" leaves
                // "nickelback". A side with nothing left matches no request, so the line does not
                // block.
                std::size_t k = 0;
                while (k < side.size() && kDnpFiller.has(side[k])) ++k;
                all = all && contains_run(words, slice(side, k, side.size()));
            }
            if (all) return true;
        }
    }
    return false;
}

std::optional<TracklistEntry> make_careful_intake_entry(std::string_view original_text, const CarefulSources& sources,
                                                        const DnpList& dnp) {
    // A blank line gives no entry at all, unlike chatter, which gives an unmatched one with its
    // reason.
    if (trim_unicode_space(original_text).empty()) return std::nullopt;
    const std::string original(original_text);
    const std::string target_text = strip_numbering_prefix(unicode_lower(original_text));
    const std::string target_key = clean_search_key(target_text);
    if (target_key.size() >= 2 &&
        (blocked_by_dnp(dnp, target_text, target_key) || careful_dnp_blocks(dnp, original_text)))
        return TracklistEntry::blocked(original);
    CarefulResult r;
    // A short key alone is no reason to give up: a line whose folded words are not empty is still
    // matched.
    if (target_key.size() < 2 && fold_words(original_text).empty()) {
        r.not_a_request = true;
        r.reasons = "not a song request";
    } else {
        r = careful_match(sources, original_text);
        // The file chosen may be what the list forbids though the request
        // does not say so ("How You Remind Me" when Nickelback may not play).
        if (r.confidence != Confidence::none && !dnp.empty()) {
            // A confidence other than none is set only from the first candidate, so there is one
            // to look at. Artist and title are joined like a written request, so a line
            // "Photograph - Nickelback" catches the file chosen for a bare "Photograph".
            const LibraryTrack& t = r.candidates.front().candidate.track;
            if (careful_dnp_blocks(dnp, t.artist + " - " + t.title)) return TracklistEntry::blocked(original);
        }
    }
    TracklistEntry entry;
    if (r.confidence != Confidence::none) {
        std::vector<Candidate> plain;
        for (const CarefulCandidate& c : r.candidates) plain.push_back(c.candidate);
        entry = TracklistEntry::matched(original, plain);
        ordered_json list = ordered_json::array();
        for (const CarefulCandidate& c : r.candidates) list.push_back(c.to_json());
        // Replaces the plain list with one that carries confidence and reasons for each file, so
        // it has to come after the entry is made.
        entry.possible_matches = std::move(list);
        entry.match_confidence = confidence_name(r.confidence);
    } else {
        entry = TracklistEntry::unmatched(original);
        ordered_json list = ordered_json::array();
        for (const CarefulCandidate& c : r.candidates) list.push_back(c.to_json());
        entry.possible_matches = std::move(list);
    }
    // Set for matched and unmatched entries alike. Its presence marks an entry as made here, which
    // is_careful_entry tests; blocked entries have returned before this.
    entry.match_reasons = r.reasons;
    return entry;
}

bool is_careful_entry(const TracklistEntry& entry) { return entry.match_reasons.has_value(); }

namespace {
// Also the mark by which an older note is found again, so changing the text would leave notes
// already stored in place.
constexpr std::string_view kSharedNote = " · same file as ";
}

void note_shared_files(std::vector<TracklistEntry>& entries) {
    std::map<std::string, std::vector<std::size_t>> by_path;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TracklistEntry& e = entries[i];
        if (!is_careful_entry(e)) continue;
        std::string reasons = e.match_reasons.value_or(std::string());
        // Old notes are cut off first, on entries that no longer share a file too, so the function
        // can run again after each change without notes piling up.
        const std::size_t cut = reasons.find(kSharedNote);
        if (cut != std::string::npos) e.match_reasons = reasons.substr(0, cut);
        // Only linked tracks with a readable confidence are grouped by their path.
        if (e.type == "track" && e.is_linked() && stored_confidence(e)) by_path[*e.path].push_back(i);
    }
    for (const auto& [path, list] : by_path) {
        if (list.size() < 2) continue;
        for (const std::size_t i : list) {
            // Each entry names one partner: with three on the same file, the second and third name
            // the first, and the first names the second.
            const std::size_t other = list[0] == i ? list[1] : list[0];
            TracklistEntry& e = entries[i];
            e.match_reasons = e.match_reasons.value_or(std::string()) + std::string(kSharedNote) + "\u201C" +
                              entries[other].original.value_or(std::string()) + "\u201D";
        }
    }
}

namespace detail {
// Tells what can be known from the line alone. Lines that are merely chatty are not reported, as
// for those the library decides.
bool looks_like_chatter(std::string_view line) { return read_request(line).chatter; }
}  // namespace detail

}  // namespace djv
