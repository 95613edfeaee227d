// Commands that are wired to the window already and whose work arrives with
// their own features. Until then each one leaves everything as it is.

#include "app/dj_vantorel.h"

namespace djv {

// Readers reached from the request box.
void DJVantorel::fetch_youtube_playlist(const std::string&) {}
void DJVantorel::fetch_spotify_playlist_from_url(const std::string&) {}
void DJVantorel::fetch_tunemymusic_url(const std::string&) {}
void DJVantorel::fetch_generic_web_playlist(const std::string&) {}
void DJVantorel::process_pdf_file(const std::string&) {}
void DJVantorel::import_dji_csv() {}
void DJVantorel::import_pdf() {}

// Editing the tracklist.
void DJVantorel::assign_file_from_apple_music() {}
void DJVantorel::assign_file_from_apple_music_event() { assign_file_from_apple_music(); }
void DJVantorel::delete_selected_track() {}
void DJVantorel::clear_tracklist() {}
void DJVantorel::select_all_tracks() {}
void DJVantorel::copy_selected_tracks() {}
void DJVantorel::shift_down_override() {}
void DJVantorel::shift_up_override() {}
void DJVantorel::show_context_menu(const QPoint&) {}

// Outputs and tools.
void DJVantorel::push_to_vdj() {}
void DJVantorel::export_audio_files_for_drive() {}
void DJVantorel::export_direct_spotify() {}
void DJVantorel::scan_recent_downloads() {}
void DJVantorel::search_custom_source() {}
void DJVantorel::edit_sources_dialog() {}
void DJVantorel::toggle_audio_preview() {}
void DJVantorel::reveal_in_finder() {}
void DJVantorel::copy_all_tracks_to_clipboard() {}
void DJVantorel::show_user_guide() {}
void DJVantorel::help_tune_my_music() {}

}  // namespace djv
