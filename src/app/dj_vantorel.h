#pragma once
// The one application object: owns the library, the working tracklist, the
// do-not-play keys and the settings, and has one method per command under
// the command's own name. It holds no widget: it asks its view
// (workspace_view.h) for what the DJ typed and selected, and tells the
// window what changed through its signals.

#include "app/window_content.h"
#include "app/workspace_view.h"
#include "base/endpoints.h"
#include "base/records.h"
#include "importers/core/pdf_import.h"
#include "library/library.h"
#include "library/library_sink.h"
#include "matching/careful.h"
#include "matching/intake.h"
#include "platform/platform.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace djv {

struct SpotifyTokenFailure;
class GigOutputs;
class Imports;
class IntakeFlow;
class LibraryLoading;
class SpotifyFlow;

class DJVantorel : public QObject {
    Q_OBJECT

public:
    explicit DJVantorel(Platform platform);
    ~DJVantorel() override;
    DJVantorel(const DJVantorel&) = delete;
    DJVantorel& operator=(const DJVantorel&) = delete;

    // --- state, in the order the constructor sets it ---
    Library database;
    std::vector<TracklistEntry> working_tracklist;
    DnpList dnp_keys;
    std::unique_ptr<RunningProcess> audio_process;
    // The candidates listed in the inspector, line for line: the selected
    // entry's possible_matches (changed only by intake and by matching again,
    // each followed by a redraw that reads them anew, so holding them by
    // value is the same list).
    ordered_json current_alt_matches = ordered_json::array();
    PathSet seen_paths;
    QString settings_file;
    ordered_json settings;
    // Requests are matched carefully (matching/careful.h) instead of by the
    // defined ranking. Kept in the settings file; off unless the DJ turned it on.
    bool careful_matching = false;
    // What careful matching reads besides the library: its index, brought up
    // to date at each careful match (so built only once it is on), and the
    // tags read from the library's files.
    CarefulIndex careful_index;
    TagTable tags;
    // The records the music folder scan added, in order, and how many of
    // them have had their tags read: careful matching reads them once.
    std::vector<std::size_t> scanned_records;
    std::size_t tags_read = 0;
    // Where the tags read are kept between sessions, so that a second scan
    // does not open every file again.
    QString tag_cache_folder;
    Endpoints endpoints;
    // A web page or Spotify request that sends no byte for this long is
    // given up like a refused connection: a hung service must not hold the
    // window (and an unsaved tracklist) forever.
    int request_timeout_ms = 60'000;
    // A client's PDF that its text tool has not read by then never will be.
    int pdf_time_limit_ms = kPdfTimeLimitMs;
    // Told on the copying thread each time a file of the audio export is in
    // place, with how many are; the next file is begun once it returns.
    // Lets a test act at a known point in the middle of a copy.
    std::function<void(std::size_t copied)> on_audio_file_copied;

    // The view the commands ask for what the DJ typed and selected; set
    // once the window is built, and cleared when it goes.
    void attach_view(WorkspaceView* view) { view_ = view; }
    WorkspaceView* view() const { return view_; }

    // The flows, each a service of its own that does the commands' work and
    // reports through its signals. They live as long as this object.
    LibraryLoading& library_loading() { return *library_loading_; }
    IntakeFlow& intake() { return *intake_; }
    Imports& imports() { return *imports_; }
    GigOutputs& gig_outputs() { return *gig_outputs_; }
    SpotifyFlow& spotify() { return *spotify_; }
    // The online source picked beside "🔍 Search Online".
    QString source_var() const;

    // --- application core ---
    // An unreadable settings file is moved aside (the DJ is told where) and
    // the defaults are used.
    ordered_json load_settings();
    // Writes the changes made to `settings` since the last load or save over
    // what the file holds now (another window may have saved meanwhile), and
    // leaves the result in `settings`. False, with the "Error" dialog and
    // `settings` back to what is saved, when the file could not be written.
    bool save_settings();
    // Tells the window the online sources of the settings, in their order.
    void update_source_combo();
    // The names of the online sources, in settings order.
    QStringList source_names() const;
    void open_dj_intelligence();
    void clear_input();

    // --- matching ---
    void add_to_working_list(const std::string& original_text, bool redraw = true);
    void update_dnp_list();
    // Turns careful matching on or off: the setting is saved, the check box
    // follows, and the entries that intake matched are matched again.
    void set_careful_matching(bool on);
    // Reads the tags of the scanned files whose tags are not read yet,
    // through the tag cache, with the count in the status label and Cancel
    // beside it. False when the DJ closed the window meanwhile.
    bool read_tags_for_careful_matching();
    // Brings careful matching's index up to date with the library beside
    // the window (a million records take seconds). False when the DJ
    // closed the window meanwhile.
    bool prepare_careful_index();
    // Matches every entry that intake matched (or left missing) again from
    // its request, the way now chosen, in its place in the list. Entries
    // linked by hand or auto-linked and blocked ones stay as they are, and
    // so does whether an entry is blocked: the do-not-play list is not
    // applied again.
    void rematch_automatic_entries();

    // --- library ---
    void scan_music_folder();
    void load_local_databases();
    std::size_t parse_lexicon(const std::string& db_path);
    std::size_t parse_vdj(const std::string& xml_path);
    void load_other_dj_libraries();

    // --- importers ---
    void process_pasted_text();
    void fetch_youtube_playlist(const std::string& url);
    // True when the playlist was read to its end.
    bool fetch_spotify_playlist_from_url(const std::string& url);
    void fetch_tunemymusic_url(const std::string& url);
    void fetch_generic_web_playlist(const std::string& url);
    void process_pdf_file(const std::string& path);
    void import_dji_csv();
    void import_pdf();

