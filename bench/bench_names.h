/*
 * Draws random words from fixed lists and joins them into artist names, song titles and audio file
 * names. Each function takes the caller's generator and advances it, so the names depend on the
 * seed and on every draw made before them. The lists are only read; the generator is the one state
 * that changes. Artists and titles can be drawn on their own, as bench_million.cpp does, or be put
 * in a Song and turned into a file name.
 */
#pragma once
// Made-up but realistic library names for the benchmarks: artists, titles
// and "Artist - Title (Mix).mp3" file names, from a seeded generator.

#include <random>
#include <string>
#include <vector>

namespace bench_names {

// Changing the entries or their number in these lists changes the names a given seed yields.
// bench_million.cpp keeps a file it has already generated, so there the change shows only once
// that file is gone.
inline const std::vector<std::string> kFirst = {
    "James",  "Mary",  "John", "Linda", "Michael", "Sarah",  "David",  "Karen",  "Chris", "Lisa",
    "Daniel", "Nancy", "Paul", "Betty", "Mark",    "Sandra", "Kevin",  "Ashley", "Brian", "Emily",
    "Marco",  "Elena", "Luca", "Sofia", "Andre",   "Nina",   "Oscar",  "Julia",  "Felix", "Alma",
    "Ruben",  "Vera",  "Hugo", "Ines",  "Tomas",   "Lea",    "Victor", "Rosa",   "Ivan",  "Mila"};
inline const std::vector<std::string> kLast = {
    "Smith",  "Johnson",  "Williams", "Brown",    "Jones",   "Garcia", "Miller",  "Davis",    "Martinez", "Lopez",
    "Wilson", "Anderson", "Taylor",   "Moore",    "Jackson", "Martin", "Lee",     "Thompson", "White",    "Harris",
    "Clark",  "Lewis",    "Walker",   "Young",    "King",    "Wright", "Scott",   "Green",    "Baker",    "Adams",
    "Nelson", "Hill",     "Campbell", "Mitchell", "Roberts", "Carter", "Phillips"};
// Entries must be non-empty and start with a lowercase ASCII letter, because title_text
// capitalises by subtracting 32 from the first byte.
inline const std::vector<std::string> kWords = {
    "love",   "night",   "heart",   "dance",   "fire",        "baby",     "time",   "dream",   "light",
    "summer", "girl",    "boy",     "world",   "life",        "rain",     "sun",    "moon",    "star",
    "wild",   "free",    "gold",    "crazy",   "money",       "party",    "home",   "river",   "city",
    "road",   "sky",     "blue",    "red",     "black",       "angel",    "devil",  "kiss",    "forever",
    "never",  "again",   "tonight", "morning", "feeling",     "music",    "rhythm", "groove",  "funk",
    "soul",   "disco",   "house",   "beat",    "bass",        "electric", "sweet",  "bitter",  "young",
    "old",    "lonely",  "happy",   "broken",  "golden",      "silver",   "ocean",  "island",  "paradise",
    "memory", "story",   "secret",  "magic",   "thunder",     "storm",    "wind",   "shadow",  "mirror",
    "window", "door",    "street",  "highway", "train",       "boat",     "flower", "rose",    "butterfly",
    "tiger",  "lion",    "wolf",    "eagle",   "diamond",     "crystal",  "velvet", "neon",    "midnight",
    "sunset", "sunrise", "weekend", "holiday", "celebration", "together", "alone",  "believe", "remember",
    "forget", "promise", "runaway", "stay",    "go",          "come",     "back",   "down",    "up",
    "higher", "deeper",  "closer",  "better",  "stronger",    "faster",   "harder", "let",     "me",
    "you",    "we",      "it",      "all",     "my",          "your",     "our",    "the",     "in",
    "on",     "of",      "to",      "for",     "with"};
inline const std::vector<std::string> kSyllables = {"ka",  "ro",  "lin", "mar",  "tes", "vo",  "zen", "bri", "dal",
                                                    "mo",  "sha", "kel", "tor",  "ny",  "xa",  "qui", "lum", "pex",
                                                    "rav", "ol",  "gri", "ster", "jo",  "wen", "hal", "dre"};
// Four of the twelve entries are empty, so about a third of the file names get no suffix. The
// others bring their own leading space.
inline const std::vector<std::string> kSuffix = {
    "",         "",           "",        "",           " (Remix)", " (Extended)", " (Radio Edit)", " (Original Mix)",
    " (Clean)", " 128bpm 8A", " (Live)", " (Acoustic)"};

// The list must not be empty: size() - 1 would wrap round to the largest value. The result refers
// into the list, so nothing is copied here.
template <class T>
const T& pick(const std::vector<T>& v, std::mt19937& rng) {
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
}

inline std::string made_up_name(std::mt19937& rng) {
    std::string s;
    const int n = std::uniform_int_distribution<int>(2, 3)(rng);
    for (int i = 0; i < n; ++i) s += pick(kSyllables, rng);
    // The syllables all start with a lowercase ASCII letter, and 32 is the distance to its
    // capital: "ka" + "ro" gives "Karo".
    s[0] = char(s[0] - 32);
    return s;
}

inline std::string artist_name(std::mt19937& rng) {
    switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
    case 0: return pick(kFirst, rng) + " " + pick(kLast, rng);
    case 1: return "The " + made_up_name(rng) + "s";
    case 2: return made_up_name(rng);
    case 3: return pick(kFirst, rng) + " " + made_up_name(rng);
    // The ampersand here is a reason for bench_million.cpp to escape names before it writes them
    // as XML attributes.
    default: return made_up_name(rng) + " & " + pick(kFirst, rng) + " " + pick(kLast, rng);
    }
}

inline std::string title_text(std::mt19937& rng) {
    std::string s;
    const int n = std::uniform_int_distribution<int>(1, 4)(rng);
    // Words are drawn independently, so one may occur twice in a title.
    for (int i = 0; i < n; ++i) {
        std::string w = pick(kWords, rng);
        w[0] = char(w[0] - 32);
        if (i) s += " ";
        s += w;
    }
    return s;
}

struct Song {
    std::string artist, title;
};

// Builds on the song's bare artist and title and leaves the Song unchanged. About one name in ten
// gets a track number, one in seven a guest artist and one in four ".flac", for example "7 - Karo
// feat. Zenka - Love Night (Remix).mp3".
inline std::string file_name(const Song& song, std::mt19937& rng) {
    std::string name;
    if (std::uniform_int_distribution<int>(0, 9)(rng) == 0)
        name += std::to_string(std::uniform_int_distribution<int>(1, 20)(rng)) + " - ";
    name += song.artist;
    if (std::uniform_int_distribution<int>(0, 6)(rng) == 0) name += " feat. " + artist_name(rng);
    name += " - " + song.title + pick(kSuffix, rng);
    name += std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? ".flac" : ".mp3";
    return name;
}

}  // namespace bench_names
