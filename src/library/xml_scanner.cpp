/*
 * Reads XML in one forward pass from pieces of whatever size and hands its elements and text to a
 * handler. feed() adds the valid UTF-8 of a piece to text_, walk() reports the markup that is
 * complete, and drop_read_text() then forgets what was read. The offsets into text_ and the
 * markup_ state last between pieces, so a search goes on where it stopped. Attribute values and
 * text reach the handler undecoded; xml_attribute_value() and append_xml_text() decode them on
 * demand. finish() has to follow the last piece, since only there does a missing end count as a
 * failure.
 */
#include "library/xml_scanner.h"

#include "base/utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace djv {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The characters XML 1.0 allows. Zero, most control characters, surrogates (0xD800 to 0xDFFF),
// 0xFFFE and 0xFFFF are out, so "&#0;" and "&#xD800;" are refused.
bool is_xml_char(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The reference that starts at the "&" at `i`, appended to `out`; moves `i`
// past its ";". XML knows five names and numeric references, nothing more.
bool take_reference(std::string_view s, std::size_t& i, std::string& out) {
    // Without a ";" the reference is refused and `i` stays on the "&". With one, `i` moves on even
    // if the reference then proves bad, so callers have to stop on false.
    const std::size_t semi = s.find(';', i + 1);
    if (semi == std::string_view::npos) return false;
    const std::string_view ref = s.substr(i + 1, semi - i - 1);
    i = semi + 1;
    if (ref == "amp") return out.push_back('&'), true;
    if (ref == "lt") return out.push_back('<'), true;
    if (ref == "gt") return out.push_back('>'), true;
    if (ref == "quot") return out.push_back('"'), true;
    if (ref == "apos") return out.push_back('\''), true;
    if (ref.size() < 2 || ref[0] != '#') return false;
    // Only a small "x" marks hexadecimal, as in XML: "&#X41;" is read as decimal and fails at its
    // "X".
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    char32_t value = 0;
    for (const char c : digits) {
        const int d = hex ? hex_digit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return false;
        // "&#xE9;" gives 14, then 14 * 16 + 9 = 233, the code of "é".
        value = value * (hex ? 16 : 10) + char32_t(d);
        // Tested after each digit, so that a long row of digits cannot overflow: the value is at
        // most 0x10FFFF before the next multiplication, which fits 32 bits.
        if (value > 0x10FFFF) return false;
    }
    if (!is_xml_char(value)) return false;
    append_utf8(out, value);
    return true;
}

}  // namespace

// The first attribute of that name, still undecoded. A missing attribute and an empty one both
// give an empty view.
std::string_view raw_attribute(std::span<const XmlAttribute> attributes, std::string_view name) {
    for (const XmlAttribute& a : attributes)
        if (a.name == name) return a.raw_value;
    return {};
}

// On success `value` views either `raw` or `storage`, so both must outlive its use and `storage`
// must not be reused before then. On a bad reference it gives false and leaves `value` as it was.
bool xml_attribute_value(std::string_view raw, std::string& storage, std::string_view& value) {
    // Most values hold nothing to decode and are taken as they stand.
    const bool plain =
        std::none_of(raw.begin(), raw.end(), [](char c) { return c == '&' || c == '\t' || c == '\n' || c == '\r'; });
    if (plain) {
        value = raw;
        return true;
    }
    storage.clear();
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '&') {
            // A referenced character goes straight to `storage`: "&#10;" stays a line break, while
            // a literal one becomes a space below.
            if (!take_reference(raw, i, storage)) return false;
            continue;
        }
        // A line break of two characters is one space, as XML reads it.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        storage.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
        ++i;
    }
    value = storage;
    return true;
}

// Adds to `out` without clearing it, so that an element's text can be gathered over several calls.
// On a bad reference, what was decoded before it stays in `out`.
bool append_xml_text(std::string& out, std::string_view raw) {
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '&') {
            if (!take_reference(raw, i, out)) return false;
            continue;
        }
        if (c == '\r') {
            out.push_back('\n');
            // "\r\n" and a lone "\r" both become one "\n", the line end XML prescribes.
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return true;
}

bool XmlScanner::feed(std::string_view bytes) {
    if (ended_) return false;
    if (!carry_.empty()) {
        // A character cut in two by the last piece: finish it first.
        std::string joined = std::move(carry_);
        carry_.clear();
        joined.append(bytes);
        take(joined);
    } else {
        take(bytes);
    }
    // The views given to the handler point into text_, so the text is dropped only after the walk.
    // A handler must copy what it wants to keep.
    walk();
    drop_read_text();
    return !ended_;
}

void XmlScanner::finish() {
    // Already ended means the root was closed, the handler stopped the scan or a failure was met;
    // a cut-off file is not reported on top of that.
    if (ended_) return;
    append_valid_utf8(text_, carry_, true);
    carry_.clear();
    walk();
    // Whatever is still open was cut off.
    if (!ended_) fail();
}

