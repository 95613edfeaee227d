#include "app/dj_vantorel.h"
#include "app/logging.h"

#include "base/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>

namespace djv {

DJVantorel::DJVantorel(Platform platform) : platform_(std::move(platform)) {
    install_console_log();
    // The state fields keep their declared starting values; the settings file
    // sits in the home directory.
    settings_file = QDir(platform_.environment->home_dir()).filePath(QString::fromUtf8(kSettingsFileName));
    tag_cache_folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    settings = load_settings();
    careful_matching = settings_flag(settings, kCarefulMatching);
    status_text_ = tr("No Music Loaded");
    status_colour_ = QStringLiteral("#ff7b72");

    make_flows();
}

DJVantorel::~DJVantorel() {
    // A preview still playing stops with the program.
    if (audio_process) audio_process->terminate();
    audio_process.reset();
}

std::pair<QString, QString> DJVantorel::status() const { return {status_text_, status_colour_}; }

void DJVantorel::set_status(const QString& text, const QString& colour) {
    status_text_ = text;
    status_colour_ = colour;
    emit status_changed(text, colour);
}

void DJVantorel::process_pending_events() {
    // Paint, but keep clicks and keys that are already queued from starting
    // another command in the middle of this one; the busy window drops them.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ProgressTick DJVantorel::paint_tick() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer]() {
        if (timer->elapsed() < 100) return;
        timer->restart();
        // Repaint and keep the window looking alive; clicks and keys wait
        // until the command is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

QStringList DJVantorel::source_names() const {
    QStringList names;
    const auto it = settings.find(kCustomSources);
    if (it == settings.end() || !it->is_object()) return names;
    names.reserve(static_cast<qsizetype>(it->size()));
    for (auto s = it->begin(); s != it->end(); ++s) names.append(QString::fromStdString(s.key()));
    return names;
}

void DJVantorel::update_source_combo() { emit sources_changed(); }

QString DJVantorel::source_var() const { return view_ ? view_->chosen_source() : QString(); }

void DJVantorel::open_dj_intelligence() {
    platform_.desktop->open_url(QString::fromStdString(endpoints.dj_intelligence_home));
}

void DJVantorel::open_tune_my_music() {
    platform_.desktop->open_url(QString::fromStdString(endpoints.tunemymusic_site + "home"));
}

void DJVantorel::clear_input() {
    if (view_) view_->clear_request_text();
}

// Without a window (nothing to keep painted, nobody to close it) the work
// simply runs.
bool DJVantorel::run_with_cancel(const std::function<void()>& work, std::atomic<bool>& stop,
                                 const std::function<void()>& tick, const std::function<bool()>& may_close) {
    if (!view_) {
        work();
        return false;
    }
    if (!view_->run_with_cancel(work, stop, tick, may_close)) return false;
    closing_ = true;
    return true;
}

bool DJVantorel::run_while_painting(const std::function<void()>& work, const std::function<void()>& tick,
                                    const std::function<void()>& on_close, const std::function<bool()>& may_close) {
    if (!view_) {
        work();
        return false;
    }
    if (!view_->run_while_painting(work, tick, on_close, may_close)) return false;
    closing_ = true;
    return true;
}

bool DJVantorel::while_busy(const std::function<void()>& work, const std::function<void()>& on_close) {
    if (!view_) {
        work();
        return true;
    }
    if (!view_->while_busy(work, on_close)) return true;
    closing_ = true;
    return false;
}

}  // namespace djv
