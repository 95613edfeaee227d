#pragma once
// A real DJVantorel on a real (offscreen) window, with a temporary home
// folder. Only the dialogs are scripted.

#include "app/dj_vantorel.h"
#include "support/scripted_dialogs.h"
#include "ui/main_window.h"
#include "ui/theme.h"
#include "ui/tracklist_model.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

namespace djv::test {

class AppFixture : public ::testing::Test {
protected:
    // Runs before the application object exists, e.g. to write a settings file.
    virtual void prepare_home() {}
    // The credential store the object gets; memory-only unless a test says so.
    virtual std::unique_ptr<CredentialStore> make_credentials() { return std::make_unique<MemoryCredentialStore>(); }

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        // Desktop and Downloads follow the home's own folder names.
        qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(".config").toUtf8());
        prepare_home();
        window = std::make_unique<MainWindow>();
        Platform platform = make_real_platform(window.get());
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        platform.dialogs = std::move(scripted);
        platform.credentials = make_credentials();
        credentials = platform.credentials.get();
        app = std::make_unique<DJVantorel>(std::move(platform));
        window->attach(*app);
    }

    void TearDown() override {
        app.reset();
        window.reset();
    }

    QString home_file(const QString& name) const { return QDir(home.path()).filePath(name); }

    // The button with this label; fails the test when there is none or several.
    QPushButton* button(const QString& label) const {
        QPushButton* found = nullptr;
        int count = 0;
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (button_label(b) == label) {
                found = b;
                ++count;
            }
        }
        EXPECT_EQ(count, 1) << label.toStdString();
        return found;
    }

    // The window's widgets, found by their object names, the way a person
    // finds them by their labels: tests do not reach into the application
    // object for them.
    template <class W>
    W* widget(const char* name) const {
        W* found = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLabel* lbl_db_status() const { return widget<QLabel>("lbl_db_status"); }
    QLabel* lbl_req_track() const { return widget<QLabel>("lbl_req_track"); }
    QLabel* lbl_match_title() const { return widget<QLabel>("lbl_match_title"); }
    QLabel* lbl_match_artist() const { return widget<QLabel>("lbl_match_artist"); }
    QLabel* lbl_match_meta() const { return widget<QLabel>("lbl_match_meta"); }
    QLabel* lbl_match_reasons() const { return widget<QLabel>("lbl_match_reasons"); }
    QLabel* lbl_track_count() const { return widget<QLabel>("lbl_track_count"); }
    QPlainTextEdit* txt_input() const { return widget<QPlainTextEdit>("txt_input"); }
    QPlainTextEdit* txt_dnp() const { return widget<QPlainTextEdit>("txt_dnp"); }
    QCheckBox* chk_careful() const { return widget<QCheckBox>("chk_careful"); }
    QListWidget* list_alts() const { return widget<QListWidget>("list_alts"); }
    QComboBox* source_combo() const { return widget<QComboBox>("source_combo"); }
    QFrame* tools_frame() const { return widget<QFrame>("tools_frame"); }
    QFrame* inspector_frame() const { return widget<QFrame>("inspector_frame"); }
    QTableView* tree() const { return widget<QTableView>("tree"); }
    QMenu* context_menu() const { return widget<QMenu>("context_menu"); }
    QPushButton* btn_cancel_work() const { return widget<QPushButton>("btn_cancel_work"); }
    QTabWidget* left_notebook() const { return widget<QTabWidget>("left_notebook"); }
    TracklistModel* tree_model() const { return qobject_cast<TracklistModel*>(tree()->model()); }

    QTemporaryDir home;
    std::unique_ptr<MainWindow> window;
    ScriptedDialogs* dialogs = nullptr;
    CredentialStore* credentials = nullptr;
    std::unique_ptr<DJVantorel> app;
};

}  // namespace djv::test
