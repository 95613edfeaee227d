// Where the file and folder pickers open: in the home folder, whatever
// folder the program was started from.

#include "support/app_fixture.h"

#include <QTest>

namespace djv::test {
namespace {

using FileDialogs = AppFixture;

struct PickerCase {
    const char* button;
    DialogKind kind;
    const char* filter;
    const char* default_suffix;
};

TEST_F(FileDialogs, PickersWithoutAFolderOfTheirOwnOpenInTheHomeFolder) {
    const PickerCase cases[] = {
        {"📁 Open Music Library Folder", DialogKind::choose_folder, "", ""},
        {"💾 Save Gig Archive", DialogKind::save_file, "JSON (*.json)", ".json"},
        {"📂 Load Gig", DialogKind::open_file, "JSON (*.json)", ""},
        {"📥 Import CSV (DJI / Spotify)", DialogKind::open_file, "CSV Files (*.csv)", ""},
        {"📄 Upload Client PDF", DialogKind::open_file, "PDF (*.pdf)", ""},
    };
    for (const PickerCase& c : cases) {
        SCOPED_TRACE(c.button);
        dialogs->shown.clear();
        // No answer scripted: the picker is cancelled and nothing else runs.
        QTest::mouseClick(button(QString::fromUtf8(c.button)), Qt::LeftButton);
        ASSERT_EQ(dialogs->shown.size(), 1u);
        const ShownDialog& shown = dialogs->shown[0];
        EXPECT_EQ(shown.kind, c.kind) << dialog_kind_name(shown.kind);
        EXPECT_EQ(shown.initial_dir, home.path());
        EXPECT_EQ(shown.filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(shown.default_suffix, QString::fromUtf8(c.default_suffix));
    }
    EXPECT_TRUE(app->database.empty());
    EXPECT_TRUE(app->working_tracklist.empty());
}

}  // namespace
}  // namespace djv::test
