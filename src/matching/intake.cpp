#include "matching/intake.h"

#include "matching/search_key.h"

namespace djv {

bool is_dnp(const std::vector<std::string>& dnp_keys, std::string_view search_key) {
    for (const std::string& k : dnp_keys) {
        if (search_key.find(k) != std::string_view::npos ||
            std::string_view(k).find(search_key) != std::string_view::npos)
            return true;
    }
    return false;
}

std::vector<std::string> dnp_keys_from_text(std::string_view box_text) {
    std::vector<std::string> keys;
    const std::string text = trim_unicode_space(box_text);
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        const std::string_view line =
            std::string_view(text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Lines of two characters or fewer are list debris ("1.", "--"), not titles.
        if (utf8_length(trim_unicode_space(line)) > 2) {
            std::string key = clean_search_key(line);
            if (key.size() >= 2) keys.push_back(std::move(key));
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return keys;
}

std::optional<TracklistEntry> make_intake_entry(std::string_view original_text,
                                                const Library& database,
                                                const std::vector<std::string>& dnp_keys) {
    if (trim_unicode_space(original_text).empty()) return std::nullopt;
    const std::string original(original_text);
    const std::string target_key =
        clean_search_key(strip_numbering_prefix(unicode_lower(original_text)));
    // Too short to mean anything: kept as a request to fill by hand, and not
    // held against the do-not-play list (an empty key lies inside every key).
    if (target_key.size() < 2) return TracklistEntry::unmatched(original);
    if (is_dnp(dnp_keys, target_key)) return TracklistEntry::blocked(original);
    const std::vector<Candidate> candidates = get_matches(database, original_text);
    if (candidates.empty()) return TracklistEntry::unmatched(original);
    return TracklistEntry::matched(original, candidates);
}

}  // namespace djv
