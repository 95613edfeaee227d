/*
 * Turns the text of the request box into routed steps. paste_lines cuts the box into stripped,
 * non-empty lines, and classify_paste_line takes one such line and returns the first rule that
 * fits. Link tests come before the file and directive tests, so a line that holds a playlist
 * address goes to its reader whatever else it contains. What no rule claims becomes a request,
 * after reduce_audio_path has cut an audio path down to its name.
 */
#include "importers/core/paste_dispatch.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace djv {

namespace {

// Compared with lower-cased text, so entries must be lower case.
constexpr const char* kAudioEndings[] = {".mp3", ".m4a", ".wav", ".flac", ".aiff", ".aif"};

bool ends_with(const QString& text, const char* tail) { return text.endsWith(QLatin1String(tail)); }

}  // namespace

std::vector<std::string> paste_lines(std::string_view box_text) {
    const QString all = QString::fromUtf8(box_text.data(), static_cast<qsizetype>(box_text.size())).trimmed();
    std::vector<std::string> lines;
    for (const QString& raw : all.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();  // also drops a Windows "\r"
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    }
    return lines;
}

std::string reduce_audio_path(const std::string& line, bool windows_paths) {
    const QString text = QString::fromStdString(line);
    if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\'))) return line;
    const QString lower = text.toLower();
    const char* ending = nullptr;
    for (const char* e : kAudioEndings)
        if (ends_with(lower, e)) ending = e;
    if (!ending) return line;

    qsizetype cut = text.lastIndexOf(QLatin1Char('/'));
    if (windows_paths) cut = std::max(cut, text.lastIndexOf(QLatin1Char('\\')));
    // Without a separator in use, cut is -1 and the whole text stays. With windows_paths,
    // "C:\Music\Abba - SOS.MP3" becomes "Abba - SOS"; without it, only ".MP3" goes.
    QString base = text.mid(cut + 1);
    base.chop(static_cast<qsizetype>(std::char_traits<char>::length(ending)));
    return base.toStdString();
}

PasteStep classify_paste_line(const std::string& line, const std::function<bool(const std::string&)>& path_exists,
                              bool windows_paths) {
    namespace d = paste_domains;
    const QString text = QString::fromStdString(line);
    const QString lower = text.toLower();

    if (lower.contains(QLatin1String(d::kYouTubePlaylist)) || lower.contains(QLatin1String(d::kYouTubeShort)))
        return {PasteAction::youtube, line};
    // Spotify's test is case-sensitive on purpose: the others are not.
    if (text.contains(QLatin1String(d::kSpotifyWebPlayer)) || text.contains(QLatin1String(d::kSpotifyUri)))
        return {PasteAction::spotify, line};
    if (lower.contains(QLatin1String(d::kTuneMyMusic))) return {PasteAction::tunemymusic, line};
    for (const char* domain : d::kWebPlaylistPages)
        if (lower.contains(QLatin1String(domain))) return {PasteAction::web_page, line};
    // A name ending in ".pdf" that does not exist, or a missing path_exists callback, falls
    // through and can still end up as a request.
    if (lower.endsWith(QLatin1String(".pdf")) && path_exists && path_exists(line)) return {PasteAction::pdf, line};
    if (text.startsWith(QLatin1String("#EXT"))) return {PasteAction::skip, line};
    return {PasteAction::request, reduce_audio_path(line, windows_paths)};
}

}  // namespace djv
