#include "app/dj_vantorel.h"

#include "app/core/file_write.h"
#include "app/core/settings.h"

#include <QFile>
#include <QFileInfo>

namespace djv {

ordered_json DJVantorel::load_settings() {
    ordered_json record = default_settings();

    // A missing, unreadable or malformed file gives the defaults without a
    // word, and is left on disk untouched until the next save.
    std::optional<ordered_json> from_file;
    bool file_read = false;
    QFile file(settings_file);
    if (QFileInfo::exists(settings_file) && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file_read = file.error() == QFileDevice::NoError;
        if (file_read) from_file = settings_from_text(std::string_view(bytes.constData(), bytes.size()));
    }
    // Moved, not copied: a long list of sources makes the record large.
    // Each secret below is read from it before it is replaced.
    const bool have_file = from_file.has_value();
    if (have_file) record = std::move(*from_file);

    CredentialStore& store = *platform_.credentials;
    for (const char* key : kSecretKeys) {
        const QString name = QString::fromLatin1(key);
        const std::string in_file = have_file ? settings_text(record, key) : std::string();
        if (!in_file.empty()) {
            // An older file still holds the secret in the clear: move it to
            // the store; the next save writes the file without it.
            store.write(name, QString::fromStdString(in_file));
            record[key] = in_file;
        } else {
            record[key] = store.read(name).value_or(QString()).toStdString();
        }
    }
    return record;
}

bool DJVantorel::save_settings() {
    CredentialStore& store = *platform_.credentials;
    bool kept_in_memory_only = false;
    for (const char* key : kSecretKeys) {
        const QString name = QString::fromLatin1(key);
        const std::string value = settings_text(settings, key);
        if (value.empty()) {
            store.remove(name);
        } else if (!store.write(name, QString::fromStdString(value))) {
            kept_in_memory_only = true;
        }
    }
    if (kept_in_memory_only && !warned_memory_only_secrets_) {
        warned_memory_only_secrets_ = true;
        platform_.dialogs->show_warning(
            QStringLiteral("Credential Store"),
            QStringLiteral("No credential store answered on this computer, so your Spotify "
                           "secrets are kept in memory for this session only.\n"
                           "They are not written to disk: you will be asked for them again "
                           "after the program is closed."));
    }

    // Written to a temporary file beside the old one and then renamed over
    // it, so a failed write (a full disk too) never leaves a half-written
    // settings file. Only the owner may read it.
    return !write_file_replacing(settings_file.toStdString(), settings_to_text(settings), 0600);
}

}  // namespace djv
