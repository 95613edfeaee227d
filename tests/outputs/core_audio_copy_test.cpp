// Audio copy export: names, the gig folder, and copies on real folders.

#include "outputs/core/audio_copy.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace djv {
namespace {

namespace fs = std::filesystem;

// Checks the audio export from the name of one copy up to whole batches of files. The name tests
// turn JSON entries into file names and compare the exact bytes, while the folder tests map typed
// text and paths to strings without touching the disk. The fixture tests work on real files: a
// source is made in one folder, copied into another, and then both the result and the number of
// entries in the target folder are examined, so a leftover temporary shows up. Planning comes
// before copying, as the plan's list of sources and names is what the batch copy takes. The last
// tests cover the text that tells the user which tracks were skipped.
TracklistEntry entry_from(const char* json) { return TracklistEntry(ordered_json::parse(json)); }

// Reads the raw bytes, with no newline translation. A file that can't be opened also gives an
// empty string, so a check against it proves something only when the expected content is not
// empty.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the next line sets times or copies it. An existing file is truncated first.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One expected name: the position in the export, the entry as JSON text, and the full file name.
// The JSON text is also printed when a case fails.
struct NameCase {
    std::size_t number;
    const char* entry;
    const char* name;
};

// The number is padded to two digits and grows beyond that, so 9 gives 09 and 100 stays 100.
// Forbidden characters are dropped with nothing in their place: the bar in "Back | In" leaves its
// two spaces behind. An extension is added unless the title already ends in the file's own,
// compared without case, so "Dreams.MP3" stays as it is while "song.flac" for an mp3 becomes
// "song.flac.mp3".
TEST(AudioCopyName, FollowsTheNumberingAndCleaningRules) {
    const NameCase cases[] = {
        {1, R"({"artist": "Daft Punk", "title": "One More Time", "path": "/m/a.mp3"})",
         "01 - Daft Punk - One More Time.mp3"},
        {9, R"({"artist": "A", "title": "B", "path": "/m/a.flac"})", "09 - A - B.flac"},
        {10, R"({"artist": "A", "title": "B", "path": "/m/a.flac"})", "10 - A - B.flac"},
        {100, R"({"artist": "A", "title": "B", "path": "/m/a.wav"})", "100 - A - B.wav"},
        {3, R"({"artist": "The Band", "title": "First Dance: Live?", "path": "/music/x.mp3"})",
         "03 - The Band - First Dance Live.mp3"},
        {1, R"({"artist": "A\\C/DC*", "title": "<\"Back?\"> | In: Black", "path": "/m/x.m4a"})",
         "01 - ACDC - Back  In Black.m4a"},
        // Linked by hand: the title is the file's name, extension and all,
        // in whatever case; only the file's own extension counts.
        {1, R"({"artist": "Manual", "title": "song.mp3", "path": "/dl/song.mp3"})", "01 - Manual - song.mp3"},
        {62, R"({"artist": "Manual", "title": "02 - Dreams.mp3", "path": "/dl/02 - Dreams.mp3"})",
         "62 - Manual - 02 - Dreams.mp3"},
        {1, R"({"artist": "Manual", "title": "Dreams.MP3", "path": "/dl/x.mp3"})", "01 - Manual - Dreams.MP3"},
        {1, R"({"artist": "Auto-Linked", "title": "a.mp3.mp3", "path": "/dl/a.mp3.mp3"})",
         "01 - Auto-Linked - a.mp3.mp3"},
        {1, R"({"artist": "Manual", "title": "song.flac", "path": "/dl/song.mp3"})", "01 - Manual - song.flac.mp3"},
        {1, R"({"artist": "Manual", "title": "song.mp3", "path": "/dl/song.mp4"})", "01 - Manual - song.mp3.mp4"},
        {1, R"({"artist": "Manual", "title": "songmp3", "path": "/dl/song.mp3"})", "01 - Manual - songmp3.mp3"},
        {1, R"({"artist": "A", "title": ".mp3", "path": "/m/x.mp3"})", "01 - A - .mp3"},
        {1, R"({"title": "x.mp3", "path": "/dl/x.mp3"})", "01 - Unknown - x.mp3"},
        {2, R"({"artist": "A", "title": "", "path": "/m/x.mp3"})", "02 - A - .mp3"},
        {1, R"({"path": "/music/Intro.mp3"})", "01 - Unknown - Intro.mp3"},
        {1, R"({"artist": null, "title": null, "path": "/music/Intro.mp3"})", "01 - Unknown - Intro.mp3"},
        // The file's own name is not cleaned, and every copy of the extension goes.
        {1, R"({"path": "/music/a.mp3 b: c.mp3.mp3"})", "01 - Unknown - a b: c.mp3"},
        {1, R"({"artist": "Unknown", "title": "Track", "path": "/music/Intro"})", "01 - Unknown - Intro"},
        {1, R"({"artist": "Unknown", "path": "/music/x.mp3"})", "01 - Unknown - x.mp3"},
        {1, R"({"title": "Song", "path": "/music/x.mp3"})", "01 - Unknown - Song.mp3"},
        {1, R"({"artist": "A", "title": "B", "path": "/music/.hidden"})", "01 - A - B"},
        {1, R"({"artist": "A", "title": "B", "path": "/music/v1.2/track"})", "01 - A - B"},
        {1, R"({"artist": "A. ", "title": " B.", "path": "/m/x.tar.mp3"})", "01 - A.  -  B..mp3"},
        // Control characters in tags become spaces.
        {5, R"({"artist": "Evil\n/home/dj", "title": "Tab\tBell\u0007\u0085", "path": "/m/x.mp3"})",
         "05 - Evil homedj - Tab Bell  .mp3"},
        {1, R"({"path": "/music/odd\r\nname.mp3"})", "01 - Unknown - odd  name.mp3"},
    };
    for (const NameCase& c : cases) EXPECT_EQ(audio_copy_name(c.number, entry_from(c.entry)), c.name) << c.entry;
}

