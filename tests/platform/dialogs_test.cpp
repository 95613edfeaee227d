#include "platform/platform.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace djv {
namespace {

using test::DialogKind;
using test::ScriptedDialogs;

struct SuffixCase {
    const char* chosen;
    const char* suffix;
    const char* expected;

    friend void PrintTo(const SuffixCase& c, std::ostream* os) {
        *os << '"' << c.chosen << "\" + \"" << c.suffix << '"';
    }
};

class DefaultSuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(DefaultSuffixTest, IsAddedOnlyToANameWithoutOne) {
    const SuffixCase c = GetParam();
    EXPECT_EQ(apply_default_suffix(c.chosen, c.suffix), QString(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Names, DefaultSuffixTest,
                         ::testing::Values(SuffixCase{"/home/dj/gig", ".m3u", "/home/dj/gig.m3u"},
                                           SuffixCase{"/home/dj/gig", "m3u", "/home/dj/gig.m3u"},
                                           SuffixCase{"/home/dj/gig.m3u", ".m3u", "/home/dj/gig.m3u"},
                                           SuffixCase{"/home/dj/gig.txt", ".m3u", "/home/dj/gig.txt"},
                                           SuffixCase{"/home/dj/my.gig/list", ".json", "/home/dj/my.gig/list.json"},
                                           SuffixCase{"/home/dj/list.", ".json", "/home/dj/list.json"},
                                           SuffixCase{"/home/dj/gig", "", "/home/dj/gig"}, SuffixCase{"", ".m3u", ""}));

// Acts on the next modal dialog as a person would, once it is up.
class DialogHand {
public:
    explicit DialogHand(std::function<void(QWidget*)> act) : act_(std::move(act)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            timer_.stop();
            acted_ = true;
            act_(dialog);
            // A failed assertion in `act_` must not leave the test waiting
            // on a dialog that nobody closes.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                if (auto* modal = qobject_cast<QDialog*>(dialog)) modal->reject();
            }
        });
        timer_.start();
    }
    bool acted() const { return acted_; }

private:
    std::function<void(QWidget*)> act_;
    QTimer timer_;
    bool acted_ = false;
};

class QtDialogsTest : public ::testing::Test {
protected:
    QWidget window;
    std::unique_ptr<Dialogs> dialogs = make_qt_dialogs(&window);
};

struct MessageCase {
    const char* name;
    std::function<void(Dialogs&)> show;
    QMessageBox::Icon icon;
};

TEST_F(QtDialogsTest, MessagesShowTitleTextAndKind) {
    const MessageCase cases[] = {
        {"info", [](Dialogs& d) { d.show_info("Done", "12 tracks added"); }, QMessageBox::Information},
        {"warning", [](Dialogs& d) { d.show_warning("Done", "12 tracks added"); }, QMessageBox::Warning},
        {"error", [](Dialogs& d) { d.show_error("Done", "12 tracks added"); }, QMessageBox::Critical},
    };
    for (const MessageCase& c : cases) {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QWidget* parent = nullptr;
        DialogHand hand([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            parent = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        c.show(*dialogs);
        EXPECT_TRUE(hand.acted()) << c.name;
        EXPECT_EQ(title, "Done") << c.name;
        EXPECT_EQ(text, "12 tracks added") << c.name;
        EXPECT_EQ(icon, c.icon) << c.name;
        EXPECT_EQ(parent, &window) << c.name;
    }
}

TEST_F(QtDialogsTest, YesNoGivesTheButtonPressed) {
    for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
        QString text;
        DialogHand hand([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            text = box->text();
            box->button(button)->click();
        });
        EXPECT_EQ(dialogs->ask_yes_no("Clear", "Clear the whole list?"), button == QMessageBox::Yes);
        EXPECT_EQ(text, "Clear the whole list?");
    }
}

TEST_F(QtDialogsTest, AskStringMasksWhenAskedAndCancelGivesNothing) {
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QString prompt;
    DialogHand typed([&](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        ASSERT_NE(input, nullptr);
        mode = input->textEchoMode();
        prompt = input->labelText();
        input->setTextValue("s3cret");
        input->accept();
    });
    EXPECT_EQ(dialogs->ask_string("Spotify", "Client Secret:", true), QString("s3cret"));
    EXPECT_EQ(mode, QLineEdit::Password);
    EXPECT_EQ(prompt, "Client Secret:");

    DialogHand cancelled([&](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        ASSERT_NE(input, nullptr);
        mode = input->textEchoMode();
        input->setTextValue("typed but cancelled");
        input->reject();
    });
    EXPECT_EQ(dialogs->ask_string("Spotify", "Client ID:"), std::nullopt);
    EXPECT_EQ(mode, QLineEdit::Normal);
}

TEST_F(QtDialogsTest, ChooseItemGivesThePlaceOfTheItemChosen) {
    const QStringList forms{"VirtualDJ list", "rekordbox", "Traktor"};
    QStringList offered;
    DialogHand chosen([&](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        ASSERT_NE(input, nullptr);
        offered = input->comboBoxItems();
        EXPECT_FALSE(input->isComboBoxEditable());
        EXPECT_EQ(input->textValue(), "VirtualDJ list");
        input->setTextValue("Traktor");
        input->accept();
    });
    EXPECT_EQ(dialogs->choose_item("Export", "Which program?", forms), std::optional<int>(2));
    EXPECT_EQ(offered, forms);

    DialogHand cancelled([&](QWidget* dialog) { qobject_cast<QInputDialog*>(dialog)->reject(); });
    EXPECT_EQ(dialogs->choose_item("Export", "Which program?", forms), std::nullopt);
}

TEST_F(QtDialogsTest, SaveFileAddsTheDefaultSuffix) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString title, suffix;
    DialogHand hand([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        title = files->windowTitle();
        // The dialog knows the suffix, so its overwrite question is about
        // "Saturday gig.m3u", the file that will really be written.
        suffix = files->defaultSuffix();
        // Typed into the name box, as a person does. (selectFile leaves the
        // box alone once it has the keyboard focus, which it gets as soon
        // as the dialog window is active: on a busy machine, before this.)
        auto* name_box = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name_box, nullptr);
        name_box->setText(dir.filePath("Saturday gig"));
        static_cast<QDialog*>(files)->accept();  // public in QDialog
    });
    const QString chosen = dialogs->save_file("Save Virtual DJ Playlist", QString(), ".m3u", dir.path());
    EXPECT_EQ(chosen, dir.filePath("Saturday gig.m3u"));
    EXPECT_EQ(title, "Save Virtual DJ Playlist");
    EXPECT_EQ(suffix, "m3u");
}

