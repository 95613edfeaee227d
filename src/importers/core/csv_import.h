#pragma once
// Request files in CSV form: planning-service exports, playlist exporters
// and client questionnaires. Bytes in, request lines out.

#include <string>
#include <string_view>
#include <vector>

namespace djv {

// The file's text: a UTF-8 byte-order mark at the start removed, byte
// sequences that are not valid UTF-8 dropped, and CRLF and lone CR turned
// into LF.
std::string decode_request_file(std::string_view bytes);

// Standard CSV over text whose line ends are LF: comma-separated cells, a
// cell that begins with a double quote runs to the next lone quote ("" is a
// quote) and may hold line breaks, a quote inside an unquoted cell is an
// ordinary character, a blank line is a row without cells. A quoted cell
// left open at the end of the text ends there.
std::vector<std::vector<std::string>> parse_csv(std::string_view text);

// How the header row says the file is to be read.
enum class CsvForm {
    artist_song,              // "ARTIST" and "SONG"
    artist_name_track_name,   // "ARTIST NAME" and "TRACK NAME"
    artist_names_track_name,  // "ARTIST NAME(S)" and "TRACK NAME" (Spotify playlist exporters)
    artist_title,             // "ARTIST" and "TITLE"
    columns,                  // every column that speaks of songs, music, dances, tracks or lists
};

struct CsvPlan {
    CsvForm form = CsvForm::columns;
    std::size_t artist = 0, title = 0;  // pair forms: the columns used
    std::vector<std::size_t> columns;   // column form: the columns used, in order
};

// The form of a header row (cells compared upper-cased and stripped).
CsvPlan csv_plan(const std::vector<std::string>& header);

// Placeholder answers a questionnaire column may hold instead of a song.
bool is_placeholder_answer(std::string_view cell);

struct CsvRequests {
    bool has_rows = false;           // false for an empty file: nothing to report
    std::vector<std::string> lines;  // the requests, in file order
};

// Request files and saved pages larger than this are refused unread: no
// request list is that long, and the readers need a few bytes of memory
// for each byte they read.
inline constexpr std::size_t kMaxRequestFileBytes = 64 * 1024 * 1024;

// The request lines of a CSV file's bytes, as intake receives them. Rows are
// read one at a time and only the cells that hold requests are kept.
CsvRequests csv_request_lines(std::string_view bytes);

}  // namespace djv
