// The CSV and PDF buttons, on real files; the PDF through the real text tool.

#include "support/app_fixture.h"
#include "ui/tracklist_model.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace djv::test {
namespace {

// Runs the app's import actions on files below the fixture's home folder. Tests can replace the
// external PDF tool with a shell script by changing PATH, which belongs to the whole process, so
// the fixture must put it back.
class FileImport : public AppFixture {
protected:
    // Read when the fixture is constructed, before a test body can change PATH.
    QByteArray old_path = qgetenv("PATH");
    // GoogleTest calls this even after a failed ASSERT, so a test that stops early does not leave
    // its PATH to later ones.
    void TearDown() override {
        AppFixture::TearDown();
        qputenv("PATH", old_path);
    }

    // Creates parent folders first, because a name may contain one, as "bin/pdftotext" does. The
    // check is an EXPECT since ASSERT cannot be used in a function that returns a value. The file
    // is flushed and closed when f goes out of scope, before the caller uses the path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = home_file(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QStringList originals() const {
        QStringList out;
        for (const auto& e : app->working_tracklist) out << QString::fromStdString(e.text_or_empty("original"));
        return out;
    }
    // A PDF with one line of text per entry, as a client's form gives it.
    QString make_pdf(const QString& name, const QStringList& lines) {
        const QString path = home_file(name);
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(12);
        painter.setFont(font);
        // Positions are in the writer's units, by default 1200 to the inch. Steps of 400 are a
        // third of an inch, twice the 12 point font size, so the lines stay apart when the text is
        // extracted.
        int y = 400;
        for (const QString& line : lines) {
            painter.drawText(400, y, line);
            y += 400;
        }
        // Completes the PDF; before this the file on disk is not ready to be read.
        painter.end();
        return path;
    }
    // Installs a script under the given name and makes its folder the whole PATH, so a real tool
    // of that name is not found. Nothing else is found either: scripts must name other programs by
    // absolute path, such as /bin/sleep, or keep to shell built-ins such as echo and printf.
    void stand_in(const QString& name, const QByteArray& script) {
        const QString bin = home_file("bin");
        QDir().mkpath(bin);
        const QString path = QDir(bin).filePath(name);
        write("bin/" + name, "#!/bin/sh\n" + script);
        ::chmod(path.toUtf8().constData(), 0755);
        qputenv("PATH", bin.toUtf8());
    }
};

TEST_F(FileImport, CsvButtonTakesEveryRowAndRedrawsOnce) {
    app->add_to_working_list("Already Here");
    // The input combines a byte order mark, padded header names, Windows line ends and a quoted
    // cell with a line break. "Queen," has no title and still counts, giving "Queen - "; the row
    // with only a comma is skipped; the break inside the quotes becomes one space. That makes two
    // requests.
    const QString csv =
        write("requests.csv", "\xEF\xBB\xBF Artist ,Song\r\nQueen,\r\n,\r\nABBA,\"Dancing\r\nQueen\"\r\n");
    dialogs->file_picks.push_back(csv);
    QTest::mouseClick(button("📥 Import CSV (DJI / Spotify)"), Qt::LeftButton);
    // The file picker is recorded as a dialog too, so entry 0 is the picker and entry 1 the
    // message that follows.
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].filter, "CSV Files (*.csv)");
    EXPECT_EQ(dialogs->shown[1].title, "CSV Imported");
    EXPECT_EQ(dialogs->shown[1].message, "Successfully extracted 2 track requests from the CSV!");
    EXPECT_EQ(originals(), (QStringList{"Already Here", "Queen - ", "ABBA - Dancing Queen"}));
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 3");
    EXPECT_EQ(lbl_db_status()->text(), "No Music Loaded");

    // A header alone reports none; an empty file shows nothing at all.
    dialogs->shown.clear();
    dialogs->file_picks.push_back(write("header.csv", "Artist,Song\n"));
    app->import_dji_csv();
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[1].message, "Successfully extracted 0 track requests from the CSV!");
    dialogs->shown.clear();
    dialogs->file_picks.push_back(write("empty.csv", ""));
    app->import_dji_csv();
    EXPECT_EQ(dialogs->shown.size(), 1u);

    // A file that cannot be read.
    dialogs->shown.clear();
    // A folder exists but cannot be read as a file, which gives a read error whatever the user's
    // permissions.
    QDir().mkpath(home_file("folder.csv"));
    dialogs->file_picks.push_back(home_file("folder.csv"));
    app->import_dji_csv();
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[1].kind, DialogKind::error);
    EXPECT_EQ(dialogs->shown[1].title, "CSV Error");
    EXPECT_TRUE(dialogs->shown[1].message.startsWith("Could not read CSV:\n"))
        << dialogs->shown[1].message.toStdString();
    // Still the three from the first import: neither the empty files nor the error changed the
    // list.
    EXPECT_EQ(app->working_tracklist.size(), 3u);
}