void XmlScanner::take(std::string_view bytes) {
    // `used` counts the bytes dealt with; the rest begin a character. If a piece ends in E2 82,
    // the first two bytes of "€", they wait in carry_ for the AC.
    const std::size_t used = append_valid_utf8(text_, bytes, false);
    carry_.assign(bytes.substr(used));
}

void XmlScanner::walk() {
    static constexpr std::string_view kComment = "<!--", kCdata = "<![CDATA[";
    while (!ended_) {
        if (markup_ == Markup::none) {
            const std::size_t lt = text_.find('<', scan_);
            if (lt == std::string::npos) {
                // pos_ stays at the start of the text, so that a run spread over several pieces is
                // still reported as one.
                scan_ = text_.size();
                return;
            }
            // Text outside the root is passed over. A comment, an instruction or CDATA splits the
            // text around it: "a<!--x-->b" gives two calls.
            if (lt > pos_ && depth_ > 0) {
                if (!handler_.text(std::string_view(text_).substr(pos_, lt - pos_), false)) {
                    ended_ = true;
                    return;
                }
            }
            // pos_ moves up to the "<" before the returns below, so that the next walk finds the
            // same "<" without reporting the text before it twice.
            pos_ = scan_ = lt;
            const std::string_view rest = std::string_view(text_).substr(lt);
            // Which markup this is may need a few more bytes to tell.
            if (rest.size() < 2) return;
            // The search for the end begins behind the opening characters, which thus cannot serve
            // as the end too: "<!-->" does not close itself, nor does "<?>".
            std::size_t skip = 1;
            if (rest[1] == '?') {
                markup_ = Markup::instruction, skip = 2;
            } else if (rest[1] == '/') {
                markup_ = Markup::end_tag, skip = 2;
            } else if (rest[1] == '!') {
                // "<!-" or "<![CD" may still become a comment or CDATA, so the decision waits.
                // "<!D" fits neither and is a doctype at once.
                if (rest.size() < kCdata.size() && (kComment.starts_with(rest) || kCdata.starts_with(rest))) return;
                if (rest.starts_with(kComment))
                    markup_ = Markup::comment, skip = kComment.size();
                else if (rest.starts_with(kCdata))
                    markup_ = Markup::cdata, skip = kCdata.size();
                else
                    markup_ = Markup::doctype, skip = 2;
            } else {
                markup_ = Markup::tag;
            }
            lt_ = lt;
            scan_ = lt + skip;
            quote_ = 0;
            in_subset_ = false;
        }
        // When the end has not come yet, markup_ stays set and the next walk resumes here without
        // looking at the opening again.
        if (!find_markup_end()) return;

        const std::string_view whole = std::string_view(text_).substr(lt_, gt_ - lt_);
        bool go_on = true;
        switch (markup_) {
        case Markup::tag: go_on = report_tag(whole.substr(1, whole.size() - 2)); break;
        case Markup::end_tag: go_on = report_end_tag(whole.substr(2, whole.size() - 3)); break;
        case Markup::cdata:
            if (depth_ == 0) {
                fail();
                return;
            }
            // The content lies between "<![CDATA[" and "]]>". The flag tells the handler that it
            // is CDATA, where "&" stands for itself.
            go_on = handler_.text(whole.substr(kCdata.size(), whole.size() - kCdata.size() - 3), true);
            break;
        default: break;
        }
        // A false from the handler ends the scan just as a failure does, but fail() is not called
        // for it.
        if (!go_on) ended_ = true;
        markup_ = Markup::none;
        pos_ = scan_ = gt_;
    }
}

bool XmlScanner::find_markup_end() {
    const std::string_view text = text_;
    auto find_terminator = [&](std::string_view end) {
        const std::size_t at = text.find(end, scan_);
        if (at == std::string_view::npos) {
            // The terminator may be cut by the end of the piece, so its length less one is
            // searched again: with 100 bytes held and "-->" sought, the search resumes at 98. The
            // maximum keeps it from going back into the opening.
            if (text.size() >= end.size()) scan_ = std::max(scan_, text.size() - end.size() + 1);
            return false;
        }
        gt_ = at + end.size();
        return true;
    };
    switch (markup_) {
    case Markup::comment: return find_terminator("-->");
    case Markup::cdata: return find_terminator("]]>");
    case Markup::instruction: return find_terminator("?>");
    case Markup::doctype:
        // Quotes and the internal subset in brackets may hold a ">".
        for (; scan_ < text.size(); ++scan_) {
            const char c = text[scan_];
            // quote_ and in_subset_ are members because a doctype, like a quoted value in a tag,
            // may go on in the next piece.
            if (quote_) {
                if (c == quote_) quote_ = 0;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '[') {
                in_subset_ = true;
            } else if (c == ']') {
                in_subset_ = false;
            } else if (c == '>' && !in_subset_) {
                gt_ = ++scan_;
                return true;
            }
        }
        return false;
    default:
        // A tag ends at the first ">" outside its quoted values.
        for (;;) {
            if (quote_) {
                // A ">" inside a value, as in title="a>b", must not end the tag, so the search
                // jumps to the matching quote.
                const std::size_t close = text.find(quote_, scan_);
                if (close == std::string_view::npos) {
                    scan_ = text.size();
                    return false;
                }
                scan_ = close + 1;
                quote_ = 0;
            }
            const char* p = text.data() + scan_;
            const char* const end = text.data() + text.size();
            while (p != end && *p != '>' && *p != '"' && *p != '\'') ++p;
            scan_ = std::size_t(p - text.data());
            if (p == end) return false;
            if (*p == '>') {
                gt_ = scan_ + 1;
                return true;
            }
            quote_ = *p;
            ++scan_;
        }
    }
}

