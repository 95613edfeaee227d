// Whole-file writes: replaced completely or not at all.

#include "base/file_write.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace djv {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so an empty result does not tell a missing file from an empty one.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The mask drops the file type from st_mode and keeps the permission bits with setuid, setgid and
// sticky. A failed stat gives 0, which differs from the modes expected below.
unsigned mode_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(WriteFileReplacing, ReplacesWholeKeepsBitsAndFollowsALink) {
    test::TempDir tmp("djv-write");
    const std::string file = tmp.file("gig.json");
    // Nothing returned means success; a failed write returns the error text.
    ASSERT_EQ(write_file_replacing(file, "[]"), std::nullopt);
    EXPECT_EQ(read_file(file), "[]");

    ::chmod(file.c_str(), 0640);
    // Without a mode argument the write keeps the 0640 set just before, even though the content is
    // replaced. The later call passes 0600, and that wins over the existing bits.
    ASSERT_EQ(write_file_replacing(file, "[{}]"), std::nullopt);
    EXPECT_EQ(read_file(file), "[{}]");
    EXPECT_EQ(mode_of(file), 0640u);
    ASSERT_EQ(write_file_replacing(file, "x", 0600), std::nullopt);
    EXPECT_EQ(mode_of(file), 0600u);

    // A playlist kept behind a link: the file it points to gets the text.
    const std::string link = tmp.file("current.m3u");
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(write_file_replacing(link, "#EXTM3U\n"), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(file), "#EXTM3U\n");
    // The two entries are gig.json and the link, so no temporary is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 2);
}

TEST(WriteFileReplacing, AFullDiskOrAFolderKeepsTheOldFile) {
    test::TempDir tmp("djv-write");
    const std::string file = tmp.file("gig.json");
    ASSERT_EQ(write_file_replacing(file, "old archive"), std::nullopt);

    // Declared outside the block so that the result outlives the size limit, which must end before
    // the checks run.
    std::optional<std::string> error;
    {
        test::FileSizeLimit full_disk(100);
        // 5000 bytes against a limit of 100 makes the write itself fail, after the old file
        // already exists.
        error = write_file_replacing(file, std::string(5000, 'x'));
    }

    ASSERT_TRUE(error);
    // The message names the path the caller gave, not that of a temporary.
    EXPECT_EQ(*error, "File too large: '" + file + "'");
    EXPECT_EQ(read_file(file), "old archive");
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);

    EXPECT_EQ(write_file_replacing(tmp.path(), "x"), "Is a directory: '" + tmp.path() + "'");
    // The parent folder does not exist; any error will do here, so the wording is left open.
    EXPECT_TRUE(write_file_replacing(tmp.file("no/such/folder/x.json"), "x"));
}

}  // namespace
}  // namespace djv

namespace djv {
namespace {

// Removal is a side effect of an ordinary save in the same folder. Of the entries made here, two
// go: the old files named with the save or copy prefix and six more characters.
TEST(WriteFileReplacing, RemovesOnlyThisProgramsStaleTemporaries) {
    test::TempDir tmp;
    const auto make = [&](const std::string& name, bool old) {
        std::ofstream(tmp.file(name)) << "left by a killed save";
        if (old) {
            const auto two_days = std::chrono::hours(48);
            // The time is set back 48 hours. Files made with old as false keep the present time
            // and count as young.
            fs::last_write_time(tmp.file(name), fs::file_time_type::clock::now() - two_days);
        }
    };
    make(".djvantorel-save-abc123", true);
    make(".djvantorel-copy-XYZ789", true);
    make(".djvantorel-save-young1", false);   // a save may be running now
    make(".djvantorel-save-toolong7", true);  // not a name this program makes
    make("djvantorel-save-abc123", true);
    make("notes.txt", true);
    fs::create_directory(tmp.file(".djvantorel-save-dir123"));
    fs::create_symlink(tmp.file("notes.txt"), tmp.file(".djvantorel-save-lnk123"));

    // The target has an unrelated name, which shows that the clearing covers the folder and not
    // just leftovers of this one file.
    ASSERT_EQ(write_file_replacing(tmp.file("gig.json"), "[]"), std::nullopt);

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(tmp.path())) left.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    // Eight entries were made, two are removed and gig.json is added, which leaves seven.
    EXPECT_EQ(left, (std::vector<std::string>{".djvantorel-save-dir123", ".djvantorel-save-lnk123",
                                              ".djvantorel-save-toolong7", ".djvantorel-save-young1",
                                              "djvantorel-save-abc123", "gig.json", "notes.txt"}));
}

}  // namespace
}  // namespace djv
