#include "app/core/json_form.h"

namespace djv {
namespace {

void write_value(const nlohmann::ordered_json& v, std::string& out) {
    using nlohmann::ordered_json;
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

}  // namespace

std::string write_json(const nlohmann::ordered_json& value) {
    std::string out;
    write_value(value, out);
    return out;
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
