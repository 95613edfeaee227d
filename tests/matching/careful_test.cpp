/*
 * Checks how a free-text song request is turned into a chosen music file with a confidence, and
 * then into a tracklist entry. Many tests lay out empty files in a temporary folder, scan them
 * into a library and pass request lines to careful_match, so file and folder names are the
 * evidence there; others append records by hand where stored text, tags or file types matter. The
 * intake tests go a step further, to entries that carry the confidence, the reasons and the
 * do-not-play verdict. Requests within a test share one library and one index, and the index
 * catches up with the library during matching, so no test fills it with records beforehand.
 */
#include "matching/careful.h"
#include "library/folder_scan.h"
#include "matching/ranking.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace djv {
namespace {

// A music folder of empty files, scanned as the window scans one.
class MusicFolder {
public:
    // Creates the files first and scans once at the end. A file added after construction stays
    // unknown to the library until rescan runs again.
    explicit MusicFolder(const std::vector<std::string>& files) {
        for (const std::string& f : files) add(f);
        rescan();
    }
    // Opening for writing creates the file but not its folders, so mkpath makes the parent first.
    // Nothing is written: an empty file has no tags, which leaves its path as the one source of
    // artist and title.
    void add(const std::string& relative) {
        const QString path = dir_.path() + "/" + QString::fromStdString(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Rebuilds the library from disk and drops the index with it, so no words indexed for an
    // earlier scan can point at records that have since changed places.
    void rescan() {
        PathSet seen;
        LibrarySink sink{database_, seen, {}};
        // The sink is already built on database_ at this point. Assigning a fresh Library empties
        // that same object, so the scan below fills the member and old records do not mix with new
        // ones.
        database_ = Library();
        index_ = CarefulIndex();
        scan_folder_into(root(), sink);
    }
    std::string root() const { return dir_.path().toStdString(); }
    // Turns an absolute path into the form the test tables use: with root "/tmp/x",
    // "/tmp/x/Crates/A.mp3" becomes "Crates/A.mp3". rfind with position 0 accepts the prefix at
    // the very start alone, and the slash in it keeps "/tmp/xy/A.mp3" from passing as inside the
    // root. Paths outside the root come back whole.
    std::string relative(const std::string& path) const {
        const std::string prefix = root() + "/";
        return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
    }
    Library& database() { return database_; }
    // Ties the matcher to this folder's own library and index, so the result must not be used
    // after the folder is gone. There is no tag table, and the file check is left empty, which
    // leaves the matcher to look at the real disk; AnAbsentFileIsNeverSure depends on that.
    CarefulSources sources() { return CarefulSources{database_, index_, nullptr, {}}; }

    // The chosen file (relative, "" for none) and the confidence.
    std::pair<std::string, Confidence> match(const std::string& request) {
        const CarefulResult r = careful_match(sources(), request);
        // Return before touching the candidates: with no match the list may have no front to read,
        // and a find that was turned down must not be reported as chosen.
        if (r.confidence == Confidence::none) return {"", Confidence::none};
        return {relative(r.candidates.front().candidate.track.path), r.confidence};
    }

private:
    // Removes the folder and its files when destroyed, so the paths in database_ are good for the
    // life of this object and no longer.
    QTemporaryDir dir_;
    Library database_;
    CarefulIndex index_;
};

// One row of a table. A row that expects none must leave chosen empty, because match gives back an
// empty path in that case.
struct Case {
    std::string request;
    std::string chosen;  // relative path, "" for none
    Confidence confidence;
};

// Uses EXPECT, so one failing row does not hide the rows after it, and prints the request to tell
// which row it was. The rows share the folder's index, so a later row runs against an index that
// earlier ones have already filled.
void expect_cases(MusicFolder& folder, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const auto [chosen, confidence] = folder.match(c.request);
        EXPECT_EQ(chosen, c.chosen) << c.request;
        // Comparing the names rather than the enum values makes a failure print readable words,
        // and the std::string on one side makes it a comparison of text, not of addresses.
        EXPECT_EQ(confidence_name(confidence), std::string(confidence_name(c.confidence))) << c.request;
    }
}

// Short names that keep the tables readable. With sure the file can be taken as it is, check
// offers a file but asks for a look, and none chooses nothing.
constexpr Confidence sure = Confidence::sure, check = Confidence::check, none = Confidence::none;

// Pins the plain form that words are compared in. Case and accents go, an apostrophe or a dot
// closes up ("Y.M.C.A." gives "ymca"), and a hyphen splits "Jay-Z" in two yet joins a run of
// single letters such as "L-O-V-E". A sign inside a word stands for a letter, so "P!nk" gives
// "pink", while the one ending "GO!" is dropped. "9PM" splits into "9 pm", but the tempo and key
// marks "128bpm" and "8A" stay whole. Cyrillic and Japanese text keeps its script; latin_words
// deals with that.
TEST(FoldWords, CaseAccentsPunctuationAndScripts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Beyoncé", "beyonce"},
        {"BJÖRK - Jóga", "bjork joga"},
        {"Don't Stop Believin'", "dont stop believing"},
        {"Y.M.C.A.", "ymca"},
        {"Ke$ha", "kesha"},
        {"P!nk - HOT TO GO!", "pink hot to go"},
        {"9PM (Till I Come)", "9 pm till i come"},
        {"128bpm 8A", "128bpm 8a"},
        // Numbers and the spellings of speech meet their plain forms.
        {"Seven Rings", "7 rings"},
        {"Girls Just Wanna Have Fun", "girls just want to have fun"},
        {"Since U Been Gone", "since you been gone"},
        {"L-O-V-E", "love"},
        {"Earth, Wind & Fire", "earth wind and fire"},
        {"Mr. Brightside", "mr brightside"},
        {"Jay-Z", "jay z"},
        {"Кино", "кино"},
        {"米津玄師 - 感電", "米津玄師 感電"},
        {"Straße", "strasse"},
    };
    for (const auto& [text, words] : cases) EXPECT_EQ(join_words(fold_words(text)), words) << text;
}

// Adds the second form, in which names from different scripts can meet. Text that is already plain
// ASCII must come out just as fold_words gives it, or the two forms of one name would disagree.
TEST(LatinWords, OtherScriptsMeetTheirLatinSpelling) {
    EXPECT_EQ(join_words(latin_words("Кино - Группа крови")), "kino gruppa krovi");
    EXPECT_EQ(join_words(latin_words("Sigur Rós")), "sigur ros");
    EXPECT_EQ(join_words(latin_words("Μαρινέλλα")), "marinella");
    // Checks that Hangul yields some Latin words without fixing which, so the romanisation can
    // change without breaking this test.
    EXPECT_FALSE(latin_words("방탄소년단").empty());
    EXPECT_EQ(latin_words("plain ascii"), fold_words("plain ascii"));
}

// A short title inside a longer request is not a match, because the words left over count against
// it. "First Love" holds all of "Love.mp3" but leaves "first" unexplained, so nothing is chosen.
// "Love" alone leaves nothing over and finds the file, though just as check, since the file names
// no artist.
TEST(CarefulMatch, WordsNotSubstrings) {
    MusicFolder folder(
        {"Crates/Misc/Love.mp3", "Crates/Misc/Go.mp3", "Crates/Misc/Happy.mp3", "Crates/Beyoncé - Crazy in Love.mp3"});
    expect_cases(folder, {
                             {"Crazy In Love", "Crates/Beyoncé - Crazy in Love.mp3", sure},
                             {"First Love", "", none},
                             {"Can't Help Falling in Love", "", none},
                             {"Let's Go", "", none},
                             {"Happy Together - The Turtles", "", none},
                             {"Love Story - Taylor Swift", "", none},
                             // A bare one-word name says nothing of its artist.
                             {"Happy - Pharrell", "", none},
                             {"Love", "Crates/Misc/Love.mp3", check},
                         });
}

// Either side of the separator may be the artist, so both readings have to be tried. The separator
// may be a hyphen, a longer dash with or without spaces, "by", a colon, quotation marks or
// nothing, and list numbers and lead-ins such as "First dance:" are set aside. A bare title is
// sure here because one artist has it; TiesAreNamed shows the other case. Naming an artist the
// file contradicts gives none, not check.
TEST(CarefulMatch, SplitsEitherOrder) {
    MusicFolder folder({"Crates/Aretha Franklin - Respect.mp3", "Crates/DNCE - Cake by the Ocean.mp3"});
    const std::string respect = "Crates/Aretha Franklin - Respect.mp3";
    expect_cases(folder, {
                             {"Respect - Aretha Franklin", respect, sure},
                             {"Aretha Franklin - Respect", respect, sure},
                             {"Respect – Aretha Franklin", respect, sure},
                             {"Respect—Aretha Franklin", respect, sure},
                             {"Respect by Aretha Franklin", respect, sure},
                             {"\"Respect\" Aretha Franklin", respect, sure},
                             {"“Respect” by Aretha Franklin", respect, sure},
                             {"12. Respect - Aretha Franklin", respect, sure},
                             {"- Respect (Aretha) for the first dance", respect, sure},
                             {"Aretha Franklin: Respect", respect, sure},
                             {"First dance: Respect - Aretha Franklin", respect, sure},
                             {"Respect", respect, sure},
                             // Another artist's song of the same name is not chosen.
                             {"Respect - Otis Redding", "", none},
                             {"cake by the ocean", "Crates/DNCE - Cake by the Ocean.mp3", sure},
                         });
}

// Separates cuts of one recording from other recordings. Radio edits, extended mixes and clean or
// intro cuts satisfy a plain request with sure. Live, karaoke, instrumental, acapella and cover
// versions lower it to check unless the request asks for them. The word "edit" does not settle it:
// "(Radio Edit)" is a cut, while "(Skrillex Edit)" is somebody's rework.
TEST(CarefulMatch, Versions) {
    MusicFolder folder({
        "Pool/The Weeknd - Blinding Lights (Major Lazer Remix) 128bpm 1A.mp3",
        "Crates/The Weeknd - Blinding Lights.mp3",
        "Pool/Calvin Harris - Summer (Radio Edit).mp3",
        "Pool/Calvin Harris - Summer (Extended Mix).mp3",
        "Pool/Queen - Don't Stop Me Now (Live at Wembley).mp3",
        "Pool/Dua Lipa - Levitating (Intro Clean) 103bpm 6B.mp3",
        "Pool/Dua Lipa - Levitating (Acoustic).mp3",
        "Pool/Haddaway - What Is Love (Karaoke).mp3",
        "Pool/Harry Styles - As It Was (Instrumental).mp3",
        "Pool/Kendrick Lamar - Not Like Us (Acapella).mp3",
        "Pool/Piano Guys - A Thousand Years (Piano Cover).mp3",
        "Pool/Sabrina Carpenter - Espresso (Quick Hit Clean) 104bpm.mp3",
        "Pool/Usher - Yeah! (Dirty Intro).mp3",
        "Pool/Journey - Don't Stop Believin' (Radio Edit).mp3",
        "Pool/Avicii - Levels (Skrillex Edit).mp3",
        "Pool/Cascada - Everytime We Touch (Original Mix).mp3",
    });
    // Two rows show what asking does: "Don't Stop Me Now - Queen" gets the live file as check, and
    // the same line with "live" added gets the same file as sure. For "Summer" both cuts are
    // present, so the words in brackets decide between them.
    expect_cases(
        folder,
        {
            // The original wins over a remix that sorts first.
            {"Blinding Lights", "Crates/The Weeknd - Blinding Lights.mp3", sure},
            // A version the request names wins.
            {"Blinding Lights (Major Lazer Remix)",
             "Pool/The Weeknd - Blinding Lights (Major Lazer Remix) 128bpm 1A.mp3", sure},
            {"Blinding Lights remix - The Weeknd",
             "Pool/The Weeknd - Blinding Lights (Major Lazer Remix) 128bpm 1A.mp3", sure},
            {"Summer - Calvin Harris (extended please)", "Pool/Calvin Harris - Summer (Extended Mix).mp3", sure},
            {"Summer - Calvin Harris (radio edit)", "Pool/Calvin Harris - Summer (Radio Edit).mp3", sure},
            // Another recording that is all there is: never sure.
            {"Don't Stop Me Now - Queen", "Pool/Queen - Don't Stop Me Now (Live at Wembley).mp3", check},
            {"Don't Stop Me Now - Queen live", "Pool/Queen - Don't Stop Me Now (Live at Wembley).mp3", sure},
            {"What Is Love - Haddaway", "Pool/Haddaway - What Is Love (Karaoke).mp3", check},
            {"As It Was", "Pool/Harry Styles - As It Was (Instrumental).mp3", check},
            {"Not Like Us - Kendrick Lamar", "Pool/Kendrick Lamar - Not Like Us (Acapella).mp3", check},
            // A cover by another artist says it is that song.
            {"A Thousand Years - Christina Perri", "Pool/Piano Guys - A Thousand Years (Piano Cover).mp3", check},
            {"Levels - Avicii", "Pool/Avicii - Levels (Skrillex Edit).mp3", check},
            // Cuts of the same recording are fine for a plain request.
            {"Levitating - Dua Lipa", "Pool/Dua Lipa - Levitating (Intro Clean) 103bpm 6B.mp3", sure},
            {"Espresso - Sabrina Carpenter", "Pool/Sabrina Carpenter - Espresso (Quick Hit Clean) 104bpm.mp3", sure},
            {"Yeah by Usher", "Pool/Usher - Yeah! (Dirty Intro).mp3", sure},
            {"Don't Stop Believing", "Pool/Journey - Don't Stop Believin' (Radio Edit).mp3", sure},
            {"Everytime We Touch", "Pool/Cascada - Everytime We Touch (Original Mix).mp3", sure},
        });
    // The confidence alone does not tell the user what to look at, so the reason must name the
    // mismatch. Searching within the text leaves room for other reasons beside it.
    const CarefulResult live = careful_match(folder.sources(), "Don't Stop Me Now - Queen");
    EXPECT_NE(live.reasons.find("live version not asked for"), std::string::npos) << live.reasons;
}

// Covers spellings that differ by more than case and accents. Word gaps cannot be relied on:
// "OneRepublic" is one word and "One Republic" two, and "Ne-Yo" falls apart at its hyphen where
// "NeYo" does not, yet each pair must meet.
TEST(CarefulMatch, WrittenOtherwise) {
    MusicFolder folder({"Crates/Ariana Grande - 7 rings.mp3", "Crates/OneRepublic - Counting Stars.mp3",
                        "Crates/Ne-Yo - So Sick.mp3", "Crates/Cyndi Lauper - Girls Just Want to Have Fun.mp3",
                        "Crates/Spin Doctors - Two Princes.mp3"});
    expect_cases(folder, {
                             {"seven rings - ariana grande", "Crates/Ariana Grande - 7 rings.mp3", sure},
                             {"2 princes - spin doctors", "Crates/Spin Doctors - Two Princes.mp3", sure},
                             {"Counting Stars by One Republic", "Crates/OneRepublic - Counting Stars.mp3", sure},
                             {"So Sick - NeYo", "Crates/Ne-Yo - So Sick.mp3", sure},
                             {"girls just wanna have fun by cyndi lauper",
                              "Crates/Cyndi Lauper - Girls Just Want to Have Fun.mp3", sure},
                         });
}

// Extra words are forgiven when they read as a remark and refused when they could belong to a
// title. In "mad world - the slow version" the right side must not be taken for an unknown artist,
// which would give none; it is a wish about the version that the file cannot confirm, hence check.
TEST(CarefulMatch, RemarksAroundTheSong) {
    MusicFolder folder({"Crates/Neil Diamond - Sweet Caroline.mp3", "Crates/Blondie - Call Me.mp3",
                        "Dinner/Gary Jules - Mad World.mp3", "Crates/Maroon 5 - Sugar.mp3",
                        "Pool/Maroon 5 - Sugar (Radio Edit) 120bpm 11B.mp3"});
    expect_cases(folder, {
                             // A bracketed name, then the client's remark.
                             {"sweet caroline (neil diamond) everyone has to sing",
                              "Crates/Neil Diamond - Sweet Caroline.mp3", sure},
                             // "Maybe" may be the rest of a title: "Call Me Maybe" is another song.
                             {"call me maybe", "", none},
                             // A side that only speaks of the version names no artist.
                             {"mad world - the slow version", "Dinner/Gary Jules - Mad World.mp3", check},
                             // The artist beside the title, the version on the other side.
                             {"sugar maroon 5 - radio edit", "Pool/Maroon 5 - Sugar (Radio Edit) 120bpm 11B.mp3", sure},
                         });
}

// One shared artist is enough, whichever side lists more. A request for Lady Gaga and Bradley
// Cooper accepts a file that credits Lady Gaga alone, and a request for Pharrell accepts a file
// that credits him in the title's brackets.
TEST(CarefulMatch, FeaturedArtistsAreOptional) {
    MusicFolder folder({"Crates/Mark Ronson feat. Bruno Mars - Uptown Funk.mp3",
                        "Crates/Simon & Garfunkel - Mrs. Robinson.mp3", "Crates/Lady Gaga - Shallow.mp3",
                        "Crates/Rosalía & J Balvin - Con Altura.mp3",
                        "Crates/Calvin Harris - Feels (ft. Pharrell).mp3"});
    expect_cases(folder,
                 {
                     {"Uptown Funk - Bruno Mars", "Crates/Mark Ronson feat. Bruno Mars - Uptown Funk.mp3", sure},
                     {"Uptown Funk - Mark Ronson", "Crates/Mark Ronson feat. Bruno Mars - Uptown Funk.mp3", sure},
                     {"Mrs Robinson - Simon and Garfunkel", "Crates/Simon & Garfunkel - Mrs. Robinson.mp3", sure},
                     {"Shallow - Lady Gaga & Bradley Cooper", "Crates/Lady Gaga - Shallow.mp3", sure},
                     {"Con Altura - Rosalia x J Balvin", "Crates/Rosalía & J Balvin - Con Altura.mp3", sure},
                     {"Feels - Pharrell", "Crates/Calvin Harris - Feels (ft. Pharrell).mp3", sure},
                 });
    // Unless another file names every artist asked for: then a look.
    MusicFolder road(
        {"Crates/Lil Nas X - Old Town Road.mp3", "Crates/Lil Nas X feat. Billy Ray Cyrus - Old Town Road (Remix).mp3"});
    // The plain file lacks one of the artists asked for, and the file with both is a remix nobody
    // asked for. Neither is clearly right, so the test fixes the confidence and leaves open which
    // of the two is offered.
    const CarefulResult r = careful_match(road.sources(), "old town road (lil nas x ft. billy ray cyrus)");
    EXPECT_EQ(r.confidence, Confidence::check) << r.reasons;
}

// The scripts may differ in either direction: a Latin request finds a Cyrillic file, and "Кино -
// Кукушка" finds one named in Latin letters. The "BTS" row contrasts with "Respect - Otis Redding"
// above: two different Latin names rule each other out, but a Latin name and a Hangul one may be
// the same artist, so the answer drops to check instead of none.
TEST(CarefulMatch, FoldedTextAndOtherScripts) {
    MusicFolder folder({"Crates/Beyoncé - Halo.mp3", "Crates/Sigur Rós - Hoppípolla.flac",
                        "Björk/Homogenic/01 - Jóga.flac", "Кино/Группа крови/01 - Группа крови.mp3",
                        "Crates/Kino - Kukushka.mp3", "米津玄師/STRAY SHEEP/03 - 感電.m4a",
                        "Crates/Μαρινέλλα - Σ' αγαπώ.mp3", "Crates/Kalush Orchestra - Стефанія.mp3",
                        "Greek/Μίκης Θεοδωράκης - Ζορμπάς.mp3", "K-Pop/방탄소년단 - Dynamite.m4a"});
    expect_cases(folder, {
                             {"Beyonce - Halo", "Crates/Beyoncé - Halo.mp3", sure},
                             {"Sigur Ros - Hoppipolla", "Crates/Sigur Rós - Hoppípolla.flac", sure},
                             {"Bjork - Joga", "Björk/Homogenic/01 - Jóga.flac", sure},
                             {"Кино - Группа крови", "Кино/Группа крови/01 - Группа крови.mp3", sure},
                             {"Kino - Gruppa krovi", "Кино/Группа крови/01 - Группа крови.mp3", sure},
                             {"Кино - Кукушка", "Crates/Kino - Kukushka.mp3", sure},
                             {"米津玄師 - 感電", "米津玄師/STRAY SHEEP/03 - 感電.m4a", sure},
                             {"Marinella - S agapo", "Crates/Μαρινέλλα - Σ' αγαπώ.mp3", sure},
                             // Romanisations that disagree: "ia" and "iya", "b" and "mp".
                             {"Stefania - Kalush Orchestra", "Crates/Kalush Orchestra - Стефанія.mp3", sure},
                             {"Zorbas - Mikis Theodorakis", "Greek/Μίκης Θεοδωράκης - Ζορμπάς.mp3", sure},
                             // A name in another script may be the same artist: a look.
                             {"Dynamite - BTS", "K-Pop/방탄소년단 - Dynamite.m4a", check},
                         });
}

TEST(CarefulMatch, DatabaseReferencesAreDecoded) {
    // A database record as stored, with its XML references left in.
    Library database;
    // The artist, the path and the last field all carry the "amp" of the reference, so the
    // request's plain "&" can meet this artist only if the matcher decodes the stored text.
    database.append(
        LibraryTrack{"Simon &amp; Garfunkel", "The Sound of Silence", "/m/s&amp;g.mp3", "", "", "simonampgarfunkel"});
    CarefulIndex index;
    const CarefulResult r =
        careful_match(CarefulSources{database, index, nullptr, [](const std::string&) { return true; }},
                      "The Sound of Silence - Simon & Garfunkel");
    ASSERT_EQ(r.confidence, Confidence::sure) << r.reasons;
    // Decoding serves the comparison alone. The candidate still holds the record as stored, so it
    // can be matched up with the database text.
    EXPECT_EQ(r.candidates.front().candidate.track.artist, "Simon &amp; Garfunkel");
}

// When a file name gives no artist, the folders above it are read: the parent ("Cher"), the one
// above an album folder ("Adele/21"), or the first half of an "artist - album" folder ("Daft Punk
// - Discovery"). A folder that merely sorts files must not become an artist, or it would be
// weighed against the one in the request.
TEST(CarefulMatch, FoldersAndRecordPoolNames) {
    MusicFolder folder({"Adele/21/01 - Rolling in the Deep.flac", "Singles/Cher/Believe.mp3",
                        "Record Pool/2025-01/Walk the Moon - Shut Up and Dance (Intro Clean) 128bpm 5B.mp3",
                        "Music/Daft Punk - Discovery/02 - Aerodynamic.m4a", "Crates/Misc/Home.mp3"});
    expect_cases(folder,
                 {
                     {"Rolling in the Deep - Adele", "Adele/21/01 - Rolling in the Deep.flac", sure},
                     {"Believe by Cher", "Singles/Cher/Believe.mp3", sure},
                     {"Shut Up and Dance - Walk the Moon",
                      "Record Pool/2025-01/Walk the Moon - Shut Up and Dance (Intro Clean) 128bpm 5B.mp3", sure},
                     {"Aerodynamic - Daft Punk", "Music/Daft Punk - Discovery/02 - Aerodynamic.m4a", sure},
                     // "Misc" is a crate, not an artist.
                     {"Home - Edward Sharpe", "", none},
                 });
    // The leading "01 - " is taken as a track number, so only the title is left in the name. The
    // artist then comes from two levels up, past the album folder "21", and the flag records that
    // it was inferred from a folder.
    const detail::NamedFile named = detail::name_of_file("/x/Adele/21/01 - Rolling in the Deep.flac");
    EXPECT_EQ(named.artist, "Adele");
    EXPECT_EQ(named.title, "Rolling in the Deep");
    EXPECT_TRUE(named.artist_from_folder);
    // A leading number goes only when it is a track number. Here "50" belongs to the artist, and
    // since the name supplies one, the folder "Old Gigs" is not consulted.
    EXPECT_EQ(detail::name_of_file("/x/Old Gigs/50 Cent - In Da Club.mp3").artist, "50 Cent");
}

// Lines of a client's message that ask for nothing must be told apart from requests that found
// nothing. Two of them name songs that are in this folder, "Cotton Eye Joe" and "Macarena", but in
// order to refuse them, so matching on words alone would choose exactly the wrong files.
TEST(CarefulMatch, ChatterIsNotARequest) {
    MusicFolder folder({"Crates/Los Del Río - Macarena.mp3", "Crates/Rednex - Cotton Eye Joe.mp3",
                        "Crates/Dido - Thank You.mp3", "Crates/Adele - Hello.mp3",
                        "Crates/The Beatles - Hey Jude.mp3"});
    for (const std::string line :
         {"Hi Alex!", "Thank you so much!", "Thanks!", "Cheers,", "Here's the must-play list we promised:",
          "Please DO NOT play: Cotton Eye Joe, the Chicken Dance or any Nickelback", "Also no Macarena please!!",
          "Thanks again for doing our wedding on the 21st - so excited!!",
          "We were thinking that maybe the evening could start a little slower than last time", "Dear Alex,",
          "Good morning!", "***"}) {
        // A confidence of none is not enough, as a failed search gives that too; not_a_request
        // marks the difference, and the reason must be this text and nothing more.
        const CarefulResult r = careful_match(folder.sources(), line);
        EXPECT_EQ(r.confidence, Confidence::none) << line;
        EXPECT_TRUE(r.not_a_request) << line;
        EXPECT_EQ(r.reasons, "not a song request") << line;
    }
    // A song whose title reads like chatter is still a song when it says so.
    expect_cases(folder, {{"Thank You - Dido", "Crates/Dido - Thank You.mp3", sure},
                          {"Hello - Adele", "Crates/Adele - Hello.mp3", sure},
                          {"Hey Jude - The Beatles", "Crates/The Beatles - Hey Jude.mp3", sure},
                          {"Macarena", "Crates/Los Del Río - Macarena.mp3", sure}});
}

// Appends the records directly instead of scanning a folder, so it is the matcher itself that has
// to turn them down. The first path is an AppleDouble file, the "._" companion macOS writes beside
// a file on some volumes; it ends in ".mp3" but holds no music.
TEST(CarefulMatch, NeverAppleDoubleTwinsOrOtherFiles) {
    Library database;
    for (const char* path : {"/m/._Aretha Franklin - Respect.mp3", "/m/Aretha Franklin - Respect.mp4",
                             "/m/Aretha Franklin - Respect.txt", "/m/Aretha Franklin - Respect.m3u"}) {
        const std::string p = path;
        // Drops the three characters of "/m/", since track_from_file takes the root and the
        // relative name apart.
        database.append(track_from_file("/m", p.substr(3)));
    }
    CarefulIndex index;
    // The file check says yes to everything, so a missing file cannot be the cause of the refusal;
    // what the file is must be.
    const CarefulResult r = careful_match(
        CarefulSources{database, index, nullptr, [](const std::string&) { return true; }}, "Respect - Aretha Franklin");
    EXPECT_EQ(r.confidence, Confidence::none);
    // These files may not appear even as rejected finds, and the loop names each one that does.
    for (const CarefulCandidate& c : r.candidates) ADD_FAILURE() << c.candidate.track.path;
}

TEST(CarefulMatch, AnAbsentFileIsNeverSure) {
    MusicFolder folder({"USB/Aretha Franklin - Respect.mp3"});
    // Deletes the file after the scan, so the record outlives it. The ASSERT stops the test if
    // removal fails, because the checks below would then be run against a file that is still
    // there.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(folder.root() + "/USB/Aretha Franklin - Respect.mp3")));
    const CarefulResult r = careful_match(folder.sources(), "Respect - Aretha Franklin");
    EXPECT_EQ(r.confidence, Confidence::check);
    EXPECT_NE(r.reasons.find("not found on disk"), std::string::npos) << r.reasons;
}

// Tells two kinds of tie apart. Different artists with the same title make a real choice, so the
// result is check until the request names one, and the surname "Sinatra" is enough for that.
// Several copies of one song do not lower the confidence, since either copy serves.
TEST(CarefulMatch, TiesAreNamed) {
    MusicFolder folder({"Dinner/Frank Sinatra - Fly Me to the Moon.mp3", "Dinner/Jazz Trio - Fly Me to the Moon.mp3",
                        "A/Respect - Aretha Franklin.mp3", "Crates/Aretha Franklin - Respect.mp3",
                        "USB/Aretha Franklin - Respect.mp3"});
    const CarefulResult moon = careful_match(folder.sources(), "Fly Me to the Moon");
    EXPECT_EQ(moon.confidence, Confidence::check);
    EXPECT_NE(moon.reasons.find("2 artists have it"), std::string::npos) << moon.reasons;
    expect_cases(folder, {{"Fly Me to the Moon - Sinatra", "Dinner/Frank Sinatra - Fly Me to the Moon.mp3", sure}});
    const CarefulResult respect = careful_match(folder.sources(), "Respect - Aretha Franklin");
    EXPECT_EQ(respect.confidence, Confidence::sure);
    // The count covers files beyond the chosen one. Three files here hold the words "Respect" and
    // "Aretha Franklin", yet one further copy is expected, so sharing the words does not by itself
    // make a file a copy.
    EXPECT_NE(respect.reasons.find("1 more copy"), std::string::npos) << respect.reasons;
}

// Follows the match into the stored entry, where confidence and reasons become text. The reasons
// are joined with " · " in a fixed order, which these tests compare in full.
TEST(CarefulIntake, EntriesCarryConfidenceAndReasons) {
    MusicFolder folder({"Crates/Aretha Franklin - Respect.mp3", "Crates/Misc/Love.mp3"});
    const DnpList dnp;
    const auto sure_entry = make_careful_intake_entry("Respect - Aretha Franklin", folder.sources(), dnp);
    ASSERT_TRUE(sure_entry);
    EXPECT_EQ(sure_entry->text_or_empty("match_confidence"), "sure");
    EXPECT_EQ(sure_entry->text_or_empty("match_reasons"), "title and artist match · original version");
    EXPECT_EQ(folder.relative(sure_entry->text_or_empty("path")), "Crates/Aretha Franklin - Respect.mp3");
    EXPECT_EQ(json_text(sure_entry->candidates()[0], "match_confidence"), "sure");

    // An unmatched request still gives an entry, but without a path or a match_confidence; absence
    // is how an entry says none, while its candidates spell the word out. "Love.mp3" is in the
    // folder as a near miss: its word occurs in the request, but it leaves "crazy" unexplained.
    const auto missing = make_careful_intake_entry("Crazy in Love - Beyonce", folder.sources(), dnp);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->is_linked());
    EXPECT_FALSE(missing->has_value("match_confidence"));
    EXPECT_TRUE(missing->has_value("match_reasons"));
    // The defined ranking's find stays in the inspector, as none.
    ASSERT_FALSE(missing->candidates().empty());
    EXPECT_EQ(json_text(missing->candidates()[0], "match_confidence"), "none");

