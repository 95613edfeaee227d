/*
 * Pins Traktor's NML export: the full document, the playlist's identifier, the way a path splits
 * into volume, folders and file, and the number for a musical key. A collection entry stores the
 * three path parts separately, while the playlist names the same track by joining them, so both
 * must come from the same split. The platform style is passed in, which lets every platform's form
 * be tested on any machine.
 */
#include "outputs/core/traktor_nml.h"

#include "support/playlist_samples.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

TEST(WriteTraktorNml, WritesTheCollectionAndOnePlaylistNamingIt) {
    // Each PRIMARYKEY must equal VOLUME, DIR and FILE of its LOCATION put together, or the
    // playlist entry would not lead to its track. Ebm becomes key 15 and 8A, which is Am, becomes
    // 21. The last track has neither tempo nor key, so those elements are missing altogether.
    EXPECT_EQ(write_traktor_nml("Smith & Jones \"Wedding\"", test::sample_playlist(), PathStyle::mac),
              R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<NML VERSION="19">
  <HEAD COMPANY="www.native-instruments.com" PROGRAM="Traktor"/>
  <COLLECTION ENTRIES="3">
    <ENTRY TITLE="Halo" ARTIST="Beyoncé">
      <LOCATION DIR="/:Música/:" FILE="Beyoncé - Halo.mp3" VOLUME="C:" VOLUMEID=""/>
      <INFO PLAYTIME="261"/>
      <TEMPO BPM="80.000000"/>
      <MUSICAL_KEY VALUE="15"/>
    </ENTRY>
    <ENTRY TITLE="T.N.T. &quot;Live&quot; &amp; &apos;Loud&apos; &lt;Edit&gt;" ARTIST="AC/DC">
      <LOCATION DIR="/:Users/:dj/:Music/:Rock &amp; Roll/:" FILE="AC_DC - T.N.T..mp3" VOLUME="Macintosh HD" VOLUMEID=""/>
      <TEMPO BPM="126.500000"/>
      <MUSICAL_KEY VALUE="21"/>
    </ENTRY>
    <ENTRY TITLE="Hoppípolla" ARTIST="Sigur Rós">
      <LOCATION DIR="/:Sigur Rós/:" FILE="Hoppípolla.flac" VOLUME="USB Stick" VOLUMEID=""/>
      <INFO PLAYTIME="270"/>
    </ENTRY>
  </COLLECTION>
  <SETS ENTRIES="0"/>
  <PLAYLISTS>
    <NODE TYPE="FOLDER" NAME="$ROOT">
      <SUBNODES COUNT="1">
        <NODE TYPE="PLAYLIST" NAME="Smith &amp; Jones &quot;Wedding&quot;">
          <PLAYLIST ENTRIES="3" TYPE="LIST" UUID="0f57895a6124394e99f6927e739b8ab7">
            <ENTRY><PRIMARYKEY TYPE="TRACK" KEY="C:/:Música/:Beyoncé - Halo.mp3"/></ENTRY>
            <ENTRY><PRIMARYKEY TYPE="TRACK" KEY="Macintosh HD/:Users/:dj/:Music/:Rock &amp; Roll/:AC_DC - T.N.T..mp3"/></ENTRY>
            <ENTRY><PRIMARYKEY TYPE="TRACK" KEY="USB Stick/:Sigur Rós/:Hoppípolla.flac"/></ENTRY>
          </PLAYLIST>
        </NODE>
      </SUBNODES>
    </NODE>
  </PLAYLISTS>
</NML>
)");
}

TEST(TraktorPlaylistUuid, ComesFromTheNameAndTheTracks) {
    // The tracks are given as primary keys in playlist order. The fixed result below guards
    // against any change in how name and keys are combined, which would give an unchanged playlist
    // a new identifier.
    const std::string uuid = traktor_playlist_uuid("Gig", {"C:/:a.mp3", "C:/:b.mp3"});
    EXPECT_EQ(uuid, "f062a1feeca73dfdb97e2101c7b90bb3");
    // Thirty-two hex digits, written without the usual dashes.
    EXPECT_EQ(uuid.size(), 32u);
    // The version digit opens the third group, after 8 + 4 digits, hence index 12.
    EXPECT_EQ(uuid[12], '3');  // a name-based UUID
    EXPECT_EQ(traktor_playlist_uuid("Gig", {"C:/:a.mp3", "C:/:b.mp3"}), uuid);
    EXPECT_NE(traktor_playlist_uuid("Gig 2", {"C:/:a.mp3", "C:/:b.mp3"}), uuid);
    // The same tracks in another order make a different playlist.
    EXPECT_NE(traktor_playlist_uuid("Gig", {"C:/:b.mp3", "C:/:a.mp3"}), uuid);
}

