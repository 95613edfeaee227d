/*
 * Pins the VirtualDJ list export to exact text, including the empty list, and checks where such
 * lists are kept. Songs are written in playlist order with a running idx, and a value that is
 * unknown or unusable leaves its attribute out.
 */
#include "outputs/core/vdjfolder.h"

#include "support/playlist_samples.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

TEST(WriteVdjfolder, WritesOneSongPerTrackInOrder) {
    // The idx counts from 0, unlike rekordbox's TrackID. Tempo is written in its shortest form, 80
    // and 126.5.
    EXPECT_EQ(write_vdjfolder(test::sample_playlist()),
              R"(<?xml version="1.0" encoding="UTF-8"?>
<VirtualFolder noDuplicates="no" ordered="yes">
 <song path="C:\Música\Beyoncé - Halo.mp3" size="5120000" artist="Beyoncé" title="Halo" bpm="80" key="Ebm" idx="0" />
 <song path="/Users/dj/Music/Rock &amp; Roll/AC_DC - T.N.T..mp3" artist="AC/DC" title="T.N.T. &quot;Live&quot; &amp; &apos;Loud&apos; &lt;Edit&gt;" bpm="126.5" key="8A" idx="1" />
 <song path="/Volumes/USB Stick/Sigur Rós/Hoppípolla.flac" size="33000000" artist="Sigur Rós" title="Hoppípolla" idx="2" />
</VirtualFolder>
)");
}

TEST(WriteVdjfolder, AnEmptyGigIsAnEmptyList) {
    // An empty list still has its root element, so the result stays a valid document.
    EXPECT_EQ(write_vdjfolder({}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<VirtualFolder noDuplicates=\"no\" ordered=\"yes\">\n"
              "</VirtualFolder>\n");
}

TEST(WriteVdjfolder, WritesTempoAsANumberOrNotAtAll) {
    struct Case {
        const char* bpm;
        const char* attribute;  // what the song carries; "" for none
    };
    // Text passes through a number on the way: " 127.50 " comes out as 127.5, while "fast" and
    // "1e3" give no attribute at all.
    const Case cases[] = {
        {"128", " bpm=\"128\""}, {" 127.50 ", " bpm=\"127.5\""}, {"", ""}, {"0", ""}, {"fast", ""}, {"1e3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpm);
        const std::string file = write_vdjfolder({{"/a.mp3", "A", "T", c.bpm, "", std::nullopt, std::nullopt}});
        // Title and idx are matched together with whatever stands between them. For an empty
        // attribute they must be direct neighbours, so a stray bpm would fail the search.
        EXPECT_NE(file.find(std::string("title=\"T\"") + c.attribute + " idx=\"0\""), std::string::npos) << file;
    }
}

TEST(VdjMylistsFolder, LiesInTheVirtualDjFolderOfTheDocuments) {
    EXPECT_EQ(vdj_mylists_folder("/home/dj/Documents"), "/home/dj/Documents/VirtualDJ/MyLists");
    // A trailing separator must not be doubled.
    EXPECT_EQ(vdj_mylists_folder("/Users/dj/Documents/"), "/Users/dj/Documents/VirtualDJ/MyLists");
    // The separator follows the folder that is passed in, not the machine running the test.
    EXPECT_EQ(vdj_mylists_folder("C:\\Users\\dj\\OneDrive\\Documents\\"),
              "C:\\Users\\dj\\OneDrive\\Documents\\VirtualDJ\\MyLists");
}

}  // namespace
}  // namespace djv