    const auto chatter = make_careful_intake_entry("Cheers,", folder.sources(), dnp);
    ASSERT_TRUE(chatter);
    EXPECT_EQ(chatter->text_or_empty("match_reasons"), "not a song request");
    EXPECT_TRUE(chatter->candidates().empty());
    // A blank line gives no entry at all, unlike chatter, which is kept with its reason. Callers
    // therefore have to test the result before using it.
    EXPECT_FALSE(make_careful_intake_entry("   ", folder.sources(), dnp));
}

// Both the list line and the request are reduced to folded words and read in either order, so
// accents, hyphens and "by" make no difference. A version in brackets does not get round a ban,
// and a ban on a title alone also covers a request that adds the artist.
TEST(CarefulIntake, DoNotPlayInFoldedWordsEitherOrder) {
    MusicFolder folder({"Latin/Los Del Río - Macarena (Bayside Boys Mix).mp3", "Crates/Rednex - Cotton Eye Joe.mp3",
                        "Crates/ABBA - Dancing Queen.mp3"});
    const std::vector<std::pair<std::string, std::string>> blocked = {
        {"Los Del Rio - Macarena", "Macarena (Bayside Boys Mix) - Los del Río"},
        {"Macarena by Los del Rio", "Los Del Río – Macarena"},
        {"Cotton Eye Joe", "cotton-eye joe (rednex)"},
        {"Rednex - Cotton Eye Joe", "Cotton Eye Joe by Rednex"},
    };
    for (const auto& [dnp_line, request] : blocked) {
        const DnpList dnp = dnp_keys_from_text(dnp_line);
        EXPECT_TRUE(careful_dnp_blocks(dnp, request)) << dnp_line << " / " << request;
        // Checks the entry as well as careful_dnp_blocks: the folder holds a file for each of
        // these requests, and the ban must still win over the match.
        const auto entry = make_careful_intake_entry(request, folder.sources(), dnp);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->type, "dnp") << request;
    }
    const DnpList dnp = dnp_keys_from_text("Los Del Rio - Macarena");
    EXPECT_FALSE(careful_dnp_blocks(dnp, "Dancing Queen - ABBA"));
    // When both sides name an artist, the artists must agree; another band's song of the same
    // title stays allowed.
    EXPECT_FALSE(careful_dnp_blocks(dnp, "Macarena - Other Band"));

    // An artist the list forbids, whose song the request names by its title
    // alone: the file chosen gives the artist away.
    const DnpList no_rednex = dnp_keys_from_text("any Rednex\n");
    // The request never mentions Rednex, so testing its words against the list finds nothing. The
    // ban can apply only after matching, with the artist of the chosen file, which is why an entry
    // needs a check at both points.
    const auto entry = make_careful_intake_entry("Cotton Eye Joe (for the barn dance)", folder.sources(), no_rednex);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, "dnp");
    EXPECT_EQ(make_careful_intake_entry("Dancing Queen", folder.sources(), no_rednex)->type, "track");
}

