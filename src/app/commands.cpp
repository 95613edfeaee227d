// The flows of the application, and the commands each of them does. (Apart
// from dj_vantorel.cpp, so that the flows, which work on the application's
// state, and the state, which makes them, do not include each other.)

#include "app/dj_vantorel.h"
#include "app/intake_flow.h"
#include "app/library_loading.h"
#include "importers/imports.h"
#include "outputs/gig_outputs.h"
#include "spotify/spotify_flow.h"

#include <initializer_list>

namespace djv {

// Builds the five flows, each holding a reference back to this object, and then lets the command
// methods hand their arguments to the owning flow and return its result unchanged. The constructor
// calls this last, after the settings, the careful-matching flag and the first status text are in
// place, so a flow can already read them while it is built; no view is attached yet at that point.
// The commands use the flow pointers without a null check, so none may be called before this has
// run. A flow's status report goes through set_status, which stores the text and colour and emits
// this object's own status_changed.
void DJVantorel::make_flows() {
    // Plain `new` without a matching delete: the flows are children of this object, so Qt deletes
    // them. The signals are connected only after all five exist, so a status emitted from a flow's
    // constructor would not reach the label.
    library_loading_ = new LibraryLoading(*this);
    intake_ = new IntakeFlow(*this);
    imports_ = new Imports(*this);
    gig_outputs_ = new GigOutputs(*this);
    spotify_ = new SpotifyFlow(*this);
    // What a flow reports is what the status label shows.
    for (FlowService* flow :
         std::initializer_list<FlowService*>{library_loading_, intake_, imports_, gig_outputs_, spotify_})
        connect(flow, &FlowService::status_changed, this, &DJVantorel::set_status);
}

// --- the commands, each done by its flow ---

void DJVantorel::scan_music_folder() { library_loading_->scan_music_folder(); }
void DJVantorel::load_local_databases() { library_loading_->load_local_databases(); }
void DJVantorel::load_other_dj_libraries() { library_loading_->load_other_dj_libraries(); }
std::size_t DJVantorel::parse_lexicon(const std::string& db_path) { return library_loading_->parse_lexicon(db_path); }
std::size_t DJVantorel::parse_vdj(const std::string& xml_path) { return library_loading_->parse_vdj(xml_path); }
bool DJVantorel::read_tags_for_careful_matching() { return library_loading_->read_tags_for_careful_matching(); }
bool DJVantorel::prepare_careful_index() { return library_loading_->prepare_careful_index(); }

// The default for `redraw` stands in the class declaration, so it is passed on explicitly here;
// dropping it would lose a caller's false.
void DJVantorel::add_to_working_list(const std::string& original_text, bool redraw) {
    intake_->add_to_working_list(original_text, redraw);
}
void DJVantorel::update_dnp_list() { intake_->update_dnp_list(); }
// The `careful_matching` field is public, but assigning it directly bypasses this call and so the
// saving and rematching that go with it.
void DJVantorel::set_careful_matching(bool on) { intake_->set_careful_matching(on); }
void DJVantorel::rematch_automatic_entries() { intake_->rematch_automatic_entries(); }

void DJVantorel::process_pasted_text() { imports_->process_pasted_text(); }
void DJVantorel::fetch_youtube_playlist(const std::string& url) { imports_->fetch_youtube_playlist(url); }
void DJVantorel::fetch_tunemymusic_url(const std::string& url) { imports_->fetch_tunemymusic_url(url); }
void DJVantorel::fetch_generic_web_playlist(const std::string& url) { imports_->fetch_generic_web_playlist(url); }
void DJVantorel::process_pdf_file(const std::string& path) { imports_->process_pdf_file(path); }
void DJVantorel::import_dji_csv() { imports_->import_dji_csv(); }
void DJVantorel::import_pdf() { imports_->import_pdf(); }

void DJVantorel::save_gig() { gig_outputs_->save_gig(); }
void DJVantorel::load_gig() { gig_outputs_->load_gig(); }
void DJVantorel::push_to_vdj() { gig_outputs_->push_to_vdj(); }
void DJVantorel::export_dj_playlist() { gig_outputs_->export_dj_playlist(); }
void DJVantorel::export_audio_files_for_drive() { gig_outputs_->export_audio_files_for_drive(); }
void DJVantorel::scan_recent_downloads() { gig_outputs_->scan_recent_downloads(); }
void DJVantorel::search_custom_source() { gig_outputs_->search_custom_source(); }
void DJVantorel::toggle_audio_preview() { gig_outputs_->toggle_audio_preview(); }
void DJVantorel::reveal_in_file_manager() { gig_outputs_->reveal_in_file_manager(); }
void DJVantorel::copy_all_tracks_to_clipboard() { gig_outputs_->copy_all_tracks_to_clipboard(); }

bool DJVantorel::ensure_spotify_credentials() { return spotify_->ensure_spotify_credentials(); }
// `failure` is null when the caller does not ask for the reason, and it is handed on as it came,
// so the flow has to accept null.
std::optional<std::string> DJVantorel::get_spotify_client_credentials_token(SpotifyTokenFailure* failure) {
    return spotify_->get_spotify_client_credentials_token(failure);
}
std::optional<std::string> DJVantorel::get_spotify_token(const std::string& client_id, const std::string& client_secret,
                                                         SpotifyTokenFailure* failure) {
    return spotify_->get_spotify_token(client_id, client_secret, failure);
}
bool DJVantorel::fetch_spotify_playlist_from_url(const std::string& url) {
    return spotify_->fetch_spotify_playlist_from_url(url);
}
void DJVantorel::export_direct_spotify() { spotify_->export_direct_spotify(); }

}  // namespace djv
