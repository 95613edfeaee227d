/*
 * Turns typed text into tracklist entries and keeps requests that hit the do-not-play list out of
 * the ranking. dnp_keys_from_text builds a DnpList from the box, and make_intake_entry tests a
 * request against it before asking get_matches for candidates. Registered lines and requests go
 * through the same two_sided_keys split, so they meet whichever order their sides were typed in.
 * Nothing is kept between calls: the caller holds the list and the library.
 */
#include "matching/intake.h"

#include "base/search_key.h"
#include "matching/ranking.h"

#include <QString>

namespace djv {
namespace {

// Positions outside the text count as no space, so two_sided_keys can look at i - 1 and i + 2
// without bounds checks, and a text that opens with "by " is not split there.
bool is_space_at(const QString& s, qsizetype i) {
    return i >= 0 && i < s.size() && is_unicode_space(char32_t(s[i].unicode()));
}

}  // namespace

bool is_dnp(const std::vector<std::string>& dnp_keys, std::string_view search_key) {
    for (const std::string& k : dnp_keys) {
        // Either direction blocks: a registered "abba" stops "abbawaterloo", and a registered
        // "abbawaterloo" stops a bare "abba". An empty string on either side would match
        // everything, so callers keep keys under two characters out.
        if (search_key.find(k) != std::string_view::npos ||
            std::string_view(k).find(search_key) != std::string_view::npos)
            return true;
    }
    return false;
}

bool is_dnp(const DnpList& dnp, std::string_view search_key) {
    return is_dnp(dnp.keys, search_key) || is_dnp(dnp.side_keys, search_key);
}

std::vector<std::string> two_sided_keys(std::string_view text) {
    // Every separator and every Unicode space lies in the BMP, so UTF-16
    // positions are enough to find them.
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    qsizetype cut = -1, cut_length = 0;
    for (qsizetype i = 0; i < s.size() && cut < 0; ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'-' && (is_space_at(s, i - 1) || is_space_at(s, i + 1))) {
            cut = i, cut_length = 1;
        } else if (c == u'\u2013' || c == u'\u2014') {
            cut = i, cut_length = 1;
        } else if ((c == u'b' || c == u'B') && i + 1 < s.size() && (s[i + 1] == u'y' || s[i + 1] == u'Y') &&
                   is_space_at(s, i - 1) && is_space_at(s, i + 2)) {
            // Both letters are cut away, so this "by" ends up in neither key.
            cut = i, cut_length = 2;
        }
    }
    std::vector<std::string> keys;
    if (cut < 0) return keys;
    const QString a = s.left(cut);
    const QString b = s.mid(cut + cut_length);
    for (const QString& joined : {a + u' ' + b, b + u' ' + a}) {
        std::string key = clean_search_key(joined.toStdString());
        if (key.size() >= 2) keys.push_back(std::move(key));
    }
    return keys;
}

DnpList dnp_keys_from_text(std::string_view box_text) {
    DnpList dnp;
    const std::string text = trim_unicode_space(box_text);
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        const std::string_view line =
            std::string_view(text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        const std::string trimmed = trim_unicode_space(line);
        // Lines of two characters or fewer are list debris ("1.", "--"), not titles.
        if (utf8_length(trimmed) > 2) {
            std::string key = clean_search_key(line);
            // A line of symbols alone can leave an empty key, which would block every request if
            // it were registered.
            if (key.size() >= 2) {
                dnp.keys.push_back(std::move(key));
                dnp.lines.push_back(trimmed);
                // The line's own key keeps its numbering; its sides do not,
                // as a request's do not.
                for (std::string& k : two_sided_keys(strip_numbering_prefix(trimmed)))
                    dnp.side_keys.push_back(std::move(k));
            }
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return dnp;
}

bool blocked_by_dnp(const DnpList& dnp, const std::string& target_text, const std::string& target_key) {
    if (dnp.empty()) return false;
    if (is_dnp(dnp, target_key)) return true;
    // A registered "Artist - Song" has the key "artistsong". The request "song by artist" has
    // "songbyartist", which misses it; only its swapped sides give "artistsong".
    for (const std::string& key : two_sided_keys(target_text))
        if (is_dnp(dnp, key)) return true;
    return false;
}

std::optional<TracklistEntry> make_intake_entry(std::string_view original_text, const Library& database,
                                                const DnpList& dnp) {
    if (trim_unicode_space(original_text).empty()) return std::nullopt;
    const std::string original(original_text);
    const std::string target_text = strip_numbering_prefix(unicode_lower(original_text));
    const std::string target_key = clean_search_key(target_text);
    // Too short to mean anything: kept as a request to fill by hand, and not
    // held against the do-not-play list (an empty key lies inside every key).
    if (target_key.size() < 2) return TracklistEntry::unmatched(original);
    // Comes before the ranking, so no candidates are looked up for a blocked request.
    if (blocked_by_dnp(dnp, target_text, target_key)) return TracklistEntry::blocked(original);
    const std::vector<Candidate> candidates = get_matches(database, original_text);
    if (candidates.empty()) return TracklistEntry::unmatched(original);
    return TracklistEntry::matched(original, candidates);
}

}  // namespace djv
