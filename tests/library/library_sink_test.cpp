#include "library/library_sink.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <locale>

namespace djv {
namespace {

struct GroupCase {
    std::size_t n;
    const char* text;
};

class GroupThousands : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupThousands, CommaEveryThreeDigitsFromTheRight) {
    EXPECT_EQ(group_thousands(GetParam().n), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GroupThousands,
    ::testing::Values(GroupCase{0, "0"}, GroupCase{7, "7"}, GroupCase{999, "999"},
                      GroupCase{1000, "1,000"}, GroupCase{12345, "12,345"},
                      GroupCase{123456, "123,456"}, GroupCase{1234567, "1,234,567"},
                      GroupCase{1000000000, "1,000,000,000"},
                      GroupCase{UINT64_MAX, "18,446,744,073,709,551,615"}));

TEST(GroupThousandsLocale, IgnoresTheUsersLocale) {
    // Whichever of these exists here: they group with "." or a space.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        if (!std::setlocale(LC_ALL, name)) continue;
        EXPECT_EQ(group_thousands(1234567), "1,234,567") << name;
    }
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace djv
