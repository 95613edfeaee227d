#pragma once
// The program's only door to the outside world. Each service is a small
// interface with one real implementation; tests script only what a person
// does (answering dialogs, picking files).

#include "base/bounded_run.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QEvent;
class QWidget;

namespace djv {

// Modal dialogs, parented to the main window.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void show_info(const QString& title, const QString& message) = 0;
    virtual void show_warning(const QString& title, const QString& message) = 0;
    virtual void show_error(const QString& title, const QString& message) = 0;
    virtual bool ask_yes_no(const QString& title, const QString& message) = 0;
    // One-line input; nullopt when cancelled. `masked` hides what is typed.
    // `over` is the window it is modal to, the main window when null.
    virtual std::optional<QString> ask_string(const QString& title, const QString& prompt, bool masked = false,
                                              QWidget* over = nullptr) = 0;
    // One of `items`, none typed in: its place in the list, nullopt when
    // cancelled. The first is offered.
    virtual std::optional<int> choose_item(const QString& title, const QString& prompt, const QStringList& items) = 0;
    // File filters in Qt's form, e.g. "JSON (*.json)". Empty string: cancelled.
    // An empty `initial_dir` leaves the starting folder to the toolkit.
    virtual QString open_file(const QString& title, const QString& filter, const QString& initial_dir = QString()) = 0;
    // `default_suffix` ("m3u" or ".m3u") is added when the chosen name has none.
    virtual QString save_file(const QString& title, const QString& filter, const QString& default_suffix,
                              const QString& initial_dir = QString()) = 0;
    virtual QString choose_folder(const QString& title, const QString& initial_dir = QString()) = 0;
};

// Clicks, keys, wheel turns and context-menu requests: what a person does
// with the mouse and keyboard, which a busy window must not act on.
bool is_user_input(const QEvent& event);

// The chosen save name with `default_suffix` added when the name has no
// suffix of its own ("mix" -> "mix.m3u", "mix.txt" stays).
QString apply_default_suffix(const QString& file_name, const QString& default_suffix);

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse {
    bool ok = false;  // transfer finished and status is 2xx
    int status = 0;   // HTTP status, 0 when no response arrived
    QString reason;   // reason phrase, or the transport error text
    QByteArray body;
    QString final_url;    // after redirects
    HttpHeaders headers;  // of the answer, as they came

    // The first header of that name (compared without case), empty when none.
    QByteArray header(const char* name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        }
        return QByteArray();
    }
};

// Synchronous: each call blocks until the answer is in (the window still
// repaints but takes no input meanwhile). Only http and https are spoken.
// The body always arrives uncompressed: a caller's "Accept-Encoding" is
// dropped so that Qt negotiates and decodes it. A "User-Agent" is added when
// the caller gives none.
//
// Besides the silence time-out, every request has an overall deadline and
// every answer a size cap: a server that trickles a byte now and then, or
// sends without end, must not hold the window or fill its memory.
struct HttpLimits {
    qint64 max_body_bytes = 32LL * 1024 * 1024;
    int deadline_ms = 120'000;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // timeout_ms: 0 means none; otherwise the limit on connecting and on
    // each wait for data.
    virtual HttpResponse get(const QString& url, const HttpHeaders& headers, int timeout_ms) = 0;
    virtual HttpResponse post(const QString& url, const HttpHeaders& headers, const QByteArray& body,
                              int timeout_ms) = 0;
    void set_limits(const HttpLimits& limits) { limits_ = limits; }
    const HttpLimits& limits() const { return limits_; }

protected:
    HttpLimits limits_;
};

// A child process started without waiting (the audio preview).
class RunningProcess {
public:
    virtual ~RunningProcess() = default;
    virtual bool running() const = 0;
    virtual void terminate() = 0;
};

