/*
 * Checks how a count is written with thousands separators and how a set of paths stores and finds
 * its entries. The grouping tests compare finished strings, first from a table and then under
 * several process locales. The set test fills one set in stages, so its later counts and lookups
 * depend on the inserts before them.
 */
#include "library/library_sink.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <locale>
#include <string>
#include <vector>

namespace djv {
namespace {

struct GroupCase {
    std::size_t n;
    const char* text;
};

class GroupThousands : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupThousands, CommaEveryThreeDigitsFromTheRight) { EXPECT_EQ(group_thousands(GetParam().n), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Table, GroupThousands,
                         ::testing::Values(GroupCase{0, "0"}, GroupCase{7, "7"}, GroupCase{999, "999"},
                                           GroupCase{1000, "1,000"}, GroupCase{12345, "12,345"},
                                           GroupCase{123456, "123,456"}, GroupCase{1234567, "1,234,567"},
                                           GroupCase{1000000000, "1,000,000,000"},
                                           GroupCase{UINT64_MAX, "18,446,744,073,709,551,615"}));

TEST(GroupThousandsLocale, IgnoresTheUsersLocale) {
    // Whichever of these exists here: they group with "." or a space.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        // setlocale returns null for a locale that is not installed and leaves the current one in
        // place, so that name is skipped.
        if (!std::setlocale(LC_ALL, name)) continue;
        EXPECT_EQ(group_thousands(1234567), "1,234,567") << name;
    }
    // The locale belongs to the whole process; left changed, it would carry over into tests that
    // run later.
    std::setlocale(LC_ALL, "C");
}

// The set of known paths: exact byte comparison, through many growths.
TEST(PathSetTest, KeepsEveryPathOnceAndComparesBytes) {
    PathSet set;
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains("/m/a.mp3"));
    // The explicit length takes the constructor past the embedded NUL, where a plain literal would
    // end at "/m/".
    const std::vector<std::string> special = {"",
                                              "/m/a.mp3",
                                              "/m/A.mp3",
                                              "/m/a.mp3 ",
                                              "/m/Caf\xE9.mp3",
                                              std::string("/m/\0a.mp3", 8),
                                              std::string(5000, '/')};
    for (const std::string& p : special) EXPECT_TRUE(set.insert(p)) << p;
    for (const std::string& p : special) EXPECT_FALSE(set.insert(p)) << p;
    // The number at the end keeps the paths distinct where folders repeat: 0 and 97 both fall in
    // "folder 0".
    for (int i = 0; i < 100000; ++i)
        EXPECT_TRUE(set.insert("/music/folder " + std::to_string(i % 97) + "/" + std::to_string(i)));
    EXPECT_EQ(set.size(), special.size() + 100000);
    for (const std::string& p : special) EXPECT_EQ(set.count(p), 1u) << p;
    for (int i = 0; i < 100000; i += 7) {
        EXPECT_TRUE(set.contains("/music/folder " + std::to_string(i % 97) + "/" + std::to_string(i)));
        EXPECT_FALSE(set.contains("/music/folder " + std::to_string(i % 97) + "/" + std::to_string(i) + "x"));
    }
    EXPECT_FALSE(set.contains("/m/a.mp"));
    // One slash fewer than the stored 5000, so a comparison that accepted a prefix would fail
    // here.
    EXPECT_FALSE(set.contains(std::string(4999, '/')));
}

}  // namespace
}  // namespace djv