TEST_F(FileImport, PdfButtonReadsARealPdf) {
    // Three lines go in and two items are expected: "Hi" must not become a request.
    const QString pdf = make_pdf("client form.pdf", {"Hi", "First Dance: At Last", "Parents Dance: My Girl"});
    dialogs->file_picks.push_back(pdf);
    QTest::mouseClick(button("📄 Upload Client PDF"), Qt::LeftButton);
    ASSERT_EQ(dialogs->shown.size(), 2u) << (dialogs->shown.size() > 1 ? dialogs->shown[1].message.toStdString() : "");
    EXPECT_EQ(dialogs->shown[0].filter, "PDF (*.pdf)");
    EXPECT_EQ(dialogs->shown[1].title, "PDF Ripped");
    EXPECT_EQ(dialogs->shown[1].message, "Successfully extracted 2 items from the PDF!");
    const QStringList got = originals();
    ASSERT_EQ(got.size(), 2);
    // Trimmed because the tool runs with -layout, which keeps the page's indentation, and the
    // import stores lines with their spaces.
    EXPECT_EQ(got[0].trimmed(), "First Dance: At Last");
    EXPECT_EQ(got[1].trimmed(), "Parents Dance: My Girl");
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 2");

    // Cancelled: nothing.
    dialogs->shown.clear();
    app->import_pdf();
    EXPECT_EQ(dialogs->shown.size(), 1u);
}

TEST_F(FileImport, ACsvLargerThan64MbIsRefusedUnread) {
    const QString big = write("big.csv", "Song\nShout\n");
    // Grows the file to one byte over the limit without writing the data. It still begins with a
    // valid header and row, so the empty list at the end shows that not even the first part was
    // imported.
    ASSERT_TRUE(QFile::resize(big, 64LL * 1024 * 1024 + 1));
    dialogs->file_picks.push_back(big);
    QTest::mouseClick(button("📥 Import CSV (DJI / Spotify)"), Qt::LeftButton);
    ASSERT_EQ(dialogs->shown_of(DialogKind::error).size(), 1u);
    EXPECT_EQ(dialogs->shown_of(DialogKind::error)[0].title, "CSV Error");
    EXPECT_EQ(dialogs->shown_of(DialogKind::error)[0].message,
              "Could not read CSV:\nThe file is larger than 64 MB, far more than any request list");
    EXPECT_TRUE(app->working_tracklist.empty());
}

TEST_F(FileImport, NamedPipesAreRefusedWithoutWaitingForAWriter) {
    // Nothing ever writes into the pipe: a reader that opened it would wait
    // for good, and the test with it.
    const QString pipe = home_file("requests.fifo");
    ASSERT_EQ(::mkfifo(pipe.toUtf8().constData(), 0600), 0);
    // A list with one entry shows that a refused load, also of a whole gig, leaves the current
    // work in place.
    app->working_tracklist.push_back(TracklistEntry::unmatched("kept"));
    // All three readers use the plain title "Error" here, unlike the "CSV Error" and "PDF Error"
    // of other failures.
    const std::vector<std::pair<QString, QString>> readers = {
        {"📥 Import CSV (DJI / Spotify)", "Error"}, {"📄 Upload Client PDF", "Error"}, {"📂 Load Gig", "Error"}};
    for (const auto& [label, title] : readers) {
        dialogs->shown.clear();
        dialogs->file_picks.push_back(pipe);
        QTest::mouseClick(button(label), Qt::LeftButton);
        const auto errors = dialogs->shown_of(DialogKind::error);
        ASSERT_EQ(errors.size(), 1u) << label.toStdString();
        EXPECT_EQ(errors[0].title, title);
        EXPECT_TRUE(errors[0].message.contains(pipe)) << errors[0].message.toStdString();
        EXPECT_TRUE(errors[0].message.contains("not a regular file")) << errors[0].message.toStdString();
        // An ASSERT, because the next line reads element 0.
        ASSERT_EQ(app->working_tracklist.size(), 1u) << label.toStdString();
        EXPECT_EQ(app->working_tracklist[0].original, "kept");
    }
}