    // --- Spotify ---
    bool ensure_spotify_credentials();
    // `failure` receives why no token came (a refusal of the id and secret,
    // or no answer from Spotify).
    std::optional<std::string> get_spotify_client_credentials_token(SpotifyTokenFailure* failure = nullptr);
    std::optional<std::string> get_spotify_token(const std::string& client_id, const std::string& client_secret,
                                                 SpotifyTokenFailure* failure = nullptr);

    // --- tracklist workspace ---
    void redraw_treeview();
    void on_tree_select();
    void apply_alt_match();
    // Lets the DJ pick the file of the selected entry by hand.
    void link_file_by_hand();
    // The key commands give true when they consumed their key, so that the
    // table's own handling of it does not run.
    bool delete_selected_track(bool from_key = false);
    void clear_tracklist();
    bool select_all_tracks();
    bool copy_selected_tracks();
    bool shift_down_override();
    bool shift_up_override();

    // --- outputs and tools ---
    void save_gig();
    void load_gig();
    void push_to_vdj();
    void export_dj_playlist();
    void export_audio_files_for_drive();
    void export_direct_spotify();
    void scan_recent_downloads();
    void search_custom_source();
    void toggle_audio_preview();
    // Shows the selected entry's file in the platform's file manager.
    void reveal_in_file_manager();
    void copy_all_tracks_to_clipboard();
    void open_tune_my_music();

    // --- helpers shared by the commands ---
    // Status label text and colour.
    void set_status(const QString& text, const QString& colour);
    // A new text in the status label's present colour.
    void set_status_text(const QString& text) { set_status(text, status_colour_); }
    // The status label's text and colour, to put back after a passing note.
    std::pair<QString, QString> status() const;
    // Lets the window process its pending events once.
    void process_pending_events();
    // Table rows currently selected, in table order.
    std::vector<int> selected_rows() const;
    // The rows as the last redraw built them, which the table shows.
    const std::vector<TracklistRow>& rows() const { return rows_; }
    // What the inspector shows for the selection as it was last told.
    const InspectorContent& inspector() const { return inspector_; }
    // The entry behind a row: the first entry whose id equals the row's id.
    TracklistEntry* entry_for_row(int row);
    // Row of an entry's identifier in the table, or -1.
    int row_of_id(const std::string& id) const;
    // Selects one row alone and scrolls it into view.
    void select_row_by_id(const std::string& id);
    // A tick for long reads: repaints the window about ten times a second
    // while keeping user input blocked.
    ProgressTick paint_tick();
    // Runs `work` on a worker thread while this thread keeps the window
    // painted and calls `tick` about twenty times a second. Clicks and keys
    // meanwhile are dropped. Closing the main window meanwhile first
    // asks `may_close`, when given (false: the close is dropped and the work
    // goes on), then calls `on_close` (to cut the work short) and waits for
    // the work; the result is true when the DJ asked to close: the caller
    // drops what it was doing, and the window closes once the command has
    // returned.
    bool run_while_painting(const std::function<void()>& work, const std::function<void()>& tick,
                            const std::function<void()>& on_close = {}, const std::function<bool()>& may_close = {});
    // Runs `work` (requests that wait on this thread) with the window
    // painting but taking no command. A request to close the window meanwhile
    // calls `on_close` (so that long work can stop early) and is kept: the
    // result is false, the caller drops what it was doing, and the window
    // closes once the command has returned. Not nested: the work shows no
    // dialog and starts no other busy stretch.
    bool while_busy(const std::function<void()>& work, const std::function<void()>& on_close = {});
    // run_while_painting with "Cancel" shown beside the status label (the one
    // control that stays on): Cancel,
    // or a close of the window that `may_close` allows, sets `stop`, which
    // the work watches. The result is run_while_painting's.
    bool run_with_cancel(const std::function<void()>& work, std::atomic<bool>& stop,
                         const std::function<void()>& tick = {}, const std::function<bool()>& may_close = {});
    // True once the DJ has asked to close the window during a request:
    // commands that go through several lines stop there.
    bool closing() const { return closing_; }
    Platform& platform() { return platform_; }

signals:
    // The status label's text and colour.
    void status_changed(const QString& text, const QString& colour);
    // The rows of the table are new (every one of them: nothing stays
    // selected), and so is the track count.
    void rows_changed();
    // What the inspector shows.
    void inspector_changed();
    // Careful matching was turned on or off (by the DJ or by a command).
    void careful_matching_changed(bool on);
    // The online sources of the settings changed.
    void sources_changed();

private:
    void make_flows();

    Platform platform_;
    bool warned_memory_only_secrets_ = false;
    // The record as last read from or written to the settings file: what
    // differs from it in `settings` is this window's change.
    ordered_json saved_settings_;
    // The settings file could not be read nor moved aside: never written.
    bool keep_unreadable_settings_file_ = false;
    bool closing_ = false;
    unsigned long long next_row_id_ = 0;
    WorkspaceView* view_ = nullptr;
    // Children of this object: Qt deletes them with it.
    LibraryLoading* library_loading_ = nullptr;
    IntakeFlow* intake_ = nullptr;
    Imports* imports_ = nullptr;
    GigOutputs* gig_outputs_ = nullptr;
    SpotifyFlow* spotify_ = nullptr;
    std::vector<TracklistRow> rows_;
    InspectorContent inspector_;
    QString status_text_, status_colour_;
};

}  // namespace djv
