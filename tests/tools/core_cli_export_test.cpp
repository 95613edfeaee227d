// djvantorel-cli export: a gig archive as a playlist for the DJ's other
// software, from a script.

#include "base/json_form.h"
#include "base/records.h"
#include "support/cli_runner.h"
#include "support/tagged_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace djv::test {
namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so the file is written out and closed when the statement ends. It
// replaces an old file but makes no folders; a caller has to create those first.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every test starts with a tagged mp3 and a gig archive in a folder of its own. The order of the
// members matters: dir has to be built first, as song and gig get their paths from it.
class CliExport : public ::testing::Test {
protected:
    TempDir dir;
    std::string song = dir.file("Beyoncé - Halo.mp3");
    std::string gig = dir.file("gig.json");

    void SetUp() override {
        ASSERT_TRUE(write_tagged_mp3(QString::fromStdString(song), "Beyoncé", "Halo"));
        // Three cases in one archive: a track whose file is here, a request without a file, and a
        // Windows path that does not exist on this disk. The first title holds an ampersand and
        // quotes to test the escaping, and differs from the file's own tag, which shows that the
        // archive's text is used.
        const ordered_json entries = ordered_json::array({
            ordered_json{{"type", "track"},
                         {"path", song},
                         {"artist", "Beyoncé"},
                         {"title", "Halo & \"Live\""},
                         {"bpm", "80"},
                         {"key", "Ebm"}},
            ordered_json{{"type", "track"}, {"path", nullptr}, {"original", "Missing"}},
            ordered_json{{"type", "track"},
                         {"path", "C:\\Music\\Daft Punk - Da Funk.mp3"},
                         {"artist", "Daft Punk"},
                         {"title", "Da Funk"}},
        });
        write_file(gig, write_json(entries));
    }

    CliRun run(QStringList args) {
        // The list is passed by value, so the caller's arguments stay as they were.
        args.prepend("export");
        return run_cli(args);
    }

    // Measured on the file itself, as the size depends on how the tags were written.
    std::string size_of_song() const { return std::to_string(std::filesystem::file_size(song)); }
};

TEST_F(CliExport, WritesEachFormWithSizesAndLengthsOfTheFilesHere) {
    struct Form {
        const char* format;
        std::vector<std::string> holds;  // besides both paths in their form
    };
    const std::string size = size_of_song();
    // The same tracks in each form's own notation. The tempo "80" becomes "80.00" and the key Ebm
    // becomes 15. The XML forms escape the ampersand, while m3u8 writes it plainly. A track whose
    // file is not here has no known length, so m3u8 gives it -1.
    const Form forms[] = {
        {"vdjfolder",
         {"<VirtualFolder", "size=\"" + size + "\" artist=\"Beyoncé\" title=\"Halo &amp; &quot;Live&quot;\"",
          "path=\"C:\\Music\\Daft Punk - Da Funk.mp3\" artist=\"Daft Punk\""}},
        {"rekordbox",
         {"<DJ_PLAYLISTS", "Size=\"" + size + "\" TotalTime=\"1\" AverageBpm=\"80.00\"", "Name=\"Wedding &amp; Co\"",
          "file://localhost/C:/Music/Daft%20Punk%20-%20Da%20Funk.mp3"}},
        {"nml",
         {"<NML VERSION=\"19\">", "<INFO PLAYTIME=\"1\"/>", "<MUSICAL_KEY VALUE=\"15\"/>", "NAME=\"Wedding &amp; Co\"",
          "FILE=\"Beyoncé - Halo.mp3\" VOLUME=\"\"", "KEY=\"C:/:Music/:Daft Punk - Da Funk.mp3\""}},
        {"m3u8",
         {"#EXTM3U\n#PLAYLIST:Wedding & Co\n#EXTINF:1,Beyoncé - Halo & \"Live\"\n" + song + "\n",
          "#EXTINF:-1,Daft Punk - Da Funk\nC:\\Music\\Daft Punk - Da Funk.mp3\n"}},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.format);
        // The ending is the name of the format, so "Wedding.rekordbox" shows that --format decides
        // the form and not the ending.
        const std::string out = dir.file(std::string("Wedding.") + form.format);
        const CliRun r = run({"--gig", QString::fromStdString(gig), "--format", form.format, "--name", "Wedding & Co",
                              "--out", QString::fromStdString(out)});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        // The entry without a path is not counted, which makes it two of two and not two of three.
        EXPECT_EQ(r.out, "wrote 2 of 2 tracks to " + out + "\n");
        // A file that is not here earns a note on standard error, yet it is listed and the status
        // stays 0.
        EXPECT_EQ(r.err, "djvantorel-cli: not on this disk, listed all the same: C:\\Music\\Daft Punk - Da Funk.mp3\n");
        const std::string file = read_file(out);
        for (const std::string& part : form.holds) EXPECT_TRUE(contains(file, part)) << part << "\n" << file;
        // These two forms rewrite the path, nml into folder and file parts and rekordbox into a
        // URL, so it is not found there as it stands.
        if (std::string(form.format) != "nml" && std::string(form.format) != "rekordbox") {
            EXPECT_TRUE(contains(file, song)) << file;
        }
    }
}