// The limit is in bytes, and only artist and title give way to it. Number, separators and
// extension take 5 + 3 + 4 = 12 of the 255 bytes, which leaves 243 for the two texts.
TEST(AudioCopyName, ALongNameIsCutToFitKeepingNumberSeparatorsAndExtension) {
    // 5 + 200 + 3 + 60 + 4 = 272 bytes in full.
    TracklistEntry entry;
    entry.set("artist", std::string(200, 'a'));
    entry.set("title", std::string(60, 't'));
    entry.set("path", "/m/x.mp3");
    const std::string name = audio_copy_name(1, entry);
    EXPECT_EQ(name.size(), kMaxFileNameBytes);
    // The title's 60 bytes are less than half of the room, so it stays whole and the artist alone
    // loses the 17 bytes that are too many: 200 becomes 183.
    EXPECT_EQ(name, "01 - " + std::string(243 - 60, 'a') + " - " + std::string(60, 't') + ".mp3");

    // Both long: each gets half of the room.
    entry.set("title", std::string(300, 't'));
    const std::string both = audio_copy_name(12, entry);
    // 243 is odd, so the spare byte goes to the artist: 122 + 121.
    EXPECT_EQ(both, "12 - " + std::string(122, 'a') + " - " + std::string(121, 't') + ".mp3");

    // Cut at a character boundary: "é" is two bytes and is never split.
    std::string accented;
    // 150 characters make 300 bytes, more than the room left beside a short title.
    for (int i = 0; i < 150; ++i) accented += "\xC3\xA9";
    entry.set("artist", accented);
    entry.set("title", "Song");
    const std::string cut = audio_copy_name(1, entry);
    EXPECT_LE(cut.size(), kMaxFileNameBytes);
    // "Song" leaves 243 - 4 = 239 bytes for the artist. Only 119 whole characters, 238 bytes, fit
    // in that, so the name ends up one byte under the limit.
    EXPECT_EQ(cut.size(), kMaxFileNameBytes - 1);
    // The last 11 bytes are the separator, the title and the extension, which must survive the cut
    // whole.
    EXPECT_EQ(cut.substr(cut.size() - 11), " - Song.mp3");
    EXPECT_EQ(cut.substr(5, 2), "\xC3\xA9");

    // A name that fits is left alone.
    entry.set("artist", std::string(100, 'a'));
    EXPECT_EQ(audio_copy_name(1, entry).size(), 5u + 100 + 3 + 4 + 4);

    // A long file name linked by hand is cut before its extension, which
    // it still has once.
    entry.set("artist", "Manual");
    entry.set("title", std::string(300, 'f') + ".MP3");
    // The title's own ".MP3" serves as the extension although the path says ".mp3". The fixed
    // parts are 14 bytes in front and 4 behind, so 255 - 18 = 237 bytes of the title remain.
    EXPECT_EQ(audio_copy_name(1, entry), "01 - Manual - " + std::string(237, 'f') + ".MP3");
}

