#include "base/json_form.h"

#include "base/utf8.h"

#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace djv {
namespace {

using nlohmann::ordered_json;

constexpr char kHexDigits[] = "0123456789abcdef";

// nlohmann's ASCII mode already writes lower-case \uXXXX escapes with
// surrogate pairs and leaves "/" alone.
std::string ascii_dump(const ordered_json& v) { return v.dump(-1, ' ', true, ordered_json::error_handler_t::replace); }

// Text that is not valid UTF-8: the valid runs go through nlohmann as any
// text does, and each byte that is not part of valid UTF-8 stands as its
// own lone surrogate, so that a file name which is not UTF-8 still names
// its file once read back.
void write_bytes(std::string_view s, std::string& out) {
    const auto write_valid = [&out](std::string_view run) {
        if (run.empty()) return;
        const std::string quoted = ascii_dump(ordered_json(std::string(run)));
        out.append(quoted, 1, quoted.size() - 2);
    };
    out += '"';
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = valid_utf8_sequence(s, i)) {
            i += n;
            continue;
        }
        write_valid(s.substr(run_start, i - run_start));
        const auto byte = static_cast<unsigned char>(s[i]);
        out += "\\udc";
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0xF];
        run_start = ++i;
    }
    write_valid(s.substr(run_start));
    out += '"';
}

void write_value(const ordered_json& v, std::string& out) {
    switch (v.type()) {
    case ordered_json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            // Member names go through the same escaping as string values.
            if (is_valid_utf8(it.key()))
                out += ascii_dump(ordered_json(it.key()));
            else
                write_bytes(it.key(), out);
            out += ": ";
            write_value(it.value(), out);
        }
        out += '}';
        break;
    }
    case ordered_json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& e : v) {
            if (!first) out += ", ";
            first = false;
            write_value(e, out);
        }
        out += ']';
        break;
    }
    case ordered_json::value_t::string: {
        const auto& text = v.get_ref<const ordered_json::string_t&>();
        if (is_valid_utf8(text))
            out += ascii_dump(v);
        else
            write_bytes(text, out);
        break;
    }
    default: out += ascii_dump(v); break;
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a \uXXXX escape whose backslash is at `i`, or -1.
long escape_unit(std::string_view text, std::size_t i) {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
    long unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = hex_value(text[k]);
        if (h < 0) return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

bool is_high_surrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool is_escaped_byte(long unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// The text of a string literal's inside, decoded as nlohmann decodes it,
// except that an escaped byte gives that byte. Only called on literals the
// parser accepts once their escaped bytes are made harmless, so anything
// unexpected here makes the whole read fail anyway.
std::string decode_literal(std::string_view inside) {
    std::string out;
    out.reserve(inside.size());
    for (std::size_t i = 0; i < inside.size();) {
        if (inside[i] != '\\' || i + 1 >= inside.size()) {
            out += inside[i++];
            continue;
        }
        switch (inside[i + 1]) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            const long unit = escape_unit(inside, i);
            const long low = is_high_surrogate(unit) ? escape_unit(inside, i + 6) : -1;
            if (is_low_surrogate(low)) {
                append_utf8(out, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                i += 12;
            } else if (is_escaped_byte(unit)) {
                out += static_cast<char>(unit & 0xFF);
                i += 6;
            } else {
                append_utf8(out, static_cast<char32_t>(unit < 0 ? 0xFFFD : unit));
                i += 6;
            }
            continue;
        }
        default: out += inside[i + 1]; break;  // " \ and /
        }
        i += 2;
    }
    return out;
}

// nlohmann's parser refuses lone surrogates. Each literal that holds an
// escaped byte is decoded here, and its escaped bytes are turned into
// \ufffd (same length, so error positions stay right) for the parser,
// whose string for that literal is then swapped for the decoded one.
struct EscapedBytes {
    std::string text;                                           // empty when nothing was changed
    std::vector<std::pair<std::size_t, std::string>> literals;  // literal number, its decoded text
};

EscapedBytes find_escaped_bytes(std::string_view text) {
    EscapedBytes found;
    std::size_t literal = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        const std::size_t start = i + 1;
        std::vector<std::size_t> escaped;
        std::size_t k = start;
        for (; k < text.size() && text[k] != '"'; ++k) {
            if (text[k] != '\\') continue;
            const long unit = escape_unit(text, k);
            if (is_high_surrogate(unit) && is_low_surrogate(escape_unit(text, k + 6))) {
                k += 11;
            } else if (is_escaped_byte(unit)) {
                escaped.push_back(k);
                k += 5;
            } else {
                ++k;
            }
        }
        if (k >= text.size()) break;  // never closed: the parser says so
        if (!escaped.empty()) {
            if (found.text.empty()) found.text.assign(text);
            for (std::size_t at : escaped) found.text.replace(at + 2, 4, "fffd");
            found.literals.emplace_back(literal, decode_literal(text.substr(start, k - start)));
        }
        ++literal;
        i = k;
    }
    return found;
}

