/*
 * Tests reading artist, title and length from audio files, the on-disk cache of those results, and
 * the batch read that joins the two. Small real files are written to temporary folders and read
 * back, then cut short or altered to see that the reader and the cache still give a defined
 * answer. The cache tests rely on an order of calls: load names the folder, store or find marks
 * entries, and save or drop_unused acts on them. The batch tests compare results by their index in
 * the list of paths, with and without a cache and on one or two threads.
 */
#include "library/tags.h"
#include "support/tagged_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace djv {
namespace {

using test::WavTags;

// Qt builds the path and the code under test takes std::string; toStdString gives UTF-8, so
// Cyrillic names survive the change.
std::string path_in(const QTemporaryDir& dir, const QString& name) { return dir.filePath(name).toStdString(); }

// A file that cannot be opened gives an empty array, the same as an empty file, so callers that
// need content check the size themselves.
QByteArray bytes_of(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure too: write returns the number of bytes taken, or -1 on error,
// and either differs from the full size.
bool write_raw(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

struct FileStat {
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
};

// Gives size and time in the units the cache is keyed by. Seconds are widened to 64 bits before
// the multiplication: 1,600,000,000 s becomes 1.6e18 ns, which fits a signed 64-bit value but not
// a 32-bit one. A failed stat is reported and leaves zeros from the braces above.
FileStat stat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Sets the modification time to a whole second `seconds` after the epoch.
void set_mtime(const std::string& path, long seconds) {
    // utimensat takes the access time first and the modification time second; both get the same
    // value with zero nanoseconds.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// --- Reading ---------------------------------------------------------------

enum class Format { mp3, wav_both, wav_id3v2, wav_info, flac, aiff };

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a format is added. The return after it serves a value outside the enum, and the caller's
// assertion then fails.
bool write_tagged(Format format, const QString& path, const std::string& artist, const std::string& title) {
    switch (format) {
    case Format::mp3: return test::write_tagged_mp3(path, artist, title);
    case Format::wav_both: return test::write_tagged_wav(path, artist, title, WavTags::both);
    case Format::wav_id3v2: return test::write_tagged_wav(path, artist, title, WavTags::id3v2);
    case Format::wav_info: return test::write_tagged_wav(path, artist, title, WavTags::info);
    case Format::flac: return test::write_tagged_flac(path, artist, title);
    case Format::aiff: return test::write_tagged_aiff(path, artist, title);
    }
    return false;
}

// Written and expected texts are kept apart because the reader trims: what goes in as "Honey" with
// a trailing space and no-break space must come out as "Honey".
struct ReadCase {
    Format format;
    const char* name;
    std::string artist, title;  // as written
    std::string want_artist, want_title;
    int duration_ms;
};

// GoogleTest finds this by argument-dependent lookup and prints the file name for a failing case
// instead of a dump of the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// The fixture holds no state; each case makes its own temporary folder in the test body, so cases
// cannot see each other's files.
class ReadFileTags : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFileTags, GivesArtistTitleAndLength) {
    const ReadCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = path_in(dir, QString::fromUtf8(c.name));
    ASSERT_TRUE(write_tagged(c.format, QString::fromStdString(path), c.artist, c.title)) << c.name;

    const auto tags = read_file_tags(path);
    // An untagged but readable file must pass here: "no tags.mp3" expects a value with two empty
    // strings, which is a different answer from no value at all. The assertion also has to come
    // before the dereferences below.
    ASSERT_TRUE(tags.has_value()) << c.name;
    EXPECT_EQ(tags->artist, c.want_artist);
    EXPECT_EQ(tags->title, c.want_title);
    // The length may differ by up to 60 ms either way, since a length worked out from compressed
    // frames need not match the nominal one exactly.
    EXPECT_NEAR(tags->duration_ms, c.duration_ms, 60) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ReadFileTags,
    ::testing::Values(
        ReadCase{Format::mp3, "Daft Punk - Da Funk.mp3", "Daft Punk", "Da Funk", "Daft Punk", "Da Funk",
                 test::kTaggedMp3Ms},
        ReadCase{Format::mp3, "bjork.MP3", "Bj\u00f6rk", "J\u00f3ga", "Bj\u00f6rk", "J\u00f3ga", test::kTaggedMp3Ms},
        ReadCase{Format::mp3, "\u041a\u0438\u043d\u043e.mp3", "\u041a\u0438\u043d\u043e",
                 "\u0413\u0440\u0443\u043f\u043f\u0430 \u043a\u0440\u043e\u0432\u0438", "\u041a\u0438\u043d\u043e",
                 "\u0413\u0440\u0443\u043f\u043f\u0430 \u043a\u0440\u043e\u0432\u0438", test::kTaggedMp3Ms},
        ReadCase{Format::mp3, "spaces.mp3", " \u3000Robyn\t", "Honey \u00a0", "Robyn", "Honey", test::kTaggedMp3Ms},
        ReadCase{Format::mp3, "title only.mp3", "", "Intro", "", "Intro", test::kTaggedMp3Ms},
        ReadCase{Format::mp3, "no tags.mp3", "", "", "", "", test::kTaggedMp3Ms},
        ReadCase{Format::wav_both, "both.wav", "Bj\u00f6rk", "Army of Me", "Bj\u00f6rk", "Army of Me",
                 test::kTaggedPcmMs},
        ReadCase{Format::wav_id3v2, "id3.wav", "\u041a\u0438\u043d\u043e", "Kukushka", "\u041a\u0438\u043d\u043e",
                 "Kukushka", test::kTaggedPcmMs},
        ReadCase{Format::wav_info, "info.wav", "Moby", "Porcelain", "Moby", "Porcelain", test::kTaggedPcmMs},
        ReadCase{Format::flac, "a.flac", "Bj\u00f6rk", "Hyperballad", "Bj\u00f6rk", "Hyperballad", test::kTaggedPcmMs},
        ReadCase{Format::aiff, "mac.aif", "\u041a\u0438\u043d\u043e", "Pachka", "\u041a\u0438\u043d\u043e", "Pachka",
                 test::kTaggedPcmMs},
        ReadCase{Format::aiff, "b.aiff", "Air", "La femme d'argent", "Air", "La femme d'argent", test::kTaggedPcmMs}));

// What no audio file is: nothing to read.
struct BadCase {
    const char* name;
    QByteArray bytes;
};

// Each bad case is named by its file name, because the raw bytes would say little in a failure
// message.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class ReadFileTagsRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(ReadFileTagsRefuses, GivesNothing) {
    QTemporaryDir dir;
    const std::string path = path_in(dir, GetParam().name);
    ASSERT_TRUE(write_raw(path, GetParam().bytes));
    EXPECT_FALSE(read_file_tags(path).has_value()) << GetParam().name;
}

// The extensions claim audio while the content does not deliver it. The "fake.wav" header
// announces 0x7fffffff bytes, about 2 GB, in a file of 16 bytes, so a reader that believed it
// would run far past the end. Arrays with NUL bytes pass their length explicitly; without it they
// would stop at the first NUL, leaving "OggS" with 4 bytes instead of 8.
INSTANTIATE_TEST_SUITE_P(NotAudio, ReadFileTagsRefuses,
                         ::testing::Values(BadCase{"empty.mp3", QByteArray()},
                                           BadCase{"notes.mp3", QByteArray("Daft Punk - Da Funk\n")},
                                           BadCase{"notes.txt", QByteArray("Daft Punk - Da Funk\n")},
                                           BadCase{"zeros.flac", QByteArray(4096, '\0')},
                                           BadCase{"text.m4a", QByteArray(300, 'x')},
                                           BadCase{"fake.wav", QByteArray("RIFF\xff\xff\xff\x7fWAVEfmt ")},
                                           BadCase{"fake.ogg", QByteArray("OggS\0\0\0\0", 8)},
                                           BadCase{"fake.opus", QByteArray("OggS") + QByteArray(60, '\xff')},
                                           BadCase{"fake.aif", QByteArray("FORM\0\0\0\4AIFF", 12)}));

// The parameterized cases are registered as "NotAudio/ReadFileTagsRefuses", so this plain test can
// use the bare suite name beside them.
TEST(ReadFileTagsRefuses, MissingFileFolderAndNamedPipe) {
    QTemporaryDir dir;
    EXPECT_FALSE(read_file_tags(path_in(dir, "missing.mp3")).has_value());
    // A folder with an audio extension shows that the name alone does not make something a file to
    // read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
    EXPECT_FALSE(read_file_tags(path_in(dir, "folder.mp3")).has_value());
    // A pipe with no writer: opening it for reading would wait for ever.
    const std::string pipe = path_in(dir, "pipe.mp3");
    // Mode 0600 gives the test's own user read permission, so the refusal below cannot come from a
    // denied open.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(read_file_tags(pipe).has_value());
}

// Every cut of a real file, and every file with changed bytes in its tag
// or headers, reads as some answer: no crash, no hang; and a file cut
// before its first header is no audio.
TEST(ReadFileTags, DamagedFilesNeverCrash) {
    QTemporaryDir dir;
    // wav_both stands for the WAV variants here, since such a file carries both tag blocks and
    // damage can reach either.
    for (const Format format : {Format::mp3, Format::wav_both, Format::flac, Format::aiff}) {
        // The intact file is overwritten for each format; its bytes are held in memory, and the
        // variants get names with an extension.
        const QString whole = dir.filePath("whole");
        ASSERT_TRUE(write_tagged(format, whole, "Bj\u00f6rk", "J\u00f3ga"));
        const QByteArray bytes = bytes_of(whole.toStdString());
        const QString name = format == Format::mp3    ? "damaged.mp3"
                             : format == Format::flac ? "damaged.flac"
                             : format == Format::aiff ? "damaged.aif"
                                                      : "damaged.wav";
        // Each variant is a new file: rewriting one file over and over makes
        // the file system flush it to the disk every time.
        int variant = 0;
        // Writes one damaged copy, reads it, deletes it and tells whether it counted as audio. The
        // counter gives names such as "1damaged.mp3" and "2damaged.mp3". Deleting at once keeps
        // thousands of copies from piling up. The write check is an EXPECT because ASSERT returns
        // without a value, which a lambda returning bool cannot do.
        const auto read_variant = [&](const QByteArray& content) {
            const std::string path = path_in(dir, QString::number(++variant) + name);
            EXPECT_TRUE(write_raw(path, content));
            const auto tags = read_file_tags(path);
            ::unlink(path.c_str());
            return tags.has_value();
        };
        // Cuts go byte by byte through the first 256 sizes, where the headers begin, and then in
        // steps of 97: 255, 256, 353, 450. A cut of 8 bytes or more may read either way; a shorter
        // one must not pass as audio.
        for (qsizetype size = 0; size < bytes.size(); size += size < 256 ? 1 : 97)
            if (read_variant(bytes.left(size)) && size < 8)
                ADD_FAILURE() << name.toStdString() << " cut to " << size << " bytes read as audio";
        // Up to 600 positions with three values each make at most 1800 variants per format. Zero,
        // 0x7f and 0xff push length and size fields to their extremes.
        for (qsizetype at = 0; at < std::min<qsizetype>(bytes.size(), 600); ++at) {
            for (const char value : {'\0', '\x7f', '\xff'}) {
                QByteArray changed = bytes;
                changed[at] = value;
                // The answer is dropped on purpose of the check: a changed byte may or may not
                // spoil the file, and returning at all is what counts.
                read_variant(changed);
            }
        }
    }
}

// --- The cache -------------------------------------------------------------

FileTags tags_of(const std::string& artist, const std::string& title, int ms) { return FileTags{artist, title, ms}; }

// The optional is tested first, so a cache miss compares as different and is not dereferenced.
bool same(const std::optional<FileTags>& a, const FileTags& b) {
    return a && a->artist == b.artist && a->title == b.title && a->duration_ms == b.duration_ms;
}

TEST(TagCache, HitOnlyForTheSameSizeAndTime) {
    TagCache cache;
    // The apostrophes only separate digits: the time is 5,000,000,123 ns, and the lookup below
    // with 124 at the end misses by a single nanosecond.
    cache.store("/m/a.mp3", 1000, 5'000'000'123, tags_of("Bj\u00f6rk", "J\u00f3ga", 305000));
    EXPECT_TRUE(same(cache.find("/m/a.mp3", 1000, 5'000'000'123), tags_of("Bj\u00f6rk", "J\u00f3ga", 305000)));
    EXPECT_FALSE(cache.find("/m/a.mp3", 1001, 5'000'000'123));
    EXPECT_FALSE(cache.find("/m/a.mp3", 1000, 5'000'000'124));
    EXPECT_FALSE(cache.find("/m/b.mp3", 1000, 5'000'000'123));
    // Stored again after a change: the new values count, the old no more.
    cache.store("/m/a.mp3", 2000, 6'000'000'000, std::nullopt);
    EXPECT_FALSE(cache.find("/m/a.mp3", 1000, 5'000'000'123));
    // Storing nullopt still makes a hit, with empty tags. That lets a caller tell "read before,
    // nothing in it" from "not known", which find reports as no value.
    EXPECT_TRUE(same(cache.find("/m/a.mp3", 2000, 6'000'000'000), FileTags{}));
    // The second store replaced the entry for that path; size and time are part of the match, not
    // of the key.
    EXPECT_EQ(cache.size(), 1u);
}

TEST(TagCache, SavesAndLoadsEveryEntry) {
    QTemporaryDir dir;
    const std::string folder = path_in(dir, "cache/djvantorel");  // not there yet
    TagCache cache;
    // There is no file to read, so load returns false, yet it must still remember the folder: save
    // takes no argument and has to succeed below.
    EXPECT_FALSE(cache.load(folder));
    // A modification time of -2 lies before the epoch, so the saved form must keep the sign.
    cache.store("/m/\u041a\u0438\u043d\u043e - \u041a\u0443\u043a\u0443\u0448\u043a\u0430.flac", 1, -2,
                tags_of("\u041a\u0438\u043d\u043e", "\u041a\u0443\u043a\u0443\u0448\u043a\u0430", 400123));
    cache.store("/m/broken.mp3", 77, 1'700'000'000'000'000'000, std::nullopt);
    cache.store("/m/title only.wav", 0, 0, tags_of("", "Intro", 0));
    // save returns an error when something went wrong and nullopt on success, so the empty
    // optional is the good result.
    ASSERT_EQ(cache.save(), std::nullopt);

    // A second cache starts with nothing in memory, so whatever it finds must have come from the
    // disk.
    TagCache again;
    ASSERT_TRUE(again.load(folder));
    EXPECT_EQ(again.size(), 3u);
    EXPECT_TRUE(same(again.find("/m/\u041a\u0438\u043d\u043e - \u041a\u0443\u043a\u0443\u0448\u043a\u0430.flac", 1, -2),
                     tags_of("\u041a\u0438\u043d\u043e", "\u041a\u0443\u043a\u0443\u0448\u043a\u0430", 400123)));
    EXPECT_TRUE(same(again.find("/m/broken.mp3", 77, 1'700'000'000'000'000'000), FileTags{}));
    EXPECT_TRUE(same(again.find("/m/title only.wav", 0, 0), tags_of("", "Intro", 0)));
    EXPECT_EQ(again.to_bytes().size(), cache.to_bytes().size());
}

// No load means no folder is known, so save has nowhere to write and must say so by returning a
// value.
TEST(TagCache, SaveWithoutLoadFolderIsAnError) {
    TagCache cache;
    cache.store("/m/a.mp3", 1, 1, std::nullopt);
    EXPECT_TRUE(cache.save().has_value());
}

// Any damage to the file (a cut, a changed byte, another program's file)
// leaves the cache empty: nothing in it is trusted.
TEST(TagCache, DamagedFileIsIgnored) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string file = folder + "/" + TagCache::kFileName;
    TagCache cache;
    // The result is ignored because the folder is still empty; the call is needed to tell save
    // where to write.
    cache.load(folder);
    cache.store("/m/a.mp3", 10, 20, tags_of("Bj\u00f6rk", "J\u00f3ga", 3));
    cache.store("/m/b.mp3", 11, 21, std::nullopt);
    ASSERT_EQ(cache.save(), std::nullopt);
    const QByteArray good = bytes_of(file);
    // The variants are built from this content, so an empty or tiny array would leave the loops
    // below with almost nothing to try.
    ASSERT_GT(good.size(), 40);

    std::vector<std::pair<std::string, QByteArray>> damaged = {
        {"empty", QByteArray()},
        {"foreign", QByteArray("[General]\nlibrary=/home/dj/Music\n")},
        {"doubled", good + good},
        {"trailing byte", good + 'x'},
    };
    // Cuts run from 0 to one byte short of the whole; the full length is left out because it would
    // load.
    for (qsizetype n = 0; n < good.size(); ++n) damaged.emplace_back("cut to " + std::to_string(n), good.left(n));
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray flipped = good;
        // XOR with a non-zero value changes the byte whatever it was: 0x00 becomes 0x41 and 0x41
        // becomes 0x00. A fixed replacement could leave some bytes as they were.
        flipped[i] = char(flipped[i] ^ 0x41);
        damaged.emplace_back("byte " + std::to_string(i) + " changed", flipped);
    }
    int variant = 0;
    for (const auto& [what, bytes] : damaged) {
        // A folder of its own for each (rewriting one file over and over
        // makes the file system flush it every time).
        const std::string damaged_folder = folder + "/" + std::to_string(++variant);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(damaged_folder)));
        ASSERT_TRUE(write_raw(damaged_folder + "/" + TagCache::kFileName, bytes));
        TagCache loaded;
        // Three checks per variant: load reports failure, no entry is left behind, and a lookup
        // that would hit in the good file misses.
        EXPECT_FALSE(loaded.load(damaged_folder)) << what;
        EXPECT_EQ(loaded.size(), 0u) << what;
        EXPECT_FALSE(loaded.find("/m/a.mp3", 10, 20)) << what;
    }
    // The same bytes must still load after the loop, which shows that the refusals came from the
    // damage and not from the setup.
    ASSERT_TRUE(write_raw(file, good));
    TagCache loaded;
    EXPECT_TRUE(loaded.load(folder));
    EXPECT_EQ(loaded.size(), 2u);
}

TEST(TagCache, DropUnusedKeepsOnlyWhatWasLookedUpOrStored) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    TagCache cache;
    cache.load(folder);
    cache.store("/m/gone.mp3", 1, 1, tags_of("A", "B", 0));
    cache.store("/m/kept.mp3", 2, 2, tags_of("C", "D", 0));
    ASSERT_EQ(cache.save(), std::nullopt);

    TagCache next;
    // Loaded entries start out unused. Both saved ones are present here, and what happens next
    // decides which of them stays.
    ASSERT_TRUE(next.load(folder));
    // This lookup also marks the entry as used; without it drop_unused would remove kept.mp3 as
    // well.
    EXPECT_TRUE(next.find("/m/kept.mp3", 2, 2));
    next.store("/m/new.mp3", 3, 3, std::nullopt);
    next.drop_unused();
    // The looked-up entry and the new one remain. Asking for gone.mp3 has to wait until after the
    // drop, or that lookup could itself count as use.
    EXPECT_EQ(next.size(), 2u);
    EXPECT_FALSE(next.find("/m/gone.mp3", 1, 1));
}

// --- Many files ------------------------------------------------------------

struct Folder {
    QTemporaryDir dir;
    std::vector<std::string> paths;

    void mp3(const char* name, const std::string& artist, const std::string& title) {
        paths.push_back(path_in(dir, name));
        ASSERT_TRUE(test::write_tagged_mp3(QString::fromStdString(paths.back()), artist, title));
    }
    void raw(const char* name, const QByteArray& bytes) {
        paths.push_back(path_in(dir, name));
        ASSERT_TRUE(write_raw(paths.back(), bytes));
    }
};

// Flattens each result to its index and "artist|title", which leaves the length out and gives
// short failure messages.
std::vector<std::pair<std::size_t, std::string>> found_artists(
    const std::vector<std::pair<std::size_t, FileTags>>& found) {
    std::vector<std::pair<std::size_t, std::string>> out;
    for (const auto& [i, tags] : found) out.emplace_back(i, tags.artist + "|" + tags.title);
    return out;
}

using Found = std::vector<std::pair<std::size_t, std::string>>;

// Indexes follow the order of addition: 0 a, 1 notes, 2 untagged, 3 missing, 4 b, 5 folder, 6
// link. Files with neither artist nor title are left out, but the others keep their original
// index, so the expected ones are 0, 4 and 6.
TEST(ReadTagsForPaths, GivesTaggedFilesByIndex) {
    Folder f;
    f.mp3("a.mp3", "Bj\u00f6rk", "J\u00f3ga");
    f.raw("notes.mp3", "Daft Punk - Da Funk");
    f.mp3("untagged.mp3", "", "");
    f.paths.push_back(path_in(f.dir, "missing.mp3"));
    f.mp3("b.mp3", "", "Intro");
    ASSERT_TRUE(QDir(f.dir.path()).mkdir("folder.mp3"));
    f.paths.push_back(path_in(f.dir, "folder.mp3"));
    // A link is read as the file it points to, under its own path.
    f.paths.push_back(path_in(f.dir, "link.mp3"));
    // The first argument is the target and the second the new link, whose path was added to the
    // list just before.
    ASSERT_EQ(::symlink(f.paths[0].c_str(), f.paths.back().c_str()), 0);

    const Found want{{0, "Bj\u00f6rk|J\u00f3ga"}, {4, "|Intro"}, {6, "Bj\u00f6rk|J\u00f3ga"}};
    // A null cache is allowed and means that the files are read directly.
    EXPECT_EQ(found_artists(read_tags_for_paths(f.paths, nullptr, {})), want);
    TagCache cache;
    EXPECT_EQ(found_artists(read_tags_for_paths(f.paths, &cache, {})), want);
    // Every regular file was stored, with tags or without; the second time
    // the same comes from the cache.
    EXPECT_EQ(cache.size(), 5u);
    // The two sources must agree: the files with empty cached tags are again left out, not
    // returned as blank entries.
    EXPECT_EQ(found_artists(read_tags_for_paths(f.paths, &cache, {})), want);
}

TEST(ReadTagsForPaths, UsesTheCacheUntilTheFileChanges) {
    Folder f;
    f.mp3("a.mp3", "Bj\u00f6rk", "J\u00f3ga");
    f.mp3("b.mp3", "\u041a\u0438\u043d\u043e", "Kukushka");
    // Fixed times make the later changes certain; two real writes could fall within one clock step
    // of the file system.
    set_mtime(f.paths[0], 1'600'000'000);
    set_mtime(f.paths[1], 1'600'000'000);
    const FileStat a = stat_of(f.paths[0]), b = stat_of(f.paths[1]);

    TagCache cache;
    // What the cache holds for the files as they are is taken without
    // opening them: other tags for a, and "no tags" for b.
    cache.store(f.paths[0], a.size, a.mtime_ns, tags_of("Cached", "Tags", 1));
    cache.store(f.paths[1], b.size, b.mtime_ns, std::nullopt);
    // The invented "Cached|Tags" can only come from the cache, and b is missing because its stored
    // entry says it has no tags, although the file does.
    EXPECT_EQ(found_artists(read_tags_for_paths(f.paths, &cache, {})), (Found{{0, "Cached|Tags"}}));

    // A newer time, or another size, and the file is read again.
    set_mtime(f.paths[0], 1'600'000'001);
    // Setting b's time back afterwards leaves the size as its only difference, while a above
    // differs only in its time. Each half of the check is thus tried alone.
    ASSERT_TRUE(test::write_tagged_mp3(QString::fromStdString(f.paths[1]), "\u041a\u0438\u043d\u043e", "Pachka!"));
    set_mtime(f.paths[1], 1'600'000'000);
    ASSERT_NE(stat_of(f.paths[1]).size, b.size);
    EXPECT_EQ(found_artists(read_tags_for_paths(f.paths, &cache, {})),
              (Found{{0, "Bj\u00f6rk|J\u00f3ga"}, {1, "\u041a\u0438\u043d\u043e|Pachka!"}}));
    // ...and stored.
    EXPECT_TRUE(same(cache.find(f.paths[0], stat_of(f.paths[0]).size, stat_of(f.paths[0]).mtime_ns),
                     tags_of("Bj\u00f6rk", "J\u00f3ga", read_file_tags(f.paths[0])->duration_ms)));
}

// On one thread and on two: the same files, progress up to the total, and
// a cancel keeps what was read before it.
TEST(ReadTagsForPaths, ProgressCountsAndCancelStops) {
    Folder f;
    for (int i = 0; i < 130; ++i) {
        const std::string name = std::to_string(i) + ".mp3";
        f.mp3(name.c_str(), "Artist " + std::to_string(i), "Title");
    }
    for (const unsigned threads : {1u, 2u}) {
        std::vector<std::size_t> seen;
        // Each thread count starts with an empty cache; a shared one would answer the second round
        // without reading a file.
        TagCache cache;
        const auto all = detail::read_tags_for_paths_on(
            f.paths, &cache,
            [&](std::size_t done, std::size_t total) {
                EXPECT_EQ(total, 130u);
                // The vector has no lock, so this relies on the callback not being run by two
                // threads at once.
                seen.push_back(done);
                return true;
            },
            threads);
        // The loop below compares each index with its position, so results must come back in path
        // order even when two threads did the reading.
        ASSERT_EQ(all.size(), 130u) << threads;
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].first, i);
            EXPECT_EQ(all[i].second.artist, "Artist " + std::to_string(i));
        }
        ASSERT_FALSE(seen.empty());
        // The first report comes with nothing done and the last with the full total, so a progress
        // display starts at 0 and ends at 130.
        EXPECT_EQ(seen.front(), 0u);
        EXPECT_EQ(seen.back(), 130u);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(cache.size(), 130u);

        // Cancelled at the second call (after this thread's first files):
        // what was read stays, in order, and in the cache.
        int calls = 0;
        TagCache partial;
        // The first call gives 1 < 2 and goes on, the second 2 < 2 and cancels. The count is
        // checked below, so no further call may follow a refusal.
        const auto part = detail::read_tags_for_paths_on(
            f.paths, &partial, [&](std::size_t, std::size_t) { return ++calls < 2; }, threads);
        EXPECT_EQ(calls, 2);
        ASSERT_FALSE(part.empty());
        EXPECT_TRUE(
            std::is_sorted(part.begin(), part.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
        // Every file here has tags, so entries in the cache and in the result must be equal in
        // number after a cancel too.
        EXPECT_EQ(partial.size(), part.size());
        // One thread reports at 0 and again after 16 files, so it stops with indexes 0 to 15. With
        // two threads the number depends on timing, and just the order and the cache count are
        // checked.
        if (threads == 1) {
            EXPECT_EQ(part.size(), 16u);
            EXPECT_EQ(part.back().first, 15u);
        }
    }
}

}  // namespace
}  // namespace djv