// The check for dots has to come after the forbidden characters are removed: "./." holds no ".."
// as typed, but turns into it once the slash is gone, and would then name the parent folder. Only
// results of exactly one or two dots become empty; "..." and ". ." are ordinary names and stay.
TEST(AudioCopyFolder, ForbiddenCharactersGoAndDotsNeverLeaveTheDesktop) {
    const std::pair<const char*, const char*> cases[] = {
        {"Smith Wedding 6/14", "Smith Wedding 614"},
        {"\\/*?:\"<>|", ""},
        {".", ""},
        {"..", ""},
        {"./.", ""},
        {"/..", ""},
        {". .", ". ."},
        {"...", "..."},
        {" Gig. ", " Gig. "},
    };
    for (const auto& [typed, folder] : cases) EXPECT_EQ(safe_gig_folder(typed), folder) << typed;
    // An empty folder name means the Desktop itself, with no slash added at its end.
    EXPECT_EQ(gig_folder_path("/home/dj/Desktop", ""), "/home/dj/Desktop");
    EXPECT_EQ(gig_folder_path("/home/dj/Desktop", "Gig"), "/home/dj/Desktop/Gig");
    // A base that already ends in a slash doesn't get a second one.
    EXPECT_EQ(gig_folder_path("/home/dj/Desktop/", "Gig"), "/home/dj/Desktop/Gig");
}

// Dots at the start of a file name don't begin an extension, so ".mp3" and "..mp3" have none,
// while ".a.mp3" has one. A dot in a parent folder doesn't count either, as in "/m.d/a". A
// trailing dot is returned as an extension of just ".".
TEST(AudioCopyFolder, ExtensionIsFromTheLastDotOfTheLastComponent) {
    const std::pair<const char*, const char*> cases[] = {
        {"/m/a.mp3", ".mp3"},  {"/m/a.b.FLAC", ".FLAC"}, {"/m/a", ""}, {"/m/.mp3", ""}, {"/m/..mp3", ""},
        {"/m/.a.mp3", ".mp3"}, {"/m.d/a", ""},           {"a.", "."},  {"", ""},
    };
    for (const auto& [path, ext] : cases) EXPECT_EQ(source_extension(path), ext) << path;
}

// Gives each test its own source folder and gig folder. The framework builds a new fixture object
// for every test, so the gig folder starts out empty and the tests can count its entries exactly.
class AudioCopyFiles : public ::testing::Test {
protected:
    test::TempDir tmp{"djv-copy"};
    std::string music, gig;

    void SetUp() override {
        music = tmp.file("music");
        gig = tmp.file("gig");
        fs::create_directories(music);
        fs::create_directories(gig);
    }
};

