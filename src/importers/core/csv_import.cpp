/*
 * Turns the bytes of a CSV file into request lines. csv_request_lines decodes the bytes and
 * streams the cells through for_each_csv_cell: the first row goes to plan_of, which settles the
 * columns to read, and later rows become "artist - title" lines or, in the column form, the
 * separate lines of the chosen cells. parse_csv and csv_plan offer the same parsing and planning
 * for a table held in memory. The parser ends rows at LF alone, so text has to pass through
 * decode_request_file first or a CR stays in its cell.
 */
#include "importers/core/csv_import.h"

#include "base/search_key.h"
#include "base/utf8.h"

#include <QString>

#include <algorithm>
#include <utility>

namespace djv {

namespace {

// Makes header matching blind to case and outer white space: " Track Name " gives "TRACK NAME".
std::string upper_stripped(const std::string& cell) {
    return trim_unicode_space(
        QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size())).toUpper().toStdString());
}

// A cell of a pair form: one line, without outer white space.
std::string one_line(const std::string& cell) {
    // Trimming first removes outer line breaks, so the loop turns just the inner ones into spaces.
    std::string text = trim_unicode_space(cell);
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace

std::string decode_request_file(std::string_view bytes) {
    // Left in, the byte order mark would become part of the first header cell, which would then
    // not equal a name such as "ARTIST".
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // Line ends are made LF in place: the text is never held twice.
    std::string text = drop_invalid_utf8(bytes);
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            text[out++] = text[i];
            continue;
        }
        text[out++] = '\n';
        // CR LF gives one LF and a lone CR gives one too, so "a\r\r\nb" has two line ends.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    text.resize(out);
    return text;
}

namespace {

// The one CSV state machine. `on_cell(field)` is called for every cell, in
// order, with the cell's text (which it may take); `on_row_end()` at the end
// of every row, a blank line being a row without cells. Nothing of a row is
// kept here: a file of a hundred million empty cells costs no more memory
// than one.
template <typename OnCell, typename OnRowEnd>
void for_each_csv_cell(std::string_view text, OnCell&& on_cell, OnRowEnd&& on_row_end) {
    // start_record differs from start_field in two ways: a line end there is a blank line, not an
    // empty last cell, and text that ends there leaves nothing to close.
    enum class State { start_record, start_field, in_field, in_quoted, quote_in_quoted };
    std::string field;
    State state = State::start_record;
    const auto end_field = [&]() {
        on_cell(field);
        // Needed even when on_cell has moved the text out, as a moved-from string has no promised
        // content.
        field.clear();
    };
    const auto end_record = [&]() {
        on_row_end();
        state = State::start_record;
    };
    for (const char c : text) {
        switch (state) {
        case State::start_record:
            if (c == '\n') {
                on_row_end();  // a blank line: a row without cells
                break;
            }
            [[fallthrough]];
        case State::start_field:
            // A quote opens a quoted cell only as its first character; in_field keeps it as text,
            // so 12" mix stays whole.
            if (c == '"')
                state = State::in_quoted;
            else if (c == ',') {
                end_field();
                state = State::start_field;
            } else if (c == '\n') {
                end_field();
                end_record();
            } else {
                field.push_back(c);
                state = State::in_field;
            }
            break;
        case State::in_field:
            if (c == ',') {
                end_field();
                state = State::start_field;
            } else if (c == '\n') {
                end_field();
                end_record();
            } else
                field.push_back(c);
            break;
        case State::in_quoted:
            if (c == '"')
                state = State::quote_in_quoted;
            else
                field.push_back(c);
            break;
        case State::quote_in_quoted:
            if (c == '"') {
                // A doubled quote inside quotes stands for one: "a ""b""" gives a "b".
                field.push_back('"');
                state = State::in_quoted;
            } else if (c == ',') {
                end_field();
                state = State::start_field;
            } else if (c == '\n') {
                end_field();
                end_record();
            } else {
                // Text after a closing quote joins the cell, which goes on as unquoted: "ab"c
                // gives abc.
                field.push_back(c);
                state = State::in_field;
            }
            break;
        }
    }
    // Closes a last row that has no line end. "a," stops in start_field and so still gives its
    // empty second cell; an unclosed quote gives everything after it as one cell.
    if (state != State::start_record) {
        end_field();
        end_record();
    }
}

// A header's cells that say something, by column, upper-cased and stripped.
using HeaderCells = std::vector<std::pair<std::size_t, std::string>>;

CsvPlan plan_of(const HeaderCells& cells) {
    const auto find = [&cells](std::string_view name) -> std::ptrdiff_t {
        // Cells are in column order, so the leftmost of two columns with the same name wins.
        for (const auto& [column, text] : cells)
            if (text == name) return static_cast<std::ptrdiff_t>(column);
        return -1;
    };
    struct PairForm {
        CsvForm form;
        const char* artist;
        const char* title;
    };
    // Tried in this order: a header with ARTIST, TITLE and SONG is read as ARTIST and SONG.
    static constexpr PairForm kPairs[] = {
        {CsvForm::artist_song, "ARTIST", "SONG"},
        {CsvForm::artist_name_track_name, "ARTIST NAME", "TRACK NAME"},
        {CsvForm::artist_names_track_name, "ARTIST NAME(S)", "TRACK NAME"},
        {CsvForm::artist_title, "ARTIST", "TITLE"},
    };
    CsvPlan plan;
    for (const PairForm& pair : kPairs) {
        const auto a = find(pair.artist), t = find(pair.title);
        if (a < 0 || t < 0) continue;
        plan.form = pair.form;
        plan.artist = static_cast<std::size_t>(a);
        plan.title = static_cast<std::size_t>(t);
        return plan;
    }
    static constexpr std::string_view kWords[] = {"SONG", "MUSIC", "DANCE", "TRACK", "LIST"};
    // No pair matched, so columns are picked by words found anywhere in the name ("PLAYLIST"
    // counts through LIST). The break lists "SONG LIST" once, and the columns come out ascending,
    // which csv_request_lines relies on.
    for (const auto& [column, text] : cells) {
        for (std::string_view word : kWords) {
            if (text.find(word) != std::string::npos) {
                plan.columns.push_back(column);
                break;
            }
        }
    }
    return plan;
}

}  // namespace

