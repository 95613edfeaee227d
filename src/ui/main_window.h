#pragma once
// The main window: top bar, three columns, bottom bar. It holds every widget
// of the workspace, turns the DJ's clicks and keys into the application's
// commands (each a QAction with an object name), and shows what the
// application tells it.

#include "app/workspace_view.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace djv {

class DJVantorel;
class SourcesEditor;
class TracklistModel;

class MainWindow : public QMainWindow, public WorkspaceView {
    Q_OBJECT

public:
    // The window's title and look, maximised; its contents come with attach.
    MainWindow();
    ~MainWindow() override;

    // Builds the workspace for `app` and becomes its view. Once only.
    void attach(DJVantorel& app);

    // The action of a command by its object name ("act_" and the command's
    // name), null when there is none.
    QAction* command(const QString& object_name) const;

    // --- window commands: the windows are returned for whoever wants to
    // look at them; the window keeps no reference to them. ---
    SourcesEditor* edit_sources_dialog();
    QWidget* show_user_guide();
    QWidget* help_tune_my_music();
    // The table's menu for the row under `global_pos`.
    void show_context_menu(const QPoint& global_pos);

    // --- WorkspaceView ---
    std::string request_text() const override;
    void clear_request_text() override;
    std::string dnp_text() const override;
    QString chosen_source() const override;
    std::vector<int> selected_rows() const override;
    void select_row(int row, bool alone, bool scroll) override;
    void select_all_rows() override;
    bool grow_selection(int step) override;
    int chosen_alternative() const override;
    bool run_while_painting(const std::function<void()>& work, const std::function<void()>& tick,
                            const std::function<void()>& on_close, const std::function<bool()>& may_close) override;
    bool run_with_cancel(const std::function<void()>& work, std::atomic<bool>& stop, const std::function<void()>& tick,
                         const std::function<bool()>& may_close) override;
    bool while_busy(const std::function<void()>& work, const std::function<void()>& on_close) override;

private:
    void maximise_window();
    void setup_ui();
    void make_commands();
    // What the application tells.
    void show_status(const QString& text, const QString& colour);
    void show_rows();
    void show_inspector();
    void show_careful_matching(bool on);
    void show_sources();
    // Runs work with the window busy; `usable` stays on.
    bool paint_while(const std::function<void()>& work, const std::function<void()>& tick,
                     const std::function<void()>& on_close, const std::function<bool()>& may_close, QWidget* usable);

    QPointer<DJVantorel> app_;

    QLabel* lbl_db_status = nullptr;
    QTabWidget* left_notebook = nullptr;
    QPlainTextEdit* txt_input = nullptr;
    QCheckBox* chk_careful = nullptr;
    QPlainTextEdit* txt_dnp = nullptr;
    QFrame* inspector_frame = nullptr;
    QLabel* lbl_req_track = nullptr;
    QLabel* lbl_match_title = nullptr;
    QLabel* lbl_match_artist = nullptr;
    QLabel* lbl_match_meta = nullptr;
    // Under the meta line: the confidence and reasons of careful matching,
    // hidden for any other entry.
    QLabel* lbl_match_reasons = nullptr;
    QListWidget* list_alts = nullptr;
    QComboBox* source_combo = nullptr;  // its current text is the source_var
    QFrame* tools_frame = nullptr;
    QTableView* tree = nullptr;
    QMenu* context_menu = nullptr;
    QLabel* lbl_track_count = nullptr;
    // Beside the status label, shown only while audio files are copied or a
    // client PDF is read: stops that work.
    QPushButton* btn_cancel_work = nullptr;
    TracklistModel* tree_model = nullptr;
};

}  // namespace djv