TEST_F(FileImport, CancelStopsAPdfReaderThatHangs) {
    const QString pdf = write("form.pdf", "%PDF-1.4 not really");
    const QString pid_file = home_file("tool.pid");
    // The shell writes its own process id, then exec turns that same process into sleep. The file
    // thus names the very process that Cancel has to end, with no child left behind a shell.
    stand_in("pdftotext", "echo $$ > '" + pid_file.toUtf8() + "'\nexec /bin/sleep 30\n");
    EXPECT_TRUE(btn_cancel_work()->isHidden());
    // The DJ presses Cancel once the tool is running.
    QTimer::singleShot(0, [&]() {
        // process_pdf_file blocks the test, so the click has to come from an event handled while
        // it waits. The loop gives the tool up to 5 seconds to write its id, 500 rounds of 10 ms,
        // and qWait keeps events running meanwhile.
        for (int i = 0; i < 500 && !QFile::exists(pid_file); ++i) QTest::qWait(10);
        EXPECT_TRUE(btn_cancel_work()->isVisible());
        EXPECT_EQ(lbl_db_status()->text(), "Reading PDF...");
        QTest::mouseClick(btn_cancel_work(), Qt::LeftButton);
    });
    app->process_pdf_file(pdf.toStdString());
    // Cancelling is not an error: no dialog appears and nothing is added.
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_TRUE(app->working_tracklist.empty());
    EXPECT_TRUE(btn_cancel_work()->isHidden());
    EXPECT_NE(lbl_db_status()->text(), "Reading PDF...");
    // A killed child keeps its /proc entry until its parent has waited for it, so a missing entry
    // proves both steps.
    QFile f(pid_file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Ended and reaped: nothing of it is left.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(QString::fromUtf8(f.readAll().trimmed()))));
}

TEST_F(FileImport, PdfErrorsSayWhatWentWrong) {
    const QString pdf = write("form.pdf", "%PDF-1.4 not really");
    struct Case {
        QByteArray script;  // empty: no tool at all
        // Compared as the start of the text after "Could not read PDF:", so a message may go on
        // beyond it.
        QString says;
    };
    // What the tool writes to stderr is shown to the user; with nothing there, the exit status is
    // named instead. In the printf case \351 is the single byte E9, an é in Latin-1, which is not
    // valid UTF-8 before a space.
    const Case cases[] = {
        {QByteArray(), "The PDF reader pdftotext is not installed. Install pdftotext, from the package poppler-utils"},
        {"echo 'Syntax Error: Couldn'\"'\"'t read xref table' >&2\nexit 1\n", "Syntax Error: Couldn't read xref table"},
        {"exit 3\n", "pdftotext ended with status 3."},
        {"printf 'Caf\\351 del Mar - Energia\\n'\n", "The text of the document is not valid UTF-8."},
        // A document built to hang its reader, and one built to flood it.
        {"exec /bin/sleep 30\n", "pdftotext did not finish within 1 second and was stopped."},
        {"exec /usr/bin/yes 'Daft Punk - One More Time'\n",
         "Its text is larger than 16 MB, far more than any request list: it was not read."},
    };
    // Lets the hanging script fail after one second instead of sleeping for 30. The flooding
    // script has to pass 16 MB within the same second to get its own message.
    app->pdf_time_limit_ms = 1000;
    for (const Case& c : cases) {
        // Clears the script of the previous case, so a case without one finds an empty folder on
        // PATH, even where the real tool is installed.
        QDir(home_file("bin")).removeRecursively();
        if (c.script.isEmpty()) {
            QDir().mkpath(home_file("bin"));
            qputenv("PATH", home_file("bin").toUtf8());
        } else {
            stand_in("pdftotext", c.script);
        }
        dialogs->shown.clear();
        app->process_pdf_file(pdf.toStdString());
        ASSERT_EQ(dialogs->shown.size(), 1u) << c.says.toStdString();
        EXPECT_EQ(dialogs->shown[0].kind, DialogKind::error);
        EXPECT_EQ(dialogs->shown[0].title, "PDF Error");
        EXPECT_TRUE(dialogs->shown[0].message.startsWith("Could not read PDF:\n" + c.says))
            << dialogs->shown[0].message.toStdString();
        EXPECT_TRUE(app->working_tracklist.empty());
    }
    // The tool is given the absolute path and the arguments, no shell.
    stand_in("pdftotext",
             "printf '%s\\n' \"$@\" > '" + home_file("args").toUtf8() + "'\nprintf '  Shout - Isley Brothers  \\n'\n");
    // The relative name starts with a dash, and the tool would take it for an option. Made
    // absolute it starts with a slash, which the argument check below confirms.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(home.path());
    app->process_pdf_file("-form.pdf");
    // Restored before the assertions, so a failure there cannot leave the process in the wrong
    // folder.
    QDir::setCurrent(cwd);
    QFile args(home_file("args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The script prints one argument per line. The final "-" makes pdftotext write the text to
    // standard output.
    EXPECT_EQ(args.readAll(), "-enc\nUTF-8\n-layout\n" + home_file("-form.pdf").toUtf8() + "\n-\n");
    EXPECT_EQ(originals(), QStringList{"  Shout - Isley Brothers  "});
}

}  // namespace
}  // namespace djv::test