TEST_F(AudioCopyFiles, CopyKeepsContentTimesAndPermissionBits) {
    const std::string source = music + "/song.mp3";
    // The different ending would reveal a copy that lost its tail or repeated its blocks.
    write_file(source, std::string(3'000'000, 'x') + "end");
    // Set with chmod because the mode of a newly created file depends on the umask of the process.
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    // The first value is the access time and the second the modification time. They differ in both
    // seconds and nanoseconds, so swapped or rounded times would be noticed.
    const struct timespec times[2] = {{1'600'000'000, 123'456'789}, {1'500'000'000, 987'654'321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    ASSERT_EQ(copy_audio_file(source, gig, "01 - A - B.mp3"), std::nullopt);
    const std::string target = gig + "/01 - A - B.mp3";
    // Looked at before the content is read: reading may move the access time.
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission bits along with setuid, setgid
    // and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'500'000'000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987'654'321);
    EXPECT_EQ(st.st_atim.tv_sec, 1'600'000'000);
    EXPECT_EQ(read_file(target), read_file(source));
    // Nothing is left over beside the copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(gig), fs::directory_iterator()), 1);
}

// A symbolic link already sits under the target name and points to a file outside the gig folder.
// The copy must take the place of the link itself; opening the name for writing would follow it
// and overwrite the other file.
TEST_F(AudioCopyFiles, ALinkInTheGigFolderIsReplacedNeverWrittenThrough) {
    const std::string outside = tmp.file("precious.txt");
    write_file(outside, "the DJ's notes");
    const std::string planted = gig + "/01 - A - B.mp3";
    ASSERT_EQ(::symlink(outside.c_str(), planted.c_str()), 0);
    write_file(music + "/a.mp3", "audio");

    ASSERT_EQ(copy_audio_file(music + "/a.mp3", gig, "01 - A - B.mp3"), std::nullopt);
    EXPECT_EQ(read_file(outside), "the DJ's notes");
    // Needed beside the content check, since reading through a link that was still there could
    // show the same text.
    EXPECT_FALSE(fs::is_symlink(planted));
    EXPECT_EQ(read_file(planted), "audio");
}

TEST_F(AudioCopyFiles, AnEarlierCopyIsReplacedAndAFolderOfThatNameFails) {
    write_file(music + "/a.mp3", "new");
    // Longer than the new content, so writing over it without truncating would leave old bytes
    // after "new".
    write_file(gig + "/01 - A - B.mp3", "older and longer");
    write_file(gig + "/notes.txt", "kept");
    ASSERT_EQ(copy_audio_file(music + "/a.mp3", gig, "01 - A - B.mp3"), std::nullopt);
    EXPECT_EQ(read_file(gig + "/01 - A - B.mp3"), "new");
    EXPECT_EQ(read_file(gig + "/notes.txt"), "kept");

    // The folder is not empty, so the check further down also shows that its content survived the
    // failed copy.
    fs::create_directories(gig + "/02 - A - B.mp3/inside");
    const auto error = copy_audio_file(music + "/a.mp3", gig, "02 - A - B.mp3");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("02 - A - B.mp3"), std::string::npos) << *error;
    EXPECT_TRUE(fs::is_directory(gig + "/02 - A - B.mp3/inside"));
    // The first copy, the notes and the folder. A temporary left by the failed copy would make it
    // four.
    EXPECT_EQ(std::distance(fs::directory_iterator(gig), fs::directory_iterator()), 3);
}

// Five entries lead to three copies. The entry with a null path isn't counted at all, and the one
// whose file is gone is reported but uses up no number, so the fifth entry becomes 03.
TEST_F(AudioCopyFiles, PlanSkipsMissingFilesAndNumbersWithoutGaps) {
    write_file(music + "/a.mp3", "a");
    write_file(music + "/c.mp3", "c");
    std::vector<TracklistEntry> list;
    list.push_back(
        TracklistEntry(ordered_json{{"type", "track"}, {"path", music + "/a.mp3"}, {"artist", "A"}, {"title", "1"}}));
    list.push_back(TracklistEntry(ordered_json{{"type", "track"}, {"path", nullptr}, {"artist", ""}, {"title", ""}}));
    list.push_back(TracklistEntry(
        ordered_json{{"type", "track"}, {"path", music + "/gone.mp3"}, {"artist", "B"}, {"title", "2"}}));
    // An entry of type "dnp" with a file is copied like any other.
    list.push_back(TracklistEntry(
        ordered_json{{"type", "dnp"}, {"path", music + "/c.mp3"}, {"artist", "Manual"}, {"title", "c.mp3"}}));
    // The same file as the first entry. Duplicates are kept, each with a number of its own.
    list.push_back(
        TracklistEntry(ordered_json{{"type", "track"}, {"path", music + "/a.mp3"}, {"artist", "A"}, {"title", "1"}}));

    const AudioExportPlan plan = plan_audio_export(list);
    EXPECT_EQ(plan.with_path, 4u);
    EXPECT_EQ(plan.missing, std::vector<std::string>{music + "/gone.mp3"});
    ASSERT_EQ(plan.copies.size(), 3u);
    EXPECT_EQ(plan.copies[0].name, "01 - A - 1.mp3");
    EXPECT_EQ(plan.copies[1].name, "02 - Manual - c.mp3");
    // Holds the label for the user, at the same position as the path in the list of missing files.
    EXPECT_EQ(plan.missing_tracks, std::vector<std::string>{"B - 2"});
    EXPECT_EQ(plan.copies[2].name, "03 - A - 1.mp3");
    EXPECT_EQ(plan.copies[2].source, music + "/a.mp3");
}

// Files of other kinds exist on disk, so they go into a list of their own and not among the
// missing ones. They take no number either: "b.AIF" is fourth in the list but gets 02. The
// extension is matched without regard to case.
TEST_F(AudioCopyFiles, PlanSkipsAndNamesFilesThatAreNotAudio) {
    // A video in the list must not stop the copying of the songs after it.
    for (const char* name : {"a.mp3", "clip.mp4", "notes.txt", "b.AIF"}) write_file(music + "/" + name, "x");
    std::vector<TracklistEntry> list;
    for (const char* name : {"a.mp3", "clip.mp4", "notes.txt", "b.AIF"})
        list.push_back(TracklistEntry(
            ordered_json{{"type", "track"}, {"path", music + "/" + name}, {"artist", "A"}, {"title", name}}));
    const AudioExportPlan plan = plan_audio_export(list);
    EXPECT_EQ(plan.with_path, 4u);
    EXPECT_TRUE(plan.missing.empty());
    EXPECT_EQ(plan.not_audio, (std::vector<std::string>{music + "/clip.mp4", music + "/notes.txt"}));
    EXPECT_EQ(plan.not_audio_tracks, (std::vector<std::string>{"A - clip.mp4", "A - notes.txt"}));
    ASSERT_EQ(plan.copies.size(), 2u);
    EXPECT_EQ(plan.copies[1].name, "02 - A - b.AIF");
    EXPECT_EQ(copy_audio_files(plan.copies, gig).copied, 2u);
}

// The batch ends at the first error. Earlier copies stay, later ones are not begun, and the count
// covers completed copies only.
TEST_F(AudioCopyFiles, AVanishedSourceStopsTheCopyingAndKeepsWhatWasCopied) {
    std::vector<AudioCopy> copies;
    for (const char* name : {"a", "b", "c"}) {
        write_file(music + "/" + name + ".mp3", name);
        copies.push_back(AudioCopy{music + "/" + name + ".mp3", std::string("0") + name + ".mp3"});
    }
    // Removed after the list was built, as when a file disappears between planning and copying.
    fs::remove(music + "/b.mp3");
    std::vector<std::size_t> progress;
    const AudioCopyResult result =
        copy_audio_files(copies, gig, [&](std::size_t n, const AudioCopy&) { progress.push_back(n); });
    EXPECT_EQ(result.copied, 1u);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, "No such file or directory: '" + music + "/b.mp3'");
    // The callback runs after a finished copy with the running count, so the failed second file
    // produces no call.
    EXPECT_EQ(progress, std::vector<std::size_t>{1});
    EXPECT_TRUE(fs::exists(gig + "/0a.mp3"));
    EXPECT_FALSE(fs::exists(gig + "/0c.mp3"));
}

// Opening a pipe for reading normally waits until someone writes to it, and /dev/zero never ends,
// so either could hang the copy. The message for /dev/zero also fixes the order of the checks: the
// kind of file is reported before the missing audio extension.
TEST_F(AudioCopyFiles, APipeOrADeviceIsRefusedAtOnce) {
    const std::string pipe = music + "/song.mp3";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_EQ(copy_audio_file(pipe, gig, "01 - A - B.mp3"), "Not a regular file: '" + pipe + "'");
    EXPECT_EQ(copy_audio_file("/dev/zero", gig, "02 - A - B.mp3"), "Not a regular file: '/dev/zero'");
    EXPECT_EQ(std::distance(fs::directory_iterator(gig), fs::directory_iterator()), 0);
}

TEST_F(AudioCopyFiles, OnlyAudioFilesOfTheirOpeningSizeAreCopied) {
    // What a hostile archive names: system files, and files that read on
    // past the size they show.
    fs::create_symlink("/proc/self/environ", music + "/environ.mp3");
    fs::create_symlink("/proc/self/pagemap", music + "/pagemap.flac");
    write_file(music + "/notes.txt", "private");
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"/etc/passwd", "Not an audio file: '/etc/passwd'"},
        {"/proc/self/environ", "Not an audio file: '/proc/self/environ'"},
        {music + "/notes.txt", "Not an audio file: '" + music + "/notes.txt'"},
        {music + "/environ.mp3", "The file changed while it was copied: '" + music + "/environ.mp3'"},
    };
    for (const auto& [source, why] : refused) EXPECT_EQ(copy_audio_file(source, gig, "01 - A - B.mp3"), why);
    // pagemap reads as zeros far past its shown size, or not at all: either
    // way it is never copied.
    EXPECT_TRUE(copy_audio_file(music + "/pagemap.flac", gig, "02 - A - B.flac").has_value());
    EXPECT_EQ(std::distance(fs::directory_iterator(gig), fs::directory_iterator()), 0);

    // Every audio extension a DJ program plays, in any case.
    int n = 0;
    for (const char* name :
         {"a.mp3", "b.M4A", "c.wav", "d.aiff", "e.AIF", "f.flac", "g.ogg", "h.opus", "i.wma", "j.aac"}) {
        write_file(music + "/" + name, "audio");
        // The target's ".x" shows that the extension check looks at the source and not at the name
        // of the copy.
        EXPECT_EQ(copy_audio_file(music + "/" + name, gig, std::to_string(++n) + ".x"), std::nullopt) << name;
    }
    // A leading dot starts a hidden name and not an extension, and in the next case only the last
    // extension counts.
    EXPECT_FALSE(is_copyable_audio_name(".mp3"));
    EXPECT_FALSE(is_copyable_audio_name("song.mp3.txt"));
}

