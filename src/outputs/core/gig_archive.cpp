/*
 * Turns a tracklist into the text of one JSON array and reads such text back. parse_gig_archive
 * checks in stages: nesting depth, JSON syntax, the type of the top level, then the type of each
 * element. The first stage that fails ends the reading with a sentence built through refused.
 * read_gig_archive runs the same parse and drops the sentence.
 */
#include "outputs/core/gig_archive.h"

#include "base/json_form.h"

namespace djv {
std::string write_gig_archive(const std::vector<TracklistEntry>& entries) {
    ordered_json list = ordered_json::array();
    for (const auto& entry : entries) list.push_back(entry.to_json());
    return write_json(list);
}

std::optional<std::vector<TracklistEntry>> read_gig_archive(std::string_view text) {
    return parse_gig_archive(text).entries;
}

namespace {

// "a JSON object", "a number"...: what a value is, for a sentence.
std::string kind_of(const ordered_json& value) {
    switch (value.type()) {
    case ordered_json::value_t::object: return "a JSON object";
    case ordered_json::value_t::array: return "a list";
    case ordered_json::value_t::string: return "a text";
    case ordered_json::value_t::boolean: return "true or false";
    case ordered_json::value_t::null: return "null";
    default: return "a number";
    }
}

GigArchiveRead refused(std::string why) {
    GigArchiveRead read;
    read.error = std::move(why);
    return read;
}

}  // namespace

GigArchiveRead parse_gig_archive(std::string_view text) {
    if (!json_nesting_within(text, kGigArchiveMaxDepth))
        return refused("The file nests far deeper than any gig archive does.");
    JsonRead parsed = read_json(text);
    if (!parsed.value) {
        // Blank text is told apart only once parsing has failed; the four characters are the
        // whitespace JSON itself allows.
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return refused("The file is empty.");
        // The parser counts bytes from 1 and reports one past the end when
        // the text breaks off.
        if (parsed.error_byte > text.size())
            return refused("The file is not valid JSON: it breaks off after " + std::to_string(text.size()) +
                           " bytes, so it was probably cut short.");
        // The error lies inside the text here: "[1,x]" has 5 bytes and fails at byte 4, whereas
        // "[1," fails past its 3 bytes and counts as cut short.
        return refused("The file is not valid JSON (the error is at byte " + std::to_string(parsed.error_byte) +
                       "): it may be damaged, or not a gig archive at all.");
    }
    ordered_json& doc = *parsed.value;
    if (!doc.is_array()) return refused("The file holds " + kind_of(doc) + ", not a list of tracks.");
    std::vector<TracklistEntry> entries;
    entries.reserve(doc.size());
    for (std::size_t i = 0; i < doc.size(); ++i) {
        // One element of another type refuses the whole archive, and the entries already gathered
        // are dropped. The sentence counts from 1, so index 0 is "Entry 1".
        if (!doc[i].is_object())
            return refused("Entry " + std::to_string(i + 1) + " of the list is " + kind_of(doc[i]) + ", not a track.");
        // Each element is visited once and the document belongs to this call, so its objects can
        // be moved out rather than copied.
        entries.emplace_back(std::move(doc[i]));
    }
    GigArchiveRead read;
    read.entries = std::move(entries);
    return read;
}

}  // namespace djv