bool XmlScanner::report_tag(std::string_view inner) {
    bool empty = false;
    if (!inner.empty() && inner.back() == '/') {
        empty = true;
        inner.remove_suffix(1);
    }
    const std::size_t n = inner.size();
    std::size_t i = 0;
    while (i < n && !is_space(inner[i])) ++i;
    const std::string_view name = inner.substr(0, i);
    // A second root, or a tag with no name: this is no XML of ours.
    if (name.empty() || name.find_first_of("<=\"'") != std::string_view::npos || (depth_ == 0 && seen_root_)) {
        fail();
        return false;
    }
    attributes_.clear();
    for (;;) {
        const std::size_t before = i;
        while (i < n && is_space(inner[i])) ++i;
        if (i == n) break;
        // Refuses a="1"b="2": after the first value no white space was passed.
        if (i == before) return fail(), false;  // attributes are set apart by white space
        std::size_t j = i;
        while (j < n && inner[j] != '=' && !is_space(inner[j])) ++j;
        const std::string_view attribute_name = inner.substr(i, j - i);
        while (j < n && is_space(inner[j])) ++j;
        if (attribute_name.empty() || j == n || inner[j] != '=') return fail(), false;
        ++j;
        while (j < n && is_space(inner[j])) ++j;
        if (j == n || (inner[j] != '"' && inner[j] != '\'')) return fail(), false;
        const std::size_t close = inner.find(inner[j], j + 1);
        if (close == std::string_view::npos) return fail(), false;
        const std::string_view value = inner.substr(j + 1, close - j - 1);
        // XML forbids a bare "<" in a value; it has to be written as "&lt;".
        if (value.find('<') != std::string_view::npos) return fail(), false;
        attributes_.push_back({attribute_name, value});
        i = close + 1;
    }
    if (open_.size() <= depth_) open_.emplace_back();
    // The name is copied because text_ may have dropped the start tag by the time its end tag
    // comes. open_ does not shrink; only its first depth_ entries count.
    open_[depth_].assign(name);
    ++depth_;
    seen_root_ = true;
    // The root is reported at depth 1, and an element's end is reported at the same depth as its
    // start.
    if (!handler_.start_element(depth_, name, attributes_)) return false;
    if (empty) {
        // "<a/>" is reported as a start and an end. As the root it also ends the document.
        const bool go_on = handler_.end_element(depth_, name);
        if (--depth_ == 0) ended_ = true;
        return go_on;
    }
    return true;
}

bool XmlScanner::report_end_tag(std::string_view inner) {
    while (!inner.empty() && is_space(inner.back())) inner.remove_suffix(1);
    // The depth is tested first, as there is no open_[depth_ - 1] at depth 0. An end tag must name
    // the innermost open element, so "<a><b></a>" fails.
    if (depth_ == 0 || inner != open_[depth_ - 1]) {
        fail();
        return false;
    }
    const bool go_on = handler_.end_element(depth_, inner);
    // The root's end is the document's end: nothing after it is read.
    if (--depth_ == 0) ended_ = true;
    return go_on;
}

// Forgets the text before the markup being looked at, once that is at
// least half of what is held (so that a long element is not moved again
// and again).
void XmlScanner::drop_read_text() {
    // pos_ is never beyond scan_ or the open markup's lt_, so the subtractions cannot wrap. gt_
    // needs no shift: it is set anew before its next use.
    if (pos_ == 0 || pos_ < text_.size() / 2) return;
    text_.erase(0, pos_);
    scan_ -= pos_;
    if (markup_ != Markup::none) lt_ -= pos_;
    pos_ = 0;
}

// True means only that a regular file was opened and handed over. Whether its XML was whole has to
// be learned from the scanner or its handler.
bool scan_xml_file(const std::string& path, XmlScanner& scanner) {
    // Only a regular file is read. The type is looked at before the first
    // read: opening a named pipe for reading waits for a writer, so the
    // file is opened without waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A read error ends the reading like a file cut there.
    std::vector<char> piece(std::size_t(1) << 20);
    for (;;) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        // Stops at the end of the file, at a read error, or as soon as the scanner wants no more,
        // which spares reading the rest.
        if (got <= 0 || !scanner.feed(std::string_view(piece.data(), std::size_t(got)))) break;
    }
    ::close(fd);
    scanner.finish();
    return true;
}

}  // namespace djv
