#include "library/clean_mac_path.h"

#include <gtest/gtest.h>

#include <string>

namespace djv {
namespace {

struct PathCase {
    const char* stored;
    const char* on_macos;
    const char* elsewhere;
};

class CleanMacPathCase : public ::testing::TestWithParam<PathCase> {};

TEST_P(CleanMacPathCase, GivesTheLocalPath) {
    const auto& c = GetParam();
    EXPECT_EQ(clean_mac_path(c.stored, true), c.on_macos) << c.stored;
    EXPECT_EQ(clean_mac_path(c.stored, false), c.elsewhere) << c.stored;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, CleanMacPathCase,
    ::testing::Values(
        PathCase{"file://localhost/Users/dj/Music/Daft%20Punk%20-%20Da%20Funk.mp3",
                 "/Users/dj/Music/Daft Punk - Da Funk.mp3", "/Users/dj/Music/Daft Punk - Da Funk.mp3"},
        PathCase{"file:///Volumes/USB/Beyonc%C3%A9.mp3", "/Volumes/USB/Beyoncé.mp3", "/Volumes/USB/Beyoncé.mp3"},
        PathCase{"C:/Music/Rock &amp; Roll.mp3", "C:\\Music\\Rock & Roll.mp3", "C:\\Music\\Rock & Roll.mp3"},
        PathCase{"D:\\Music\\Set 1\\Song.mp3", "D:\\Music\\Set 1\\Song.mp3", "D:\\Music\\Set 1\\Song.mp3"},
        PathCase{"Users/dj/Music/Song.mp3", "/Users/dj/Music/Song.mp3", "Users/dj/Music/Song.mp3"},
        PathCase{"\\\\server\\share\\Song.mp3", "//server/share/Song.mp3", "//server/share/Song.mp3"},
        PathCase{"file:///C:/Music/Song.mp3", "/C:/Music/Song.mp3", "/C:/Music/Song.mp3"}));

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, CleanMacPathCase,
    ::testing::Values(
        // Already local.
        PathCase{"/Users/dj/Music/Song.mp3", "/Users/dj/Music/Song.mp3", "/Users/dj/Music/Song.mp3"},
        PathCase{"C:\\Music\\Song.mp3", "C:\\Music\\Song.mp3", "C:\\Music\\Song.mp3"},
        // Drive letters: either case, and judged after decoding.
        PathCase{"d:/music/song.mp3", "d:\\music\\song.mp3", "d:\\music\\song.mp3"},
        PathCase{"C%3A/Music/Song.mp3", "C:\\Music\\Song.mp3", "C:\\Music\\Song.mp3"},
        PathCase{"1:/x/y", "1:/x/y", "1:/x/y"}, PathCase{"C", "C", "C"},
        // Each decoding runs once, references before escapes.
        PathCase{"%2541", "%41", "%41"}, PathCase{"&amp;amp;", "&amp;", "&amp;"},
        PathCase{"%26amp%3B", "&amp;", "&amp;"},
        // Different decoders in turn: a reference may produce an escape.
        PathCase{"&#37;41", "A", "A"},
        // The scheme is matched case-sensitively; separators are still fixed.
        PathCase{"FILE:///Users/dj/Song.mp3", "FILE:///Users/dj/Song.mp3", "FILE:///Users/dj/Song.mp3"},
        PathCase{"FILE:\\\\\\Users\\dj\\Song.mp3", "FILE:///Users/dj/Song.mp3", "FILE:///Users/dj/Song.mp3"},
        // Every occurrence of the scheme goes.
        PathCase{"file://localhost/x/file://localhost/y", "/x//y", "/x//y"}, PathCase{"file://localhost", "", ""},
        PathCase{"file:///x/file:///y", "/x//y", "/x//y"},
        PathCase{"file://localhost/x/file:///y", "/x/file:///y", "/x/file:///y"},
        // A scheme elsewhere than at the start is left alone.
        PathCase{"/a/file:///b", "/a/file:///b", "/a/file:///b"},
        // A scheme written with backslashes becomes one after the separator step.
        PathCase{"file:\\\\\\Users\\dj\\Song.mp3", "/Users/dj/Song.mp3", "/Users/dj/Song.mp3"},
        // Percent details.
        PathCase{"%FF", "\uFFFD", "\uFFFD"}, PathCase{"50%", "50%", "50%"}, PathCase{"a%zzb", "a%zzb", "a%zzb"},
        PathCase{"a+b", "a+b", "a+b"},
        // The leading slash only for Volumes/ and Users/, only on macOS.
        PathCase{"Volumes/USB/Song.mp3", "/Volumes/USB/Song.mp3", "Volumes/USB/Song.mp3"},
        PathCase{"users/dj/Song.mp3", "users/dj/Song.mp3", "users/dj/Song.mp3"}, PathCase{"Users", "Users", "Users"},
        PathCase{"", "", ""}));

TEST(CleanMacPath, DefaultFollowsTheRunningPlatform) {
#ifdef __APPLE__
    EXPECT_EQ(clean_mac_path("Users/dj/Song.mp3"), "/Users/dj/Song.mp3");
#else
    EXPECT_EQ(clean_mac_path("Users/dj/Song.mp3"), "Users/dj/Song.mp3");
    EXPECT_EQ(clean_mac_path("Volumes/USB/Song.mp3"), "Volumes/USB/Song.mp3");
#endif
}

struct PercentCase {
    const char* input;
    std::string expected;
};

class PercentDecodeCase : public ::testing::TestWithParam<PercentCase> {};

// Expected values are those of Python's urllib.parse.unquote(errors="replace"):
// one U+FFFD per maximal ill-formed subpart.
TEST_P(PercentDecodeCase, DecodesRunsAsUtf8) {
    EXPECT_EQ(percent_decode_utf8(GetParam().input), GetParam().expected) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(Runs, PercentDecodeCase,
                         ::testing::Values(PercentCase{"%C3%A9", "é"}, PercentCase{"%e2%82%ac", "€"},
                                           PercentCase{"%F0%9F%98%80", "😀"}, PercentCase{"%41%42", "AB"},
                                           PercentCase{"%%41", "%A"}, PercentCase{"%4", "%4"},
                                           PercentCase{"%C3%A9%", "é%"}, PercentCase{"%00", std::string(1, '\0')},
                                           PercentCase{"%EF%BB%BF", "\uFEFF"},
                                           PercentCase{"Daft%20Punk+x", "Daft Punk+x"}));

INSTANTIATE_TEST_SUITE_P(InvalidUtf8, PercentDecodeCase,
                         ::testing::Values(PercentCase{"%FF", "\uFFFD"}, PercentCase{"%C3", "\uFFFD"},
                                           PercentCase{"%C3x%A9", "\uFFFDx\uFFFD"},  // a literal byte breaks the run
                                           PercentCase{"%E2%82", "\uFFFD"},          // truncated: one replacement
                                           PercentCase{"%F0%9F%98", "\uFFFD"},
                                           PercentCase{"%F0%9F%98%C3%A9", "\uFFFDé"},
                                           PercentCase{"%E0%80%80", "\uFFFD\uFFFD\uFFFD"},  // overlong
                                           PercentCase{"%C0%AF", "\uFFFD\uFFFD"},
                                           PercentCase{"%ED%A0%80", "\uFFFD\uFFFD\uFFFD"},           // surrogate
                                           PercentCase{"%F4%90%80%80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
                                           PercentCase{"%F5", "\uFFFD"}));

TEST(PercentDecode, LeavesLiteralBytesAlone) {
    // Raw bytes outside escapes are not this function's business, even when
    // they are not UTF-8.
    const std::string raw = "\xFF%41\xC3";
    EXPECT_EQ(percent_decode_utf8(raw),
              "\xFF"
              "A\xC3");
}

}  // namespace
}  // namespace djv
