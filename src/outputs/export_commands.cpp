// Getting the gig out: the VirtualDJ playlist and the audio copies on the
// Desktop.

#include "outputs/gig_outputs.h"

#include "app/command_feedback.h"
#include "app/dj_vantorel.h"
#include "base/file_write.h"
#include "outputs/core/audio_copy.h"
#include "outputs/core/m3u.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>

namespace djv {

namespace {

// Both texts go in through one two-argument arg() call, so a folder named "50%2" is shown as it is
// and not filled in by the reason.
QString folder_error(const std::string& folder, const std::string& reason) {
    return DJVantorel::tr("The folder could not be created:\n%1\n\n%2")
        .arg(QDir::toNativeSeparators(QString::fromStdString(folder)), QString::fromStdString(reason));
}

}  // namespace

// Makes the folder, asks for a file name in it, writes the list, then tells which tracks could not
// go in. Every failure ends in its own message before written() is emitted.
void GigOutputs::push_to_vdj() {
    const std::string folder = vdj_playlists_folder(platform_.environment->home_dir().toStdString());
    // make_folder() gives a reason only when it failed. It comes before the dialog because the
    // dialog starts in this folder.
    if (auto reason = make_folder(folder)) {
        platform_.dialogs->show_error(tr("Error"), folder_error(folder, *reason));
        return;
    }
    // The suffix is added only when the chosen name has none: "mix" becomes "mix.m3u", "mix.txt"
    // stays.
    const QString path = platform_.dialogs->save_file(tr("Save Virtual DJ Playlist"), QString(), QStringLiteral(".m3u"),
                                                      QString::fromStdString(folder));
    if (path.isEmpty()) return;

    // Written beside the old playlist and renamed over it: VirtualDJ never
    // finds half a playlist, and a failed write keeps the old one.
    if (auto error = write_file_replacing(path.toStdString(), write_m3u(app_.working_tracklist, platform_eol()))) {
        // The tracklist is unchanged at this point, so the DJ can simply try again.
        platform_.dialogs->show_error(tr("Error"), QString::fromStdString(*error));
        return;
    }
    // Must stay below the error return: the signal promises a file written whole.
    emit written(path);
    QString message = tr("Saved .m3u playlist directly to Virtual DJ:\n%1").arg(path);
    std::vector<std::string> left_out;
    // The indexes point into working_tracklist, so they hold only while the list is the one just
    // written.
    for (const std::size_t i : m3u_left_out(app_.working_tracklist))
        left_out.push_back(without_control_characters(missing_track_label(app_.working_tracklist[i])));
    if (!left_out.empty()) {
        // The labels are filled into this text before it is appended, so a "%1" inside the path
        // already in the message is left alone.
        message += tr("\n\nLeft out, because the file's path holds a line break, which a playlist "
                      "cannot hold:\n%1")
                       .arg(QString::fromStdString(missing_tracks_text(left_out)));
    }
    platform_.dialogs->show_info(tr("Success"), message);
}

// Plans first, then refuses or warns, asks for the name, makes the folder, copies and reports
// once. Nothing is written to the disk until the name is given, so backing out of the name dialog
// leaves no trace.
void GigOutputs::export_audio_files_for_drive() {
    // The copying below works from this plan and does not go back to the tracklist.
    const AudioExportPlan plan = plan_audio_export(app_.working_tracklist);
    // No entry has a path at all, which is a different case from the next one, where paths exist
    // but gave nothing to copy.
    if (plan.with_path == 0) {
        platform_.dialogs->show_warning(tr("Export Error"), tr("No matched tracks found to export!"));
        return;
    }
    if (plan.copies.empty()) {
        platform_.dialogs->show_error(tr("File Error"),
                                      tr("None of the matched audio files could be found on your hard drive!\n\n"
                                         "Are you sure your external drive is plugged in? The paths might be broken."));
        return;
    }
    // A warning only: with 10 files to copy and 2 missing, the export goes on with the 10. The
    // count is filled in before the track names, so a "%2" in a title is not replaced.
    if (!plan.missing.empty()) {
        platform_.dialogs->show_warning(
            tr("Missing Files"),
            tr("Warning: %1 tracks could not be located on your hard drive and will be skipped.\n\n%2")
                .arg(plan.missing.size())
                .arg(QString::fromStdString(missing_tracks_text(plan.missing_tracks))));
    }
    // Tested apart from the missing files, so a gig with both kinds shows two warnings, one after
    // the other.
    if (!plan.not_audio.empty()) {
        platform_.dialogs->show_warning(
            tr("Not Audio Files"),
            tr("Warning: %1 linked files are not audio files (.mp3, .m4a, .wav, .aiff, .aif, .flac, .ogg, "
               ".opus, .wma, .aac) and will be skipped.\n\n%2")
                .arg(plan.not_audio.size())
                .arg(QString::fromStdString(missing_tracks_text(plan.not_audio_tracks))));
    }

    const std::optional<QString> gig_name = platform_.dialogs->ask_string(
        tr("Export Audio"),
        tr("What is the name of this Event/Gig?\n\n"
           "(We will create a folder on your Desktop with this name and copy all the audio files into it)"));
    // Cancel and an empty name both end here, before any folder is made.
    if (!gig_name || gig_name->isEmpty()) return;

    const std::string safe_folder = safe_gig_folder(gig_name->toStdString());
    const std::string folder = gig_folder_path(platform_.environment->desktop_dir().toStdString(), safe_folder);
    // Copying needs the folder, so a failure here ends the export before the status line is
    // touched.
    if (auto reason = make_folder(folder)) {
        platform_.dialogs->show_error(tr("Error"), folder_error(folder, *reason));
        return;
    }

    // Hundreds of files to a USB stick take minutes: the copying runs beside
    // the window, which shows how far it has got and can stop it.
    const auto [old_status, old_colour] = status();
    const std::size_t total = plan.copies.size();
    // Written by the copying and read by the window's progress display while both run, hence
    // atomic.
    std::atomic<std::size_t> done{0};
    // Cancel, or a close the DJ confirmed: the file being copied is finished
    // and no other begun, so nothing half-written is left in the folder.
    std::atomic<bool> stop{false};
    // Not atomic: the copying fills it in, and it is read only after run_with_cancel() has
    // returned.
    AudioCopyResult result;
    bool closing = false;
    {
        // Lives only in this block, so the cursor is back to normal before a result message opens.
        BusyCursor busy(Qt::BusyCursor);
        // Reads both atomics afresh at each call, so the text turns to "Stopping" as soon as stop
        // is set, while the last file is still being finished.
        const auto show_progress = [&]() {
            // Short enough to show whole beside "Cancel" on a laptop screen.
            const QString text = stop ? tr("Stopping: %1 of %2 copied...") : tr("Copying %1 of %2 files...");
            // With 3 of 12 done the first arg() gives "Copying 3 of %2 files..." and the second
            // fills in 12.
            set_status_text(text.arg(done.load()).arg(total));
        };
        set_status(QString(), QString::fromLatin1(kStatusWorking));
        show_progress();
        // Lets the window paint the first progress text, "Copying 0 of 12 files..." for 12 files,
        // before the work begins.
        app_.process_pending_events();
        // Takes the work, the flag that stops it, the progress display and the question asked on
        // closing. True means that the DJ chose to quit.
        closing = app_.run_with_cancel(
            [&]() {
                result = copy_audio_files(
                    plan.copies, folder,
                    [&](std::size_t n, const AudioCopy&) {
                        // Stored before the hook is called, so a hook that looks at the status
                        // finds the count already raised. The hook may be unset.
                        done = n;
                        if (app_.on_audio_file_copied) app_.on_audio_file_copied(n);
                    },
                    &stop);
            },
            stop, show_progress,
            [this]() {
                return platform_.dialogs->ask_yes_no(tr("Still Copying"),
                                                     tr("Audio files are still being copied. Stop copying and quit?"));
            });
    }
    // Put back before the outcomes are told apart, so that closing, cancelling, failing and
    // finishing all leave the old status.
    set_status(old_status, old_colour);
    // The DJ is leaving: what was copied stays, and the window closes
    // without any more questions.
    if (closing) return;

    // The name as made safe, not as typed, because this is what the DJ will find on the Desktop.
    const QString folder_name = QString::fromStdString(safe_folder);
    // Tested before the error, so a result that carries both is reported as cancelled. The count
    // comes from the result, which is final, and not from the running counter.
    if (result.stopped) {
        platform_.dialogs->show_info(
            tr("Copy Cancelled"),
            tr("Copying was cancelled: %1 of %2 audio files were copied.\n\nThey are in a folder on your "
               "Desktop named:\n'%3'\n\n(Only copies were made, your original files are untouched.)")
                .arg(result.copied)
                .arg(total)
                .arg(folder_name));
        return;
    }
    // The numbers are turned into strings so that all four values go in through one arg() call: an
    // error text holding "%2" is then shown unchanged.
    if (result.error) {
        // A failed copy is no success, whatever was copied before it.
        platform_.dialogs->show_error(
            tr("Copy Error"),
            tr("An error occurred while copying files:\n%1\n\n%2 of %3 audio files were copied before "
               "it, into the folder on your Desktop named:\n'%4'")
                .arg(QString::fromStdString(*result.error), QString::number(result.copied), QString::number(total),
                     folder_name));
        return;
    }
    // Reached only when the copying was neither closed, stopped nor failed. Files that were
    // skipped have been named in the warnings above and are not counted here.
    platform_.dialogs->show_info(
        tr("Success!"),
        tr("Successfully copied %1 audio files!\n\nThey are safely stored in a folder on your Desktop named:\n"
           "'%2'\n\n(A COPY was made, your original files are completely safe. You can delete this folder "
           "from your desktop after uploading).")
            .arg(result.copied)
            .arg(folder_name));
}

}  // namespace djv
