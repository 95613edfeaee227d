// Request files: the CSV reader, the forms of a header, and PDF text lines.

#include "base/search_key.h"
#include "base/utf8.h"
#include "importers/core/csv_import.h"
#include "importers/core/pdf_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace djv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The cases fix the edges between no row and an empty one: empty text has no rows, a pair of
// quotes is one row with one empty cell, and a final newline adds nothing after the last row.
TEST(CsvReader, ReadsStandardCsv) {
    const std::pair<const char*, Rows> cases[] = {
        {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b", {{"a", "b"}}},
        {"\"x, y\",\"say \"\"hi\"\"\"", {{"x, y", "say \"hi\""}}},
        {"\"two\nlines\",z", {{"two\nlines", "z"}}},
        {"a\"b,c", {{"a\"b", "c"}}},  // a quote inside an unquoted cell is a character
        {"\"a\"b,c", {{"ab", "c"}}},  // text after a closing quote joins the cell
        {"a,,\n,", {{"a", "", ""}, {"", ""}}},
        {"a\n\nb", {{"a"}, {}, {"b"}}},  // a blank line is a row without cells
        {"\"open to the end", {{"open to the end"}}},
        {"", {}},
        {",", {{"", ""}}},
        {"\"\"", {{""}}},
    };
    // The input is printed with a failure, as the table has no names to tell the cases apart.
    for (const auto& [text, rows] : cases) EXPECT_EQ(parse_csv(text), rows) << text;
}

TEST(CsvReader, DecodesAsTheFileReaderShould) {
    // The literal is split after the BOM because a hex escape takes in every hex digit that
    // follows, and the A of "Artist" is one.
    EXPECT_EQ(decode_request_file("\xEF\xBB\xBF"
                                  "Artist,Song"),
              "Artist,Song");
    // Both Windows and old Mac line ends become a plain newline, so the parser behind this has one
    // kind to handle.
    EXPECT_EQ(decode_request_file("a\r\nb\rc\nd\r"), "a\nb\nc\nd\n");
    // Bad bytes go, good ones stay: a lone continuation byte, a cut-off
    // sequence, an overlong form, an encoded surrogate.
    EXPECT_EQ(decode_request_file("Beyonc\xC3\xA9 \x80 \xE2\x82 \xC0\xAF \xED\xA0\x80!"), "Beyonc\xC3\xA9    !");
    // A valid four-byte character must come through whole, which shows that the filter above does
    // not simply drop high bytes.
    EXPECT_EQ(decode_request_file("\xF0\x9F\x8E\xB5"), "\xF0\x9F\x8E\xB5");
    EXPECT_TRUE(is_valid_utf8("Beyonc\xC3\xA9 \xF0\x9F\x8E\xB5"));
    EXPECT_FALSE(is_valid_utf8("a\xFF"));
    EXPECT_FALSE(is_valid_utf8("\xE2\x82"));
}

std::vector<std::string> lines_of(const std::string& csv) { return csv_request_lines(csv).lines; }

// Column names are matched without regard to case or outer spaces, and the output puts the artist
// first whatever the order in the file.
TEST(CsvForms, PairFormsInTheirOrder) {
    // One filled side is enough, hence "Queen - " and " - Shout". The row with two empty cells
    // gives nothing, and "Solo" is skipped because it has no second cell.
    EXPECT_EQ(lines_of(" artist ,Song,Notes\nQueen,\n,\nSolo\nABBA,Dancing Queen,first dance\n , Shout \n"),
              (std::vector<std::string>{"Queen - ", "ABBA - Dancing Queen", " - Shout"}));
    EXPECT_EQ(lines_of("Track name,Artist name,Album\nHalo,Beyonc\xC3\xA9,I Am\n"),
              std::vector<std::string>{"Beyonc\xC3\xA9 - Halo"});
    // With both pairs of columns present, Artist and Song win over the longer names although they
    // stand further right, so the line is "C - D" and not "A - B".
    EXPECT_EQ(lines_of("Artist Name,Track Name,Artist,Song\nA,B,C,D\n"), std::vector<std::string>{"C - D"});
    // A line break inside a cell of a pair form reads as a space.
    EXPECT_EQ(lines_of("Artist,Song\n\"Earth, Wind\n& Fire\",September\n"),
              std::vector<std::string>{"Earth, Wind & Fire - September"});
    EXPECT_EQ(csv_plan({"artist", "SONG"}).form, CsvForm::artist_song);
    EXPECT_EQ(csv_plan({"Track name", "Artist name"}).form, CsvForm::artist_name_track_name);
}

// A cell that names several artists is kept as one text, comma included. The other columns, such
// as the URIs and the duration, must not reach the line.
TEST(CsvForms, SpotifyExporterHeadersReadTheArtistAndTrackNames) {
    // The classic header: every value quoted, several artists in one cell.
    const std::string classic =
        "\"Track URI\",\"Track Name\",\"Artist URI(s)\",\"Artist Name(s)\",\"Album Name\",\"Track Duration (ms)\","
        "\"Track Preview URL\"\n"
        "\"spotify:track:1\",\"T\xC3\xACnh B\xE1\xBA\xA1n\",\"spotify:artist:1, spotify:artist:2\",\"Ricky Star, "
        "AMEE\","
        "\"Album\",\"215000\",\"https://p.scdn.co/mp3-preview/x\"\n";
    EXPECT_EQ(csv_plan(parse_csv(classic).front()).form, CsvForm::artist_names_track_name);
    EXPECT_EQ(lines_of(classic), std::vector<std::string>{"Ricky Star, AMEE - T\xC3\xACnh B\xE1\xBA\xA1n"});
    // The newer header, with a BOM and unquoted cells.
    EXPECT_EQ(lines_of("\xEF\xBB\xBFTrack URI,Track Name,Album Name,Artist Name(s),Duration (ms)\n"
                       "spotify:track:0,\"Dreams - 2004 Remaster\",\"Rumours\",\"Fleetwood Mac\",257800\n"),
              std::vector<std::string>{"Fleetwood Mac - Dreams - 2004 Remaster"});
}

TEST(CsvForms, TitleAndArtistExportsAndTuneMyMusic) {
    // The artist cell is empty and the title already holds "artist - title". It is not split, so
    // the line starts with the bare separator.
    EXPECT_EQ(
        lines_of("Title,Artist,Album,Playlist name,Type,ISRC\n"
                 "\"Kenny Chesney - No Shoes, No Shirt, No Problems\",\"\",\"\",\"Liked videos\",\"Favorite\",\"\"\n"),
        std::vector<std::string>{" - Kenny Chesney - No Shoes, No Shirt, No Problems"});
    // TuneMyMusic: quoted values, non-Latin text, doubled quotes.
    EXPECT_EQ(
        lines_of("Track name,Artist name,Album,Playlist name,Type,ISRC\n"
                 "\"\xD0\xAF\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB9 \xD1\x81\xD0\xB0\xD0\xB4\","
                 "\"Shortparis\",\"x\",\"Library Songs\",\"Favorite\",\"RU1\"\n"
                 "\"The \"\"Real\"\" Slim Shady\",\"Eminem\",\"x\",\"Library Songs\",\"Favorite\",\"US1\"\n"),
        (std::vector<std::string>{
            "Shortparis - \xD0\xAF\xD0\xB1\xD0\xBB\xD0\xBE\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB9 \xD1\x81\xD0\xB0\xD0\xB4",
            "Eminem - The \"Real\" Slim Shady"}));
}

// Artist and Track Name are not a pair, so the header falls to the column form, which takes
// columns 1, 2 and 5. In the first row "OK" is dropped for having only two characters while "Hey"
// stays; "Yes", "N/A" and "tbd" are placeholders, and the last row ends before column 1.
TEST(CsvForms, ColumnFormTakesQuestionnaireAnswers) {
    const std::string csv =
        "Name,First Dance Song,Do you have a playlist?,Notes,Artist,Track Name\n"
        "Smith,\"At Last\nShout\nOK\nHey\",Yes,ignored,x,Y M C A\n"
        "Jones,N/A,\" tbd \",,,\n"
        "Short\n";
    EXPECT_EQ(csv_plan(parse_csv(csv).front()).columns, (std::vector<std::size_t>{1, 2, 5}));
    EXPECT_EQ(lines_of(csv), (std::vector<std::string>{"At Last", "Shout", "Hey", "Y M C A"}));
    for (const char* answer : {"yes", " No ", "N/A", "NONE", "tbd"})
        EXPECT_TRUE(is_placeholder_answer(answer)) << answer;
    // The whole answer must match, so a song whose title merely begins with "yes" is kept.
    EXPECT_FALSE(is_placeholder_answer("Yesterday"));
}

// has_rows tells an empty file from one with a header and no requests. A file holding only a BOM
// counts as empty, since the mark is removed before parsing.
TEST(CsvForms, EmptyFileAndHeaderOnly) {
    EXPECT_FALSE(csv_request_lines("").has_rows);
    EXPECT_FALSE(csv_request_lines("\xEF\xBB\xBF").has_rows);
    const CsvRequests header_only = csv_request_lines("Artist,Song\n");
    EXPECT_TRUE(header_only.has_rows);
    EXPECT_TRUE(header_only.lines.empty());
}

TEST(CsvForms, HugeAndBrokenFilesEndWell) {
    std::string big = "Artist,Song\n";
    // The comma inside the quotes makes a split on bare commas show up in the last line, which is
    // compared below.
    for (int i = 0; i < 100'000; ++i) big += "Artist " + std::to_string(i) + ",\"Song, " + std::to_string(i) + "\"\n";
    const CsvRequests many = csv_request_lines(big);
    ASSERT_EQ(many.lines.size(), 100'000u);
    EXPECT_EQ(many.lines.back(), "Artist 99999 - Song, 99999");
    // A header of 50,000 song columns over 50,000 blank rows.
    std::string wide;
    // Looking up each column in each row would take 50,000 times 50,000 steps, 2.5 billion. Blank
    // rows have no cells, so the reader has to stop at the end of the row for this to finish
    // quickly.
    for (int i = 0; i < 50'000; ++i) wide += "SONG,";
    wide += "\n" + std::string(50'000, '\n');
    EXPECT_TRUE(csv_request_lines(wide).lines.empty());
    // An unterminated quote swallows the rest of the file into one cell.
    EXPECT_EQ(lines_of("Artist,Song\nA,\"B\nC,D\nE,F"), std::vector<std::string>{"A - B C,D E,F"});
    // A fixed seed makes the same 2000 texts on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Mostly characters that change the state of the parser, with a valid é that can be cut in
    // half and a byte that is never valid UTF-8.
    const std::string alphabet = "\",\n\r ab\xC3\xA9\xFF";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Lengths run from 0 to 99. The result is thrown away: the only demand is that reading
        // returns.
        for (int i = 0, n = static_cast<int>(rng() % 100); i < n; ++i) text += alphabet[rng() % alphabet.size()];
        (void)csv_request_lines(text);
    }
}

// The rows held whole, as the reader once did: the reference that the
// row-at-a-time reader must give line for line.
std::vector<std::string> lines_from_whole_rows(std::string_view bytes) {
    const std::vector<std::vector<std::string>> rows = parse_csv(decode_request_file(bytes));
    std::vector<std::string> lines;
    if (rows.empty()) return lines;
    const CsvPlan plan = csv_plan(rows.front());
    // Trims before replacing, so line breaks at the ends of a cell disappear and only those inside
    // become spaces.
    const auto one_line = [](const std::string& cell) {
        std::string text = trim_unicode_space(cell);
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (plan.form != CsvForm::columns) {
            // Both columns must exist before they are indexed, so a row that ends before the
            // further one is skipped whole.
            if (row.size() <= std::max(plan.artist, plan.title)) continue;
            const std::string a = one_line(row[plan.artist]), t = one_line(row[plan.title]);
            if (!a.empty() || !t.empty()) lines.push_back(a + " - " + t);
            continue;
        }
        for (const std::size_t c : plan.columns) {
            // Leaving the loop instead of skipping one column relies on the plan listing its
            // columns in ascending order.
            if (c >= row.size()) break;
            const std::string cell = trim_unicode_space(row[c]);
            // Tests the cell as a whole. A "yes" on one line of a longer answer is not caught
            // here, and with three characters it passes the length check below too.
            if (cell.empty() || is_placeholder_answer(cell)) continue;
            std::size_t from = 0;
            for (;;) {
                const std::size_t cut = cell.find('\n', from);
                const std::string piece = trim_unicode_space(
                    std::string_view(cell).substr(from, cut == std::string::npos ? std::string::npos : cut - from));
                // Counts characters, not bytes: two accented letters take four bytes but are still
                // too short to be a request.
                if (utf8_length(piece) > 2) lines.push_back(piece);
                // Checked after the piece is stored, so the text behind the last newline, or a
                // cell without one, is not lost.
                if (cut == std::string::npos) break;
                from = cut + 1;
            }
        }
    }
    return lines;
}

// Feeds the same random text to both readers and compares their lines, which covers mixtures of
// headers, quotes and short rows that nobody would write out by hand.
TEST(CsvForms, RowAtATimeGivesWhatWholeRowsGave) {
    std::mt19937 rng(11);
    // Commas and newlines are listed several times to be drawn more often, 6 of 20 pieces with the
    // Windows line end, so the texts break into rows and cells. The last piece opens a quote that
    // may never close.
    const std::vector<std::string> pieces = {"Artist",
                                             "Song",
                                             "Title",
                                             "Track Name",
                                             "Artist Name",
                                             "First Dance",
                                             "yes",
                                             "Queen",
                                             "Shout",
                                             "\"a,b\"",
                                             "\"x\"\"y\"",
                                             ",",
                                             ",",
                                             ",",
                                             "\n",
                                             "\n",
                                             "\r\n",
                                             " ",
                                             "\xC3\xA9t\xC3\xA9",
                                             "\"open"};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = int(rng() % 30);
        for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
        // Stops at the first difference and prints its text, instead of reporting the same fault
        // over many rounds.
        ASSERT_EQ(csv_request_lines(text).lines, lines_from_whole_rows(text)) << text;
    }
}

// The length is measured on the stripped line, but the line handed on keeps its outer spaces. So
// "abcde" with five characters goes, "abcdef" with six stays, and a form feed between pages counts
// as space.
TEST(PdfLines, LongerThanFiveCharactersOnceStrippedHandedOnAsTheyStand) {
    EXPECT_EQ(pdf_request_lines("   Hi   \n  First Dance: At Last  \nabcde\nabcdef\n\f   \nPage 2 "
                                "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"),
              (std::vector<std::string>{"  First Dance: At Last  ", "abcdef",
                                        "Page 2 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}));
    // Five characters in ten bytes: a limit counted in bytes would let this line through.
    EXPECT_EQ(pdf_request_lines("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"), std::vector<std::string>{});
    EXPECT_TRUE(pdf_request_lines("").empty());
    const TextTool tool = pdf_text_tool("/docs/-client.pdf");
    EXPECT_EQ(tool.program, "pdftotext");
    // The final dash makes the tool write to standard output instead of a file beside the PDF.
    EXPECT_EQ(tool.args, (std::vector<std::string>{"-enc", "UTF-8", "-layout", "/docs/-client.pdf", "-"}));
}

}  // namespace
}  // namespace djv
