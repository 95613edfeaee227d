#include "outputs/core/gig_archive.h"

#include "app/core/json_form.h"

namespace djv {
std::string write_gig_archive(const std::vector<TracklistEntry>& entries) {
    ordered_json list = ordered_json::array();
    for (const auto& entry : entries) list.push_back(entry.json());
    return write_json(list);
}

std::optional<std::vector<TracklistEntry>> read_gig_archive(std::string_view text) {
    if (!json_nesting_within(text, kGigArchiveMaxDepth)) return std::nullopt;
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
