#include "library/vdj_reader.h"

#include "base/html_decode.h"
#include "base/utf8.h"
#include "library/clean_mac_path.h"
#include "library/database_common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace djv {

std::optional<std::string> vdj_tempo_text(std::string_view text) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);

    // Strict decimal grammar: [sign] (digits [. [digits]] | . digits) [e [sign] digits]
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t number_start = i;
    std::size_t int_digits = 0, frac_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++int_digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++frac_digits;
    }
    if (int_digits + frac_digits == 0) return std::nullopt;
    const std::size_t mantissa_end = i;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
        std::size_t exp_digits = 0;
        while (i < text.size() && is_digit(text[i])) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            ++i, ++exp_digits;
        }
        if (exp_digits == 0) return std::nullopt;
        if (exp_negative) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;

    const std::string_view number = text.substr(number_start);
    double value = 0.0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large is no finite number; too small reads as zero. Which one
        // it is shows in the decimal exponent of the first non-zero digit.
        long long magnitude = exponent;
        const std::string_view mantissa = text.substr(number_start, mantissa_end - number_start);
        const std::size_t dot = mantissa.find('.');
        const std::size_t first_nonzero = mantissa.find_first_not_of("0.");
        if (first_nonzero == std::string_view::npos) {
            value = 0.0;
        } else {
            const long long point =
                dot == std::string_view::npos ? static_cast<long long>(mantissa.size()) : static_cast<long long>(dot);
            long long pos = static_cast<long long>(first_nonzero);
            magnitude += point - pos - (pos < point ? 1 : 0);
            if (magnitude > 0) return std::nullopt;
            value = 0.0;
        }
    } else if (res.ec != std::errc() || res.ptr != number.data() + number.size()) {
        return std::nullopt;
    }
    if (negative) value = -value;
    if (!std::isfinite(value)) return std::nullopt;

    // VirtualDJ stores the beat period in seconds rather than beats per
    // minute; no real tempo lies below 5.
    if (value > 0.0 && value < 5.0) value = 60.0 / value;
    // A period too small to be one ("1e-308") is a number but no tempo:
    // that song has none, and the file reads on.
    if (!std::isfinite(value)) return std::string();

    // Nearest whole number, halves to even.
    double whole = std::floor(value);
    const double diff = value - whole;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    if (whole == 0.0) return std::string("0");
    char buf[400];
    const auto out = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    return std::string(buf, out.ptr);
}

namespace {

constexpr std::string_view kSongOpen = "<Song FilePath=\"";
constexpr std::string_view kSongClose = "</Song>";

// The first `name` + '"' + one or more non-quote characters + '"' in `inner`;
// empty when there is none.
std::string_view attribute(std::string_view inner, std::string_view name_with_quote) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = inner.find(name_with_quote, from);
        if (at == std::string_view::npos) return {};
        const std::size_t value = at + name_with_quote.size();
        const std::size_t quote = inner.find('"', value);
        if (quote == std::string_view::npos) return {};  // no later place can close either
        if (quote > value) return inner.substr(value, quote - value);
        from = at + 1;
    }
}

// An attribute value as VirtualDJ wrote it, its character references
// decoded once, the way the stored path's are ("&amp;amp;" is "&amp;").
// Most values hold no "&" and are taken as they stand, without a copy.
std::string_view decoded(std::string_view value, std::string& storage) {
    if (value.find('&') == std::string_view::npos) return value;
    storage = decode_html_references(value);
    return storage;
}

}  // namespace

namespace {

// Reads a VirtualDJ database given in pieces, so that a big file never sits
// in memory whole: the text is kept from the song being read on. Invalid
// bytes are dropped as the pieces come, before anything is looked for.
//
// Every search moves forward only, and a search that finds nothing in the
// whole text ends the walk (no later song could succeed where it failed), so
// the file is read in one pass whatever it holds. A search that finds
// nothing yet waits for the next piece and then goes on where it stopped.
class VdjReader {
public:
    explicit VdjReader(LibrarySink& sink) : sink_(sink) {}

    // The next bytes of the file. False once the reading has ended.
    bool feed(std::string_view bytes) {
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
        walk(false);
        drop_read_text();
        return !ended_;
    }

    std::size_t added() const { return added_; }

    // The reading ends here, the index completed.
    std::size_t finish() {
        if (!ended_) {
            append_valid_utf8(text_, carry_, true);
            carry_.clear();
            walk(true);
            ended_ = true;
        }
        sink_.database.complete_index();
        return added_;
    }

private:
    enum class Stage { open, quote, close };

    void take(std::string_view bytes) {
        const std::size_t used = append_valid_utf8(text_, bytes, false);
        carry_.assign(bytes.substr(used));
    }