std::vector<std::vector<std::string>> parse_csv(std::string_view text) {
    // A row is kept open ahead of its cells, so back() is valid from the first cell on. Empty text
    // gives no rows, a blank line an empty one.
    std::vector<std::vector<std::string>> rows(1);
    for_each_csv_cell(
        text, [&rows](std::string& cell) { rows.back().push_back(std::move(cell)); },
        [&rows]() { rows.emplace_back(); });
    rows.pop_back();  // the row that was opened after the last one ended
    return rows;
}

CsvPlan csv_plan(const std::vector<std::string>& header) {
    HeaderCells cells;
    for (std::size_t i = 0; i < header.size(); ++i) {
        std::string text = upper_stripped(header[i]);
        // The original index is stored, so skipped blank cells do not shift the columns after
        // them.
        if (!text.empty()) cells.emplace_back(i, std::move(text));
    }
    return plan_of(cells);
}

bool is_placeholder_answer(std::string_view cell) {
    // The whole cell has to equal the answer: "No" is a placeholder, "No Limit" is not.
    const std::string answer = unicode_lower(trim_unicode_space(cell));
    return answer == "yes" || answer == "no" || answer == "n/a" || answer == "none" || answer == "tbd";
}

CsvRequests csv_request_lines(std::string_view bytes) {
    CsvRequests result;
    std::size_t row = 0, column = 0;
    HeaderCells header;
    CsvPlan plan;
    std::size_t next_column = 0;  // column form: index into plan.columns
    std::string artist, title;    // pair form: the row's two cells
    const auto take_cell = [&](const std::string& text) {
        const std::string cell = trim_unicode_space(text);
        if (cell.empty() || is_placeholder_answer(cell)) return;
        std::size_t from = 0;
        for (;;) {
            const std::size_t cut = cell.find('\n', from);
            const std::string piece = trim_unicode_space(
                std::string_view(cell).substr(from, cut == std::string::npos ? std::string::npos : cut - from));
            // Counts characters, not bytes: a piece of two accented letters is four bytes long and
            // still dropped.
            if (utf8_length(piece) > 2) result.lines.push_back(piece);
            if (cut == std::string::npos) break;
            from = cut + 1;
        }
    };
    const auto on_cell = [&](std::string& cell) {
        if (row == 0) {
            // Empty header cells are not stored, but `column` still counts them below.
            if (!cell.empty()) {
                std::string text = upper_stripped(cell);
                if (!text.empty()) header.emplace_back(column, std::move(text));
            }
        } else if (plan.form != CsvForm::columns) {
            if (column == plan.artist) artist = cell;
            if (column == plan.title) title = cell;
        } else if (next_column < plan.columns.size() && plan.columns[next_column] == column) {
            take_cell(cell);
            ++next_column;
        }
        ++column;
    };
    const auto on_row_end = [&]() {
        result.has_rows = true;
        if (row == 0) {
            plan = plan_of(header);
            // Releases the header's memory, which clear() need not do.
            header = HeaderCells();
        } else if (plan.form != CsvForm::columns && column > std::max(plan.artist, plan.title)) {
            // At this point `column` is the row's cell count: with the artist in column 0 and the
            // title in column 3, a row needs four cells. Shorter rows and blank lines give
            // nothing, while a row with one of the two cells filled still gives a line.
            const std::string a = one_line(artist), t = one_line(title);
            if (!a.empty() || !t.empty()) result.lines.push_back(a + " - " + t);
        }
        ++row;
        column = 0;
        next_column = 0;
        // Without this a row too short to reach a column would keep the text of the row before.
        artist.clear();
        title.clear();
    };
    // The decoded text is a temporary that lives until this call returns, so the parser's view of
    // it stays valid throughout.
    for_each_csv_cell(decode_request_file(bytes), on_cell, on_row_end);
    return result;
}

}  // namespace djv
