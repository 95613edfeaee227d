/*
 * Keeps secrets as name and value pairs in a list searched from the front; write replaces an
 * existing entry, so a name occurs at most once and read can stop at its first match.
 */
#include "platform/platform.h"

namespace djv {

std::optional<QString> MemoryCredentialStore::read(const QString& name) {
    for (const auto& [key, value] : values_) {
        if (key == name) return value;
    }
    return std::nullopt;
}

bool MemoryCredentialStore::write(const QString& name, const QString& value) {
    for (auto& entry : values_) {
        if (entry.first == name) {
            entry.second = value;
            return true;
        }
    }
    values_.append({name, value});
    return true;
}

bool MemoryCredentialStore::remove(const QString& name) {
    // An unknown name removes nothing and still counts as success.
    values_.removeIf([&](const QPair<QString, QString>& entry) { return entry.first == name; });
    return true;
}

}  // namespace djv