    void walk(bool at_end) {
        const std::string_view text = text_;
        for (;;) {
            if (stage_ == Stage::open) {
                const std::size_t open = text.find(kSongOpen, scan_);
                if (open == std::string_view::npos) {
                    if (at_end)
                        ended_ = true;
                    else if (text.size() >= kSongOpen.size())
                        scan_ = std::max(scan_, text.size() - kSongOpen.size() + 1);
                    return;
                }
                open_ = open;
                stage_ = Stage::quote;
                scan_ = open + kSongOpen.size();
            }
            if (stage_ == Stage::quote) {
                const std::size_t path_begin = open_ + kSongOpen.size();
                const std::size_t path_end = text.find('"', scan_);
                if (path_end == std::string_view::npos) {
                    if (at_end)
                        ended_ = true;
                    else
                        scan_ = text.size();
                    return;
                }
                if (path_end == path_begin) {  // empty path: no song here
                    stage_ = Stage::open;
                    scan_ = open_ + 1;
                    continue;
                }
                path_end_ = path_end;
                stage_ = Stage::close;
                scan_ = path_end + 1;
            }
            // Stage::close
            const std::size_t close_at = text.find(kSongClose, scan_);
            if (close_at == std::string_view::npos) {
                if (at_end)
                    ended_ = true;
                else if (text.size() >= kSongClose.size())
                    scan_ = std::max(scan_, text.size() - kSongClose.size() + 1);
                return;
            }
            const std::size_t path_begin = open_ + kSongOpen.size();
            const std::size_t inner_begin = path_end_ + 1;
            song(text.substr(path_begin, path_end_ - path_begin), text.substr(inner_begin, close_at - inner_begin));
            stage_ = Stage::open;
            scan_ = close_at + kSongClose.size();
            if (ended_) return;
        }
    }

    void song(std::string_view stored_path, std::string_view inner) {
        maybe_tick(sink_, counter_);
        const std::string path = clean_mac_path(stored_path);
        std::string bpm;
        std::string tempo_text;
        const std::string_view tempo = decoded(attribute(inner, "Bpm=\""), tempo_text);
        if (!tempo.empty()) {
            auto value = vdj_tempo_text(tempo);
            if (!value) {
                // Not a number: the rest of the file is not read, unless the
                // song is one the library holds already (then it is skipped
                // before its tempo is looked at).
                if (!sink_.knows(path)) ended_ = true;
                return;
            }
            bpm = std::move(*value);
        }
        std::string artist, title, key;
        if (!sink_.claim(path)) {
            sink_.fill_known(path, bpm, decoded(attribute(inner, "Key=\""), key));
            return;
        }

        TrackView t;
        t.artist = decoded(attribute(inner, "Author=\""), artist);
        t.title = decoded(attribute(inner, "Title=\""), title);
        t.bpm = bpm;
        t.key = decoded(attribute(inner, "Key=\""), key);
        const std::string search_key = database_search_key(t.artist, t.title, path);
        t.search_key = search_key;
        t.path = path;
        sink_.append_claimed(t);
        ++added_;
    }

    // Forgets the text before the song being looked for, once that is at
    // least half of what is held (so that a long song is not moved again
    // and again).
    void drop_read_text() {
        const std::size_t keep_from = stage_ == Stage::open ? scan_ : open_;
        if (keep_from == 0 || keep_from < text_.size() / 2) return;
        text_.erase(0, keep_from);
        scan_ -= keep_from;
        if (stage_ != Stage::open) {
            open_ -= keep_from;
            path_end_ -= keep_from;
        }
    }

    LibrarySink& sink_;
    std::string text_;   // valid UTF-8, from the song being looked for on
    std::string carry_;  // the start of a character cut off by the last piece
    Stage stage_ = Stage::open;
    std::size_t scan_ = 0;  // where the current search goes on
    std::size_t open_ = 0, path_end_ = 0;
    bool ended_ = false;
    std::size_t added_ = 0;
    unsigned counter_ = 0;
};

}  // namespace

std::size_t parse_vdj_text(std::string_view text, LibrarySink& sink) {
    VdjReader reader(sink);
    reader.feed(text);
    return reader.finish();
}

std::size_t detail::parse_vdj_pieces(std::string_view text, std::size_t piece_size, LibrarySink& sink) {
    VdjReader reader(sink);
    for (std::size_t at = 0; at < text.size(); at += piece_size)
        if (!reader.feed(text.substr(at, piece_size))) break;
    return reader.finish();
}

std::size_t parse_vdj(const std::string& xml_path, LibrarySink& sink) {
    // Only a regular file is read. The type is looked at before the first
    // read: opening a named pipe for reading waits for a writer, so the
    // file is opened without waiting, and a folder of that name opens on
    // some systems and reports a nonsense size.
    const int fd = ::open(xml_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return 0;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Read in pieces, to its end (a file that grew since it was measured
    // included). A read error ends the reading; the songs read before it
    // stay.
    VdjReader reader(sink);
    std::vector<char> piece(std::size_t(1) << 20);
    for (;;) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || !reader.feed(std::string_view(piece.data(), std::size_t(got)))) break;
    }
    ::close(fd);
    return reader.finish();
}

}  // namespace djv