// Two temporaries with the same prefix differ in age. The one written 30 hours ago is removed by
// the batch copy, while the fresh one may belong to a copy still running and has to stay.
TEST_F(AudioCopyFiles, StaleTemporariesInTheGigFolderAreRemoved) {
    write_file(gig + "/.djvantorel-copy-Ab12Cd", std::string(1000, 'x'));
    fs::last_write_time(gig + "/.djvantorel-copy-Ab12Cd", fs::file_time_type::clock::now() - std::chrono::hours(30));
    write_file(gig + "/.djvantorel-copy-Ef34Gh", "a copy running now");
    write_file(music + "/a.mp3", "a");
    const AudioCopyResult result = copy_audio_files({AudioCopy{music + "/a.mp3", "01 - A - B.mp3"}}, gig);
    // Removing old temporaries doesn't add to the count.
    EXPECT_EQ(result.copied, 1u);
    EXPECT_FALSE(fs::exists(gig + "/.djvantorel-copy-Ab12Cd"));
    EXPECT_TRUE(fs::exists(gig + "/.djvantorel-copy-Ef34Gh"));
}

// Given directly to the copy of a single file, the flag ends that copy with an error. The message
// names the target, not the source as in the case of a vanished file.
TEST_F(AudioCopyFiles, AStopRequestEndsTheCopyingLeavingNoHalfFile) {
    write_file(music + "/a.mp3", std::string(3 << 20, 'a'));
    std::atomic<bool> stop{true};
    EXPECT_EQ(copy_audio_file(music + "/a.mp3", gig, "01.mp3", &stop),
              std::string(std::strerror(ECANCELED)) + ": '" + gig + "/01.mp3'");
    EXPECT_EQ(std::distance(fs::directory_iterator(gig), fs::directory_iterator()), 0);
}