// Notes are worked out from the whole list each time, so a run has to replace what an earlier one
// wrote. The first and third lines word the same song differently and are recognised by the file
// they share, not by their text.
TEST(CarefulIntake, TheSameFileTwiceIsNoted) {
    MusicFolder folder({"Crates/Aretha Franklin - Respect.mp3", "Crates/ABBA - Dancing Queen.mp3"});
    const DnpList dnp;
    std::vector<TracklistEntry> list;
    for (const char* line : {"Respect - Aretha Franklin", "Dancing Queen", "Aretha Franklin Respect"})
        list.push_back(*make_careful_intake_entry(line, folder.sources(), dnp));
    note_shared_files(list);
    note_shared_files(list);  // twice: one note each, not two
    const std::string a = list[0].text_or_empty("match_reasons"), c = list[2].text_or_empty("match_reasons");
    EXPECT_EQ(a, "title and artist match · original version · same file as “Aretha Franklin Respect”");
    EXPECT_EQ(c, "title and artist match · original version · same file as “Respect - Aretha Franklin”");
    EXPECT_EQ(list[1].text_or_empty("match_reasons").find("same file"), std::string::npos);
    list.pop_back();
    // With the third entry gone, the first no longer shares its file, and its note must disappear
    // while the other reasons stay. The list has to be noted again after a removal for that to
    // happen.
    note_shared_files(list);
    EXPECT_EQ(list[0].text_or_empty("match_reasons"), "title and artist match · original version");
}

