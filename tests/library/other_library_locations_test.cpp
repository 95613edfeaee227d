// Where the DJ's other programs keep their libraries, looked for below a
// home folder the test makes.

#include "library/database_common.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace djv {
namespace {

namespace fs = std::filesystem;

// The folders made here compete with each other, and the answer has to be the highest version
// whose folder really holds a collection file. Paths are compared as whole strings, so the
// spelling counts too.
TEST(OtherLibraryLocations, TheNewestTraktorVersionsCollection) {
    test::TempDir home("djv-locations");
    const std::string ni = home.file("Documents/Native Instruments");
    // Returns the path exactly as the lookup has to spell it, with single forward slashes between
    // the parts.
    auto collection_in = [&](const std::string& folder) {
        fs::create_directories(ni + "/" + folder);
        std::ofstream(ni + "/" + folder + "/collection.nml") << "<NML/>";
        return ni + "/" + folder + "/collection.nml";
    };
    EXPECT_EQ(traktor_collection_location(home.path()), "");
    collection_in("Traktor 2.11.3");
    collection_in("Traktor 3.4.0");
    const std::string newest = collection_in("Traktor 3.11.1");    // after 3.4.0, though before it as text
    collection_in("Traktor Kontrol");                              // no version: below every version
    fs::create_directories(ni + "/Traktor 4.0.0");                 // no collection in it
    fs::create_directories(ni + "/Traktor 4.1.0/collection.nml");  // a folder of that name
    fs::create_directories(ni + "/Maschine 3.9.9");
    std::ofstream(ni + "/Maschine 3.9.9/collection.nml") << "x";
    EXPECT_EQ(traktor_collection_location(home.path()), newest);
    // A trailing slash on the home folder must not turn up doubled in the result.
    EXPECT_EQ(traktor_collection_location(home.path() + "/"), newest);
    // A documents folder of its own (Windows, a moved folder) is looked in instead.
    EXPECT_EQ(traktor_collection_location("/nowhere", home.file("Documents")), newest);
    // A documents folder that is passed in takes the place of the one below home: the collections
    // made above still exist, but none is found.
    EXPECT_EQ(traktor_collection_location(home.path(), home.file("Elsewhere")), "");
}

TEST(OtherLibraryLocations, TraktorFolderVersions) {
    using V = std::vector<unsigned>;
    EXPECT_EQ(traktor_folder_version("Traktor 3.11.1"), (V{3, 11, 1}));
    EXPECT_EQ(traktor_folder_version("Traktor 4.0.2 beta"), (V{4, 0, 2}));
    EXPECT_EQ(traktor_folder_version("Traktor 3"), (V{3}));
    // Without a number the version is an empty vector, which sorts below every version that has
    // one.
    EXPECT_EQ(traktor_folder_version("Traktor Pro"), V{});
    EXPECT_EQ(traktor_folder_version("Traktor"), V{});
    // Vectors compare number by number, so {3, 11, 1} beats {3, 4, 0} because 11 > 4.
    EXPECT_GT(traktor_folder_version("Traktor 3.11.1"), traktor_folder_version("Traktor 3.4.0"));
    // When one vector is the start of the other, the longer is greater: {3, 4, 0} comes after {3,
    // 4}.
    EXPECT_GT(traktor_folder_version("Traktor 3.4.0"), traktor_folder_version("Traktor 3.4"));
}

TEST(OtherLibraryLocations, MixxxAndTheMusicLibraryInTheirUsualPlaces) {
    // Home with and without a trailing slash must give identical lists. Comparing whole vectors
    // also fixes the order of the candidates.
    for (const std::string home : {"/home/dj", "/home/dj/"}) {
        EXPECT_EQ(
            mixxx_database_locations(home),
            (std::vector<std::string>{
                "/home/dj/.mixxx/mixxxdb.sqlite",
                "/home/dj/Library/Containers/org.mixxx.mixxx/Data/Library/Application Support/Mixxx/mixxxdb.sqlite",
                "/home/dj/Library/Application Support/Mixxx/mixxxdb.sqlite"}));
        EXPECT_EQ(
            music_library_locations(home),
            (std::vector<std::string>{"/home/dj/Music/Music/Library.xml", "/home/dj/Music/iTunes/iTunes Library.xml",
                                      "/home/dj/Music/iTunes/iTunes Music Library.xml"}));
    }
    // The location below the local data folder comes last in the list.
    EXPECT_EQ(mixxx_database_locations("C:/Users/dj", "C:/Users/dj/AppData/Local").back(),
              "C:/Users/dj/AppData/Local/Mixxx/mixxxdb.sqlite");
    // A music folder that is passed in supplies the first candidate, its UTF-8 bytes unchanged.
    EXPECT_EQ(music_library_locations("/home/dj", "/data/M\xC3\xBAsica").front(),
              "/data/M\xC3\xBAsica/Music/Library.xml");
}

struct TempoCase {
    double bpm;
    const char* text;
};

class TempoText : public ::testing::TestWithParam<TempoCase> {};

// Rounding comes before trailing zeros are dropped: 127.999 becomes 128.00 and then "128". What
// rounds to zero, such as 0.004, gives empty text, as do negative, infinite and NaN values.
TEST_P(TempoText, TwoDecimalsAtMost) { EXPECT_EQ(tempo_text(GetParam().bpm), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Table, TempoText,
                         ::testing::Values(TempoCase{128.0, "128"}, TempoCase{127.5, "127.5"},
                                           TempoCase{123.456, "123.46"}, TempoCase{127.999, "128"},
                                           TempoCase{99.905, "99.91"}, TempoCase{0.004, ""}, TempoCase{0.0, ""},
                                           TempoCase{-120.0, ""}, TempoCase{1e6, "1000000"},
                                           TempoCase{std::numeric_limits<double>::infinity(), ""},
                                           TempoCase{std::numeric_limits<double>::quiet_NaN(), ""}));

TEST(TempoText, DecimalNumbersAsTheseProgramsWriteThem) {
    EXPECT_EQ(decimal_number("128.00"), 128.0);
    EXPECT_EQ(decimal_number(" 95 "), 95.0);
    EXPECT_EQ(decimal_number("+1.5"), 1.5);
    // The whole text has to be a plain decimal number. The C library's strtod would take "0x10",
    // "1e3", "inf" and "nan", and would read 128 from "128bpm".
    for (const char* text : {"", "abc", "1,5", "128bpm", "0x10", "1e3", "inf", "nan", "-"})
        EXPECT_EQ(decimal_number(text), std::nullopt) << text;
}

}  // namespace
}  // namespace djv