// In a batch the flag is looked at between files, and stopping is a result of its own and not an
// error. The callback sets it right after a chosen copy is complete, which makes the outcome the
// same on every run.
TEST_F(AudioCopyFiles, AStopLetsTheFileInHandFinishAndBeginsNoOther) {
    write_file(music + "/a.mp3", std::string(3 << 20, 'a'));
    const std::vector<AudioCopy> copies{
        {music + "/a.mp3", "01.mp3"}, {music + "/a.mp3", "02.mp3"}, {music + "/a.mp3", "03.mp3"}};
    struct Case {
        std::size_t stop_after;  // set once this many are copied; 0: before any
        std::size_t copied;
        bool stopped;
    };
    // In the last case the flag is set after the third and final copy. Nothing was left to skip,
    // so the result doesn't count as stopped.
    for (const Case c : {Case{0, 0, true}, Case{1, 1, true}, Case{2, 2, true}, Case{3, 3, false}}) {
        // Emptied for every case, since copies from the case before would spoil the count of
        // files.
        fs::remove_all(gig);
        fs::create_directories(gig);
        // The callback's count starts at 1 and can't match 0, so that case has to begin with the
        // flag already set.
        std::atomic<bool> stop{c.stop_after == 0};
        const AudioCopyResult result = copy_audio_files(
            copies, gig,
            [&](std::size_t n, const AudioCopy&) {
                if (n == c.stop_after) stop = true;
            },
            &stop);
        EXPECT_EQ(result.copied, c.copied) << c.stop_after;
        EXPECT_EQ(result.stopped, c.stopped) << c.stop_after;
        EXPECT_FALSE(result.error) << c.stop_after;
        // Whole copies only, and nothing half-written beside them.
        std::vector<std::string> names;
        for (const auto& f : fs::directory_iterator(gig)) {
            names.push_back(f.path().filename().string());
            EXPECT_EQ(fs::file_size(f.path()), 3u << 20) << names.back();
        }
        EXPECT_EQ(names.size(), c.copied) << c.stop_after;
    }
}