TEST(TraktorLocation, NamesTheVolumeAsTraktorOnEachPlatformDoes) {
    struct Case {
        const char* path;
        PathStyle style;
        const char* key;  // volume + dir + file
        const char* volume;
    };
    // A drive letter is the volume under any style and keeps its case. Only the mac style takes
    // the name after /Volumes/ as the volume, and only when something lies beneath it:
    // "/Volumes/GIG USB" alone is read as a file on Macintosh HD. The other styles leave the
    // volume empty for a path without a drive.
    const Case cases[] = {
        {"C:\\Users\\dj\\a.mp3", PathStyle::windows, "C:/:Users/:dj/:a.mp3", "C:"},
        {"d:\\a.mp3", PathStyle::mac, "d:/:a.mp3", "d:"},
        {"/Users/dj/a.mp3", PathStyle::mac, "Macintosh HD/:Users/:dj/:a.mp3", "Macintosh HD"},
        {"/Volumes/GIG USB/Sets/a.mp3", PathStyle::mac, "GIG USB/:Sets/:a.mp3", "GIG USB"},
        {"/Volumes/GIG USB", PathStyle::mac, "Macintosh HD/:Volumes/:GIG USB", "Macintosh HD"},
        // Mixxx on Linux joins volume, folders and file as they stand.
        {"/home/dj/Music/a.mp3", PathStyle::posix, "/:home/:dj/:Music/:a.mp3", ""},
        {"/Volumes/GIG USB/a.mp3", PathStyle::posix, "/:Volumes/:GIG USB/:a.mp3", ""},
        {"/Users/dj/a.mp3", PathStyle::windows, "/:Users/:dj/:a.mp3", ""},
        {"a.mp3", PathStyle::posix, "/:a.mp3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TraktorLocation where = traktor_location(c.path, c.style);
        // The key alone could hide a wrong split, since it only shows the joined text; the volume
        // is therefore checked too.
        EXPECT_EQ(traktor_primary_key(where), c.key);
        EXPECT_EQ(where.volume, c.volume);
    }
    const TraktorLocation where = traktor_location("/Users/dj/Music/a.mp3", PathStyle::mac);
    // The folder part both starts and ends with "/:", so volume, folders and file can be joined
    // with nothing added between them.
    EXPECT_EQ(where.dir, "/:Users/:dj/:Music/:");
    EXPECT_EQ(where.file, "a.mp3");
}

TEST(TraktorKeyValue, MapsEveryNotationToTraktorsNumbers) {
    struct Case {
        const char* key;
        // nullopt stands for text that is not a key; 0 is a real value, C major, and must not be
        // taken for "none".
        std::optional<int> value;
    };
    // A step on either wheel is a fifth, 7 semitones modulo 12. From 8B = 0, 1B is five steps on:
    // 35 mod 12 = 11. For minors 12 is added: 12A is four steps from A, (9 + 28) mod 12 = 1, so
    // 13. Case matters only for a lone M after the note: "AM" is major, "am" minor. Spellings wrap
    // around the octave, so Cb is 11 and B#m is 12.
    const Case cases[] = {
        // Majors 0..11 from C, minors 12..23 from Cm.
        {"C", 0},
        {"C#", 1},
        {"Db", 1},
        {"D", 2},
        {"Eb", 3},
        {"E", 4},
        {"F", 5},
        {"F#", 6},
        {"Gb", 6},
        {"G", 7},
        {"Ab", 8},
        {"A", 9},
        {"Bb", 10},
        {"B", 11},
        {"Cm", 12},
        {"C#m", 13},
        {"Ebm", 15},
        {"F#m", 18},
        {"Am", 21},
        {"Bbm", 22},
        {"Bm", 23},
        {"Cb", 11},
        {"B#m", 12},
        {"A minor", 21},
        {"a min", 21},
        {"Eb major", 3},
        {"F#maj", 6},
        {"AM", 9},
        {"am", 21},
        {"F\u266F", 6},
        {"E\u266Dm", 15},
        // Camelot: 8B is C, 8A is Am, each number a fifth up.
        {"8B", 0},
        {"8A", 21},
        {"9B", 7},
        {"1B", 11},
        {"1A", 20},
        {"12A", 13},
        {"5a", 12},
        {"08a", 21},
        // Open Key: 1d is C, 1m is Am.
        {"1d", 0},
        {"1m", 21},
        {"2d", 7},
        {"5m", 13},
        {"6m", 20},
        {"12d", 5},
        {" 8A ", 21},
        {"", std::nullopt},
        {"13A", std::nullopt},
        {"0B", std::nullopt},
        {"8C", std::nullopt},
        {"H", std::nullopt},
        {"Amix", std::nullopt},
        {"128", std::nullopt},
        {"?", std::nullopt},
    };
    // Numbers outside 1 to 12, unknown letters and trailing text such as "Amix" must give no
    // value, not the nearest key.
    for (const Case& c : cases) EXPECT_EQ(traktor_key_value(c.key), c.value) << c.key;
}

}  // namespace
}  // namespace djv
