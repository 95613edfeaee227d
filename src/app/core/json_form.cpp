#include "app/core/json_form.h"

#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace djv {
namespace {

using nlohmann::ordered_json;

void write_value(const ordered_json& v, std::string& out) {
    switch (v.type()) {
    case ordered_json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            // Member names go through the same escaping as string values.
            out += ordered_json(it.key()).dump(-1, ' ', true, ordered_json::error_handler_t::replace);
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
    default:
        // Scalars: nlohmann's ASCII mode already writes lower-case \uXXXX
        // escapes with surrogate pairs and leaves "/" alone; invalid UTF-8
        // becomes U+FFFD instead of aborting the whole write.
        out += v.dump(-1, ' ', true, ordered_json::error_handler_t::replace);
        break;
    }
}

// Builds the document from nlohmann's SAX events. nlohmann's own builder
// looks each member name up in the ordered map it is filling, a linear
// search, so an object of n members took n^2/2 string comparisons; here
// members are gathered with a hash index and moved into the map once.
class OrderedBuilder {
public:
    bool null() { return add(ordered_json(nullptr)); }
    bool boolean(bool v) { return add(ordered_json(v)); }
    bool number_integer(ordered_json::number_integer_t v) { return add(ordered_json(v)); }
    bool number_unsigned(ordered_json::number_unsigned_t v) { return add(ordered_json(v)); }
    bool number_float(ordered_json::number_float_t v, const std::string&) { return add(ordered_json(v)); }
    bool string(std::string& v) { return add(ordered_json(std::move(v))); }
    bool binary(ordered_json::binary_t& v) { return add(ordered_json(std::move(v))); }

    bool start_object(std::size_t) {
        open_.push_back(Open{true, ordered_json(), {}, {}, {}});
        return true;
    }
    bool key(std::string& v) {
        open_.back().key = std::move(v);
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
    OrderedBuilder builder;
    JsonRead read;
    if (ordered_json::sax_parse(text, &builder)) read.value = builder.take_result();
    else read.error_byte = builder.error_byte();
    return read;
}

bool json_nesting_within(std::string_view text, int max_depth) {
    int depth = 0;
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
            if (++depth > max_depth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace djv