// Shows what the word index adds to get_matches: a Latin request reaches a Cyrillic file, and
// "Halo Beyonce" matches with the words in the opposite order and no separator to split at.
TEST(CarefulIndex, FindsWhatTheDefinedKeysCannot) {
    MusicFolder folder({"Crates/Beyoncé - Halo.mp3", "Кино/Группа крови/01 - Группа крови.mp3"});
    // Neither request's defined key lies inside the file's or holds it.
    EXPECT_TRUE(get_matches(folder.database(), "Gruppa krovi - Kino").empty());
    EXPECT_EQ(folder.match("Gruppa krovi - Kino").second, Confidence::sure);
    EXPECT_EQ(folder.match("Halo Beyonce").second, Confidence::sure);
}

TEST(CarefulIndex, FollowsTheLibraryAndTags) {
    Library database;
    // This name says nothing about the song, so the first search must fail and any later success
    // has to come from the tags.
    database.append(track_from_file("/m", "Track 05.mp3"));
    CarefulIndex index;
    TagTable tags;
    // Built once and used throughout. It refers to the library, index and tags instead of copying
    // them, which is how the matches below see the changes made in between.
    CarefulSources sources{database, index, &tags, [](const std::string&) { return true; }};
    EXPECT_EQ(careful_match(sources, "Respect - Aretha Franklin").confidence, Confidence::none);
    // Tags read later name the file.
    tags.set(0, FileTags{"Aretha Franklin", "Respect", 147000});
    // The match above has already indexed record 0 by its file name, so the new words are handed
    // over explicitly. The tags must be set first, because find reads them back from the table and
    // its result is dereferenced unchecked.
    index.add_tags(0, *tags.find(0));
    EXPECT_EQ(careful_match(sources, "Respect - Aretha Franklin").confidence, Confidence::sure);
    // A record appended later is found without a rebuild.
    database.append(track_from_file("/m", "ABBA - Dancing Queen.mp3"));
    EXPECT_EQ(careful_match(sources, "Dancing Queen - ABBA").confidence, Confidence::sure);
    // One entry for each record: the tags extended the entry of record 0 instead of adding
    // another, and the appended record was picked up by the match itself.
    EXPECT_EQ(index.size(), 2u);
}

}  // namespace
}  // namespace djv