class Processes {
public:
    virtual ~Processes() = default;
    // Runs a tool by name without a shell and waits for it, within `limits`.
    virtual ProcessResult run(const QString& program, const QStringList& args, const RunLimits& limits = {}) = 0;
    // Output of the child is discarded. Null when the program cannot start.
    // The child is terminated when the returned object goes, and on Linux
    // also when this program ends in any other way.
    virtual std::unique_ptr<RunningProcess> start(const QString& program, const QStringList& args) = 0;
    // Starts a tool that lives on by itself (output discarded), without
    // waiting for it. False when it cannot start.
    virtual bool start_detached(const QString& program, const QStringList& args) = 0;
    // The first of `names` found on PATH, or empty.
    virtual QString find_program(const QStringList& names) = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool open_url(const QString& url) = 0;
    virtual bool open_file(const QString& path) = 0;
};

struct PlayerStart {
    // The running player; null when none was started, and on Windows, where
    // the file's own application plays it and cannot be stopped from here.
    std::unique_ptr<RunningProcess> process;
    QString error;  // why nothing plays; empty when it does
};

// Playing a file and showing it in the file manager, with the platform's
// own tools.
class MediaTools {
public:
    virtual ~MediaTools() = default;
    // Linux: the first of ffplay, mpv and gst-play-1.0 found on PATH.
    // macOS: afplay. Windows: the file's default application.
    virtual PlayerStart play(const QString& path) = 0;
    // Linux: the file manager's ShowItems over D-Bus (gdbus, waited for),
    // else the folder opened with xdg-open (not waited for: without a
    // desktop it may run the file manager itself). macOS: open -R. Windows:
    // explorer /select,. False when no tool could be started.
    virtual bool reveal(const QString& path) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void set_text(const QString& text) = 0;
    virtual QString text() const = 0;
};

// The platform's store for user secrets.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // nullopt when nothing is stored (or the store does not answer).
    virtual std::optional<QString> read(const QString& name) = 0;
    // False when the store did not take it.
    virtual bool write(const QString& name, const QString& value) = 0;
    // False when the store did not take the removal.
    virtual bool remove(const QString& name) = 0;
    // False once the store has been found not to answer at all.
    virtual bool available() const = 0;
};

class Environment {
public:
    virtual ~Environment() = default;
    virtual QString home_dir() const = 0;
    virtual QString desktop_dir() const = 0;
    virtual QString downloads_dir() const = 0;
    // Where the DJ's other programs keep their files: Traktor and VirtualDJ
    // below the documents folder, the Music app below the music folder.
    virtual QString documents_dir() const = 0;
    virtual QString music_dir() const = 0;
    virtual qint64 now_epoch_seconds() const = 0;
};

// Every service the application object uses, owned together.
struct Platform {
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<Processes> processes;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<MediaTools> media;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<CredentialStore> credentials;
    std::unique_ptr<Environment> environment;
};

// The real services. `parent` is the window that dialogs are modal to.
Platform make_real_platform(QWidget* parent);

// The real services one by one.
std::unique_ptr<Dialogs> make_qt_dialogs(QWidget* parent);
std::unique_ptr<HttpClient> make_qt_http_client();
std::unique_ptr<Processes> make_qt_processes();
std::unique_ptr<Desktop> make_qt_desktop();
std::unique_ptr<MediaTools> make_media_tools();
std::unique_ptr<Clipboard> make_qt_clipboard();
std::unique_ptr<Environment> make_qt_environment();

// The system's secret store (Secret Service, Keychain, Credential Manager)
// under `service`. When it does not answer, the secrets of this run are kept
// in memory only, never on disk: write() and remove() then return false and
// available() turns false.
std::unique_ptr<CredentialStore> make_keychain_store(const QString& service = QStringLiteral("DJ Vantorel"));

// Secrets that live only in memory for this run (the fallback when no
// credential store answers, also what a store-less setup uses).
class MemoryCredentialStore : public CredentialStore {
public:
    std::optional<QString> read(const QString& name) override;
    bool write(const QString& name, const QString& value) override;
    bool remove(const QString& name) override;
    bool available() const override { return true; }

private:
    QList<QPair<QString, QString>> values_;
};

}  // namespace djv
