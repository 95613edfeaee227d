#pragma once
// A real DJVantorel on a real (offscreen) window, with a temporary home
// folder. Only the dialogs are scripted.

#include "app/dj_vantorel.h"
#include "support/scripted_dialogs.h"
#include "ui/theme.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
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
        window = std::make_unique<QMainWindow>();
        Platform platform = make_real_platform(window.get());
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        platform.dialogs = std::move(scripted);
        platform.credentials = make_credentials();
        credentials = platform.credentials.get();
        app = std::make_unique<DJVantorel>(window.get(), std::move(platform));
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

    QTemporaryDir home;
    std::unique_ptr<QMainWindow> window;
    ScriptedDialogs* dialogs = nullptr;
    CredentialStore* credentials = nullptr;
    std::unique_ptr<DJVantorel> app;
};

}  // namespace djv::test
