#include "outputs/core/gig_archive.h"

#include "app/core/json_form.h"

namespace djv {
namespace {

// Deepest bracket nesting of a JSON text, strings skipped. Cheap and linear;
// it need not judge validity, the parser does that.
int nesting_depth(std::string_view text, int stop_above) {
    int depth = 0, deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > stop_above) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::string write_gig_archive(const std::vector<TracklistEntry>& entries) {
    ordered_json list = ordered_json::array();
    for (const auto& entry : entries) list.push_back(entry.json());
    return write_json(list);
}

std::optional<std::vector<TracklistEntry>> read_gig_archive(std::string_view text) {
    if (nesting_depth(text, kGigArchiveMaxDepth) > kGigArchiveMaxDepth) return std::nullopt;
    ordered_json doc = ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
    std::vector<TracklistEntry> entries;
    entries.reserve(doc.size());
    for (auto& element : doc) {
        if (!element.is_object()) return std::nullopt;
        entries.emplace_back(std::move(element));
    }
    return entries;
}

}  // namespace djv