TEST_F(QtDialogsTest, OpenFileStartsInTheGivenFolderAndCancelGivesEmpty) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString shown_dir;
    QStringList filters;
    DialogHand hand([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        shown_dir = files->directory().absolutePath();
        filters = files->nameFilters();
        files->reject();
    });
    EXPECT_EQ(dialogs->open_file("Open", "CSV Files (*.csv)", dir.path()), QString());
    EXPECT_EQ(QDir(shown_dir).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(filters, QStringList{"CSV Files (*.csv)"});
}

TEST_F(QtDialogsTest, ChooseFolderGivesTheFolderPicked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Music"));
    DialogHand hand([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        // Go into the folder and press Choose; selecting it from the parent
        // would race the dialog's background listing.
        files->setDirectory(dir.filePath("Music"));
        static_cast<QDialog*>(files)->accept();  // public in QDialog
    });
    EXPECT_EQ(QDir(dialogs->choose_folder("Select Your Main Music Folder", dir.path())).canonicalPath(),
              QDir(dir.filePath("Music")).canonicalPath());
}

TEST(ScriptedDialogs, RecordsInOrderAndAnswersFromQueues) {
    ScriptedDialogs dialogs;
    dialogs.yes_no_answers = {true};
    dialogs.string_answers = {QString("id-123"), std::nullopt};
    dialogs.file_picks = {"/tmp/gig", ""};
    dialogs.folder_picks = {"/music"};
    Dialogs& d = dialogs;

    d.show_info("Imported", "3 tracks");
    EXPECT_TRUE(d.ask_yes_no("Clear", "Sure?"));
    EXPECT_FALSE(d.ask_yes_no("Clear", "Again?"));  // queue empty: "no"
    EXPECT_EQ(d.ask_string("Spotify", "Client ID:"), QString("id-123"));
    EXPECT_EQ(d.ask_string("Spotify", "Client Secret:", true), std::nullopt);
    EXPECT_EQ(d.ask_string("Spotify", "More?"), std::nullopt);
    EXPECT_EQ(d.save_file("Save", "", ".m3u", "/vdj"), QString("/tmp/gig.m3u"));
    EXPECT_EQ(d.open_file("Open", "PDF (*.pdf)"), QString());
    EXPECT_EQ(d.open_file("Open", "PDF (*.pdf)"), QString());
    EXPECT_EQ(d.choose_folder("Folder"), QString("/music"));
    EXPECT_EQ(d.choose_folder("Folder"), QString());
    d.show_error("Oops", "bad");
    EXPECT_TRUE(dialogs.all_answers_used());

    ASSERT_EQ(dialogs.shown.size(), 12u);
    EXPECT_EQ(dialogs.shown[0].kind, DialogKind::info);
    EXPECT_EQ(dialogs.shown[0].message, "3 tracks");
    EXPECT_TRUE(dialogs.shown[4].masked);
    EXPECT_EQ(dialogs.shown[6].kind, DialogKind::save_file);
    EXPECT_EQ(dialogs.shown[6].default_suffix, ".m3u");
    EXPECT_EQ(dialogs.shown[6].initial_dir, "/vdj");
    EXPECT_EQ(dialogs.shown[7].filter, "PDF (*.pdf)");
    EXPECT_EQ(dialogs.shown[11].title, "Oops");
    ASSERT_EQ(dialogs.shown_of(DialogKind::yes_no).size(), 2u);
    EXPECT_EQ(dialogs.shown_of(DialogKind::yes_no)[1].message, "Again?");
}

}  // namespace
}  // namespace djv
