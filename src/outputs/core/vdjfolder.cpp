#include "outputs/core/vdjfolder.h"

namespace djv {

std::string vdj_mylists_folder(std::string_view documents) {
    // A folder written the Windows way goes on that way.
    const char separator =
        documents.find('\\') != std::string_view::npos && documents.find('/') == std::string_view::npos ? '\\' : '/';
    std::string folder(documents);
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += separator;
    folder += "VirtualDJ";
    folder += separator;
    folder += "MyLists";
    return folder;
}

std::string write_vdjfolder(const std::vector<PlaylistTrack>& tracks) {
    // ordered="yes": VirtualDJ would otherwise sort the list as it likes,
    // and the gig's order is the point of it.
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<VirtualFolder noDuplicates=\"no\" ordered=\"yes\">\n";
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const PlaylistTrack& t = tracks[i];
        out += " <song path=\"" + xml_escaped(t.path) + "\"";
        // VirtualDJ finds a song in its database by path and size: no size
        // is better than a wrong one.
        if (t.size_bytes) out += " size=\"" + std::to_string(*t.size_bytes) + "\"";
        out += " artist=\"" + xml_escaped(t.artist) + "\"";
        out += " title=\"" + xml_escaped(t.title) + "\"";
        if (const auto bpm = tempo_value(t.bpm)) out += " bpm=\"" + shortest_decimal(*bpm) + "\"";
        if (!t.key.empty()) out += " key=\"" + xml_escaped(t.key) + "\"";
        out += " idx=\"" + std::to_string(i) + "\" />\n";
    }
    out += "</VirtualFolder>\n";
    return out;
}

}  // namespace djv
