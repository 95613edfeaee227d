#include "app/dj_vantorel.h"

#include "base/file_write.h"
#include "base/settings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <chrono>

namespace djv {

namespace {

// A save takes well under a second; a lock older than this was left by a
// program that died while saving.
constexpr std::chrono::milliseconds kSettingsLockStale{10'000};
// How long a save waits for another window's save to end.
constexpr int kSettingsLockWaitMs = 5'000;

// The settings file as it is on disk now.
struct StoredSettings {
    enum State { missing, read, unreadable } state = missing;
    // When read: the stored record over the defaults, with the stored
    // sources only (a default source that the DJ removed is not in it).
    ordered_json record;
};

StoredSettings read_settings_file(const QString& path) {
    StoredSettings stored;
    if (!QFileInfo::exists(path)) return stored;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        stored.state = StoredSettings::unreadable;
        return stored;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        stored.state = StoredSettings::unreadable;
        return stored;
    }
    // An empty file holds nothing to lose: the same as none.
    if (bytes.isEmpty()) return stored;
    std::optional<ordered_json> record =
        settings_from_text(std::string_view(bytes.constData(), bytes.size()), /*add_missing_sources=*/false);
    if (!record) {
        stored.state = StoredSettings::unreadable;
        return stored;
    }
    stored.state = StoredSettings::read;
    // Moved, not copied: a long list of sources makes the record large.
    stored.record = std::move(*record);
    return stored;
}

// Fills in the two secrets of a record just read: a secret still in the
// file (an older file) moves to the store; otherwise the store's value,
// or `fallback`'s when the store has none.
void fill_secrets(ordered_json& record, bool from_file, CredentialStore& store, const ordered_json* fallback) {
    for (const char* key : kSecretKeys) {
        const QString name = QString::fromLatin1(key);
        const std::string in_file = from_file ? settings_text(record, key) : std::string();
        if (!in_file.empty()) {
            // The next save writes the file without it.
            store.write(name, QString::fromStdString(in_file));
            record[key] = in_file;
        } else if (std::optional<QString> stored = store.read(name)) {
            record[key] = stored->toStdString();
        } else {
            record[key] = fallback ? settings_text(*fallback, key) : std::string();
        }
    }
}

}  // namespace

ordered_json DJVantorel::load_settings() {
    keep_unreadable_settings_file_ = false;
    StoredSettings stored = read_settings_file(settings_file);
    if (stored.state == StoredSettings::unreadable) {
        // A file that cannot be read still holds the DJ's sources and client
        // id: it goes aside under a name of its own, never under the next
        // save.
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = settings_file + QStringLiteral(".unreadable-") + stamp;
        for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
            aside = settings_file + QStringLiteral(".unreadable-%1-%2").arg(stamp).arg(n);
        if (QFile::rename(settings_file, aside)) {
            platform_.dialogs->show_warning(
                tr("Settings Not Read"),
                tr("Your settings file could not be read, so DJ Vantorel starts with the default "
                   "settings.\n\nThe file is kept, unchanged, as:\n%1\n\nYour online sources and Spotify "
                   "Client ID are in it.")
                    .arg(aside));
        } else {
            keep_unreadable_settings_file_ = true;
            platform_.dialogs->show_warning(
                tr("Settings Not Read"),
                tr("Your settings file could not be read, so DJ Vantorel starts with the default "
                   "settings.\n\nThe file could not be moved aside either, so it is left as it is:\n%1\n\n"
                   "Changes to the settings are not saved until the file is fixed or moved away.")
                    .arg(settings_file));
        }
    }
    const bool from_file = stored.state == StoredSettings::read;
    ordered_json record = from_file ? std::move(stored.record) : default_settings();
    fill_secrets(record, from_file, *platform_.credentials, nullptr);
    // A default source that is not in the file is offered again; it is this
    // window's addition, written by its next save.
    saved_settings_ = record;
    add_missing_default_sources(record);
    return record;
}

bool DJVantorel::save_settings() {
    // What the file (and the store) hold once the save is over, so that a
    // change that could not be saved does not look saved.
    const auto failed = [this](const QString& why, ordered_json really_saved) {
        settings = really_saved;
        saved_settings_ = std::move(really_saved);
        platform_.dialogs->show_error(
            tr("Error"), tr("The settings could not be saved, so this change is not kept.\n\nError: %1").arg(why));
        return false;
    };
    if (keep_unreadable_settings_file_)
        return failed(tr("The settings file could not be read at start and is left as it is: '%1'").arg(settings_file),
                      saved_settings_);

    // Another window may have saved since this one read the file: its
    // changes are read back under the lock, and only this window's own
    // changes are laid over them.
    QLockFile lock(settings_file + QStringLiteral(".lock"));
    lock.setStaleLockTime(kSettingsLockStale);
    if (!lock.tryLock(kSettingsLockWaitMs) && lock.error() == QLockFile::LockFailedError)
        return failed(tr("Another DJ Vantorel window is saving the settings: '%1.lock'").arg(settings_file),
                      saved_settings_);
    // A lock that cannot be made at all (no such folder, a full disk) leaves
    // the write below to fail with the reason.

    StoredSettings stored = read_settings_file(settings_file);
    if (stored.state == StoredSettings::unreadable)
        return failed(tr("The settings file cannot be read and is left as it is: '%1'").arg(settings_file),
                      saved_settings_);
    const bool from_file = stored.state == StoredSettings::read;
    // A file gone (or emptied) since it was read holds nothing of another
    // window: what this window last read or saved is the base, not the
    // defaults, or the DJ's sources and client id would go with it.
    ordered_json current = from_file ? std::move(stored.record) : saved_settings_;
    CredentialStore& store = *platform_.credentials;
    fill_secrets(current, from_file, store, &saved_settings_);
    ordered_json merged = merge_settings_change(saved_settings_, settings, current);

    bool kept_in_memory_only = false;
    for (const char* key : kSecretKeys) {
        const QString name = QString::fromLatin1(key);
        const std::string value = settings_text(merged, key);
        if (value.empty()) {
            store.remove(name);
        } else if (!store.write(name, QString::fromStdString(value))) {
            kept_in_memory_only = true;
        }
    }
    if (kept_in_memory_only && !warned_memory_only_secrets_) {
        warned_memory_only_secrets_ = true;
        platform_.dialogs->show_warning(tr("Credential Store"),
                                        tr("No credential store answered on this computer, so your Spotify "
                                           "secrets are kept in memory for this session only.\n"
                                           "They are not written to disk: you will be asked for them again "
                                           "after the program is closed."));
    }

    // Written to a temporary file beside the old one and then renamed over
    // it, so a failed write (a full disk too) never leaves a half-written
    // settings file. Only the owner may read it.
    if (const std::optional<std::string> why =
            write_file_replacing(settings_file.toStdString(), settings_to_text(merged), 0600)) {
        // The secrets did reach the store.
        for (const char* key : kSecretKeys) current[key] = merged[key];
        return failed(QString::fromStdString(*why), std::move(current));
    }
    settings = merged;
    saved_settings_ = std::move(merged);
    return true;
}

}  // namespace djv
