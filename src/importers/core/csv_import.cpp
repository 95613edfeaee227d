#include "importers/core/csv_import.h"

#include "importers/core/utf8.h"
#include "matching/search_key.h"

#include <QString>

#include <algorithm>

namespace djv {

namespace {

std::string upper_stripped(const std::string& cell) {
    return trim_unicode_space(QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size())).toUpper().toStdString());
}

// A cell of a pair form: one line, without outer white space.
std::string one_line(const std::string& cell) {
    std::string text = trim_unicode_space(cell);
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace

std::string decode_request_file(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::string valid = drop_invalid_utf8(bytes);
    std::string text;
    text.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        if (valid[i] != '\r') {
            text.push_back(valid[i]);
            continue;
        }
        text.push_back('\n');
        if (i + 1 < valid.size() && valid[i + 1] == '\n') ++i;
    }
    return text;
}

std::vector<std::vector<std::string>> parse_csv(std::string_view text) {
    enum class State { start_record, start_field, in_field, in_quoted, quote_in_quoted };
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    State state = State::start_record;
    const auto end_field = [&]() {
        row.push_back(std::move(field));
        field.clear();
    };
    const auto end_record = [&]() {
        rows.push_back(std::move(row));
        row.clear();
        state = State::start_record;
    };
    for (const char c : text) {
        switch (state) {
        case State::start_record:
            if (c == '\n') {
                rows.emplace_back();  // a blank line: a row without cells
                break;
            }
            [[fallthrough]];
        case State::start_field:
            if (c == '"') state = State::in_quoted;
            else if (c == ',') { end_field(); state = State::start_field; }
            else if (c == '\n') { end_field(); end_record(); }
            else { field.push_back(c); state = State::in_field; }
            break;
        case State::in_field:
            if (c == ',') { end_field(); state = State::start_field; }
            else if (c == '\n') { end_field(); end_record(); }
            else field.push_back(c);
            break;
        case State::in_quoted:
            if (c == '"') state = State::quote_in_quoted;
            else field.push_back(c);
            break;
        case State::quote_in_quoted:
            if (c == '"') { field.push_back('"'); state = State::in_quoted; }
            else if (c == ',') { end_field(); state = State::start_field; }
            else if (c == '\n') { end_field(); end_record(); }
            else { field.push_back(c); state = State::in_field; }
            break;
        }
    }
    if (state != State::start_record) {
        end_field();
        end_record();
    }
    return rows;
}

CsvPlan csv_plan(const std::vector<std::string>& header) {
    std::vector<std::string> cells;
    cells.reserve(header.size());
    for (const std::string& h : header) cells.push_back(upper_stripped(h));
    const auto find = [&cells](std::string_view name) -> std::ptrdiff_t {
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i] == name) return static_cast<std::ptrdiff_t>(i);
        return -1;
    };
    struct PairForm {
        CsvForm form;
        const char* artist;
        const char* title;
    };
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
    for (std::size_t i = 0; i < cells.size(); ++i) {
        for (std::string_view word : kWords) {
            if (cells[i].find(word) != std::string::npos) {
                plan.columns.push_back(i);
                break;
            }
        }
    }
    return plan;
}

bool is_placeholder_answer(std::string_view cell) {
    const std::string answer = unicode_lower(trim_unicode_space(cell));
    return answer == "yes" || answer == "no" || answer == "n/a" || answer == "none" || answer == "tbd";
}

CsvRequests csv_request_lines(std::string_view bytes) {
    const std::vector<std::vector<std::string>> rows = parse_csv(decode_request_file(bytes));
    CsvRequests result;
    if (rows.empty()) return result;
    result.has_rows = true;
    const CsvPlan plan = csv_plan(rows.front());
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        if (plan.form != CsvForm::columns) {
            if (row.size() <= std::max(plan.artist, plan.title)) continue;
            const std::string artist = one_line(row[plan.artist]);
            const std::string title = one_line(row[plan.title]);
            if (artist.empty() && title.empty()) continue;
            result.lines.push_back(artist + " - " + title);
            continue;
        }
        for (const std::size_t c : plan.columns) {
            if (c >= row.size()) break;  // the columns are in order: none further is in this row
            const std::string cell = trim_unicode_space(row[c]);
            if (cell.empty() || is_placeholder_answer(cell)) continue;
            std::size_t from = 0;
            for (;;) {
                const std::size_t cut = cell.find('\n', from);
                const std::string piece =
                    trim_unicode_space(std::string_view(cell).substr(from, cut == std::string::npos ? std::string::npos : cut - from));
                if (utf8_length(piece) > 2) result.lines.push_back(piece);
                if (cut == std::string::npos) break;
                from = cut + 1;
            }
        }
    }
    return result;
}

}  // namespace djv