// Artist and title are joined when both have text; if one is empty or null, the other stands
// alone. Without either, the original request is used, and after that the file name with its
// extension.
TEST(AudioCopyMissing, ASkippedEntryIsNamedByWhatItHas) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"original": "the one", "artist": "Daft Punk", "title": "Da Funk", "path": "/m/x.mp3"})",
         "Daft Punk - Da Funk"},
        {R"({"original": "the one", "artist": "Daft Punk", "title": "", "path": "/m/x.mp3"})", "Daft Punk"},
        {R"({"original": "the one", "artist": null, "title": "Da Funk", "path": "/m/x.mp3"})", "Da Funk"},
        {R"({"original": "daft punk da funk", "artist": "", "title": "", "path": "/m/x.mp3"})", "daft punk da funk"},
        {R"({"path": "/m/Intro.mp3"})", "Intro.mp3"},
    };
    for (const auto& [json, label] : cases) EXPECT_EQ(missing_track_label(entry_from(json)), label) << json;
}

// Lines are joined by newlines with none at the end. Beyond the limit, ten by default, a last line
// gives the number left out: 13 labels show ten and "and 3 more".
TEST(AudioCopyMissing, TheFirstTenAreListedAndTheRestCounted) {
    std::vector<std::string> labels;
    for (int i = 1; i <= 13; ++i) labels.push_back("A - " + std::to_string(i));
    // Copies the first n labels; n must not exceed the 13 that exist.
    const auto first = [&](std::size_t n) { return std::vector<std::string>(labels.begin(), labels.begin() + n); };
    EXPECT_EQ(missing_tracks_text({}), "");
    EXPECT_EQ(missing_tracks_text(first(1)), "A - 1");
    EXPECT_EQ(missing_tracks_text(first(3)), "A - 1\nA - 2\nA - 3");
    std::string ten;
    for (int i = 1; i <= 10; ++i) ten += (i > 1 ? "\nA - " : "A - ") + std::to_string(i);
    EXPECT_EQ(missing_tracks_text(first(10)), ten);
    EXPECT_EQ(missing_tracks_text(first(11)), ten + "\nand 1 more");
    EXPECT_EQ(missing_tracks_text(labels), ten + "\nand 3 more");
    // With a limit of zero the counting line stands alone, without a newline before it.
    EXPECT_EQ(missing_tracks_text(labels, 0), "and 13 more");
}

// Missing parents are created, and a folder that already exists counts as success, so repeating an
// export to the same place works.
TEST_F(AudioCopyFiles, MakeFolderCreatesParentsAndExplainsAFailure) {
    EXPECT_EQ(make_folder(tmp.file("Desktop/Gig/Sub")), std::nullopt);
    EXPECT_TRUE(fs::is_directory(tmp.file("Desktop/Gig/Sub")));
    EXPECT_EQ(make_folder(tmp.file("Desktop/Gig")), std::nullopt);
    write_file(tmp.file("plain"), "x");
    // A plain file stands where a parent folder is needed, so the folder can't be created.
    const auto error = make_folder(tmp.file("plain/Gig"));
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
}

}  // namespace
}  // namespace djv