// Builds the document from nlohmann's SAX events. nlohmann's own builder
// looks each member name up in the ordered map it is filling, a linear
// search, so an object of n members took n^2/2 string comparisons; here
// members are gathered with a hash index and moved into the map once.
class OrderedBuilder {
public:
    explicit OrderedBuilder(std::vector<std::pair<std::size_t, std::string>> escaped_literals)
        : escaped_(std::move(escaped_literals)) {}

    bool null() { return add(ordered_json(nullptr)); }
    bool boolean(bool v) { return add(ordered_json(v)); }
    bool number_integer(ordered_json::number_integer_t v) { return add(ordered_json(v)); }
    bool number_unsigned(ordered_json::number_unsigned_t v) { return add(ordered_json(v)); }
    bool number_float(ordered_json::number_float_t v, const std::string&) { return add(ordered_json(v)); }
    bool string(std::string& v) { return add(ordered_json(take_literal(v))); }
    bool binary(ordered_json::binary_t& v) { return add(ordered_json(std::move(v))); }

    bool start_object(std::size_t) {
        open_.push_back(Open{true, ordered_json(), {}, {}, {}});
        return true;
    }
    bool key(std::string& v) {
        open_.back().key = take_literal(v);
        return true;
    }
    bool end_object() {
        Open& o = open_.back();
        ordered_json object(ordered_json::value_t::object);
        // The ordered map is a vector underneath: appending skips its lookup,
        // and the names are already unique.
        auto& members = static_cast<ordered_json::object_t::Container&>(object.get_ref<ordered_json::object_t&>());
        members.reserve(o.members.size());
        for (auto& [name, value] : o.members) members.emplace_back(std::move(name), std::move(value));
        open_.pop_back();
        return add(std::move(object));
    }
    bool start_array(std::size_t) {
        open_.push_back(Open{false, ordered_json::array(), {}, {}, {}});
        return true;
    }
    bool end_array() {
        ordered_json array = std::move(open_.back().array);
        open_.pop_back();
        return add(std::move(array));
    }
    bool parse_error(std::size_t position, const std::string&, const ordered_json::exception&) {
        error_byte_ = position;
        return false;
    }

    ordered_json take_result() { return std::move(result_); }
    std::size_t error_byte() const { return error_byte_; }

private:
    struct Open {
        bool is_object;
        ordered_json array;  // null for an object
        std::vector<std::pair<std::string, ordered_json>> members;
        // Name hash to member number, built once an object is large; the
        // names themselves are only kept in `members`.
        std::unordered_multimap<std::size_t, std::size_t> index;
        std::string key;
    };
    static constexpr std::size_t kIndexFrom = 16;

    // Every string literal of the text is one key or string event, in order.
    std::string take_literal(std::string& parsed) {
        const std::size_t number = literals_seen_++;
        if (next_escaped_ < escaped_.size() && escaped_[next_escaped_].first == number)
            return std::move(escaped_[next_escaped_++].second);
        return std::move(parsed);
    }

    bool add(ordered_json value) {
        if (open_.empty()) {
            result_ = std::move(value);
            return true;
        }
        Open& o = open_.back();
        if (!o.is_object) {
            o.array.push_back(std::move(value));
            return true;
        }
        // A repeated name keeps its first place and takes the new value,
        // as nlohmann's own reading does.
        if (o.members.size() < kIndexFrom) {
            for (auto& member : o.members) {
                if (member.first == o.key) {
                    member.second = std::move(value);
                    return true;
                }
            }
        } else {
            const std::hash<std::string_view> hash;
            if (o.index.empty()) {
                o.index.reserve(o.members.size() * 2);
                for (std::size_t i = 0; i < o.members.size(); ++i) o.index.emplace(hash(o.members[i].first), i);
            }
            const std::size_t h = hash(o.key);
            for (auto [at, end] = o.index.equal_range(h); at != end; ++at) {
                if (o.members[at->second].first == o.key) {
                    o.members[at->second].second = std::move(value);
                    return true;
                }
            }
            o.index.emplace(h, o.members.size());
        }
        o.members.emplace_back(std::move(o.key), std::move(value));
        return true;
    }

    std::vector<std::pair<std::size_t, std::string>> escaped_;
    std::size_t next_escaped_ = 0;
    std::size_t literals_seen_ = 0;
    std::vector<Open> open_;
    ordered_json result_;
    std::size_t error_byte_ = 0;
};

}  // namespace

std::string write_json(const ordered_json& value) {
    std::string out;
    write_value(value, out);
    return out;
}

JsonRead read_json(std::string_view text) {
    EscapedBytes escaped = find_escaped_bytes(text);
    const std::string_view parsed = escaped.literals.empty() ? text : std::string_view(escaped.text);
    OrderedBuilder builder(std::move(escaped.literals));
    JsonRead read;
    if (ordered_json::sax_parse(parsed, &builder))
        read.value = builder.take_result();
    else
        read.error_byte = builder.error_byte();
    return read;
}

bool json_nesting_within(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace djv