// Without --name the playlist is called after the output file, less its ending. With "--paths mac"
// the local file gets the volume "Macintosh HD", which the test above leaves empty, while the
// Windows path keeps its drive as the volume.
TEST_F(CliExport, NamesThePlaylistAfterTheFileAndTraktorsVolumesAsAsked) {
    const std::string out = dir.file("Friday Set.nml");
    const CliRun r = run({"--gig", QString::fromStdString(gig), "--format", "nml", "--out", QString::fromStdString(out),
                          "--paths", "mac"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string file = read_file(out);
    EXPECT_TRUE(contains(file, "<NODE TYPE=\"PLAYLIST\" NAME=\"Friday Set\">")) << file;
    EXPECT_TRUE(contains(file, "VOLUME=\"Macintosh HD\"")) << file;
    EXPECT_TRUE(contains(file, "VOLUME=\"C:\"")) << file;
}

TEST_F(CliExport, RefusesMistakesAndCollectionsAndWritesNothing) {
    const std::filesystem::path traktor = std::filesystem::path(dir.path()) / "Native Instruments" / "Traktor 3.11.1";
    std::filesystem::create_directories(traktor);
    const std::string collection = (traktor / "collection.nml").string();
    write_file(collection, "<NML>the DJ's own</NML>");
    // Sound JSON, but an object where an archive has to be a list.
    write_file(dir.file("object.json"), "{\"path\": \"/a.mp3\"}");
    const QString out = QString::fromStdString(dir.file("out.xml"));
    const QString g = QString::fromStdString(gig);

    struct Mistake {
        QStringList args;
        std::string says;
        bool usage;  // a usage mistake points at the help
    };
    // The first four rows are mistakes in the options, the others are files that cannot be used.
    // Both kinds exit with 2, but the hint at the help belongs to the first kind alone.
    const Mistake mistakes[] = {
        {{"--gig", g, "--format", "wav", "--out", out}, "--format is vdjfolder, rekordbox, nml or m3u8, not wav", true},
        {{"--gig", g, "--format", "nml", "--out", out, "--paths", "linux"}, "--paths is posix, windows or mac", true},
        {{"--gig", g, "--format", "nml", "--out", out, "--name="}, "--name needs a name", true},
        {{"--gig", g, "--format", "nml"}, "export needs --out FILE", true},
        {{"--gig", QString::fromStdString(dir.file("gone.json")), "--format", "nml", "--out", out},
         "cannot read gig archive: " + dir.file("gone.json") + ": No such file or directory",
         false},
        {{"--gig", QString::fromStdString(dir.path()), "--format", "nml", "--out", out},
         "cannot read gig archive: " + dir.path(),
         false},
        {{"--gig", QString::fromStdString(dir.file("object.json")), "--format", "rekordbox", "--out", out},
         "not a gig archive: " + dir.file("object.json"),
         false},
        {{"--gig", g, "--format", "nml", "--out", QString::fromStdString(collection)},
         "will not write over Traktor's own collection: " + collection,
         false},
    };
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.args.join(' ').toStdString());
        const CliRun r = run(m.args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        // Compares the start of the message, so a reason or a hint may follow it.
        EXPECT_EQ(r.err.rfind("djvantorel-cli: " + m.says, 0), 0u) << r.err;
        EXPECT_EQ(contains(r.err, "Try 'djvantorel-cli export --help'"), m.usage) << r.err;
        // The rows that name this output share one path, so a file written by a refused run would
        // show up at once.
        EXPECT_FALSE(std::filesystem::exists(out.toStdString()));
    }
    EXPECT_EQ(read_file(collection), "<NML>the DJ's own</NML>");
}

TEST_F(CliExport, AGigWithoutFilesWritesNothing) {
    // Replaces the archive from SetUp by one whose entries have no file to list.
    write_file(gig, "[{\"type\": \"track\", \"path\": null, \"original\": \"Missing\"}, {\"type\": \"dnp\"}]");
    const std::string out = dir.file("empty.m3u8");
    write_file(out, "#EXTM3U\nkept\n");
    const CliRun r =
        run({"--gig", QString::fromStdString(gig), "--format", "m3u8", "--out", QString::fromStdString(out)});
    // Nothing to export has a status of its own, 1, so a script can tell it from a mistake, which
    // gives 2.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "djvantorel-cli: no matched tracks found to export\n");
    // The playlist of an earlier run has to stay as it was and not be emptied.
    EXPECT_EQ(read_file(out), "#EXTM3U\nkept\n");
}

TEST_F(CliExport, ReadsTheArchiveFromStandardInput) {
    const std::string out = dir.file("stdin.vdjfolder");
    // Calls run_cli directly, as the fixture's run() passes no standard input.
    const CliRun r = run_cli({"export", "--gig", "-", "--format", "vdjfolder", "--out", QString::fromStdString(out)},
                             read_file(gig));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(read_file(out), "idx=\"1\"")) << read_file(out);
}

}  // namespace
}  // namespace djv::test
