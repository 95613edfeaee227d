/*
 * Supplies the wording of the user guide, the TuneMyMusic guide and the button beneath the latter,
 * as three free functions that share no state and can be called in any order. Each call looks its
 * English literal up under the translation context "HelpTexts" and returns the literal itself when
 * no translation is found, so a language installed between two calls shows in the second. The
 * English text is also the lookup key: after a change of even one character, an existing
 * translation no longer matches until it is updated too. show_user_guide() and
 * help_tune_my_music() fetch the texts each time they build a window and set the guides as plain
 * text, so HTML tags would appear as typed.
 */
#include "ui/help_texts.h"

#include <QCoreApplication>

namespace djv {

// One literal per text: the guide reads top to bottom here exactly as the DJ
// sees it. Button names are quoted as the window shows them, so a renamed
// button has to be renamed here too.

QString user_guide_text() {
    //: Button and tab names are quoted as the window shows them: translate them the same way.
    return QCoreApplication::translate("HelpTexts", R"GUIDE(🎛️ DJ VANTOREL - USER GUIDE

Welcome to DJ Vantorel!
This app takes the pain out of preparing your gigs. It "rips" playlists straight from the web and instantly matches every song against the music on your own hard drive.

What used to take hours of searching through folders now takes seconds.

--- 🚀 THE 4-STEP WORKFLOW ---

STEP 1: LOAD YOUR MUSIC (The Engine)
The matcher can only find what it knows, so load your library first. Use the buttons in the top bar:
• "📁 Open Music Library Folder": pick your main music folder or an external drive. Every subfolder is scanned and all audio files (MP3, M4A, WAV, AIFF, FLAC) are remembered.
• "🔄 Scan VDJ / Lexicon": imports your existing VirtualDJ and Lexicon databases, with BPM and key.
• "📚 Other DJ Libraries": reads your rekordbox, Traktor, Mixxx and Music (iTunes) libraries, with BPM and key. Traktor's collection, Mixxx's database and the Music library XML are found in their usual places; rekordbox keeps none, so export your collection from rekordbox (File > Export Collection in xml format) and pick that file when asked. You are told what was read from where, and how many tracks each gave.
All of them only add to the library, so run them as often as you like, for example once for each drive.
The status at the top left shows how many tracks are loaded.
The library lives in memory only: load it again each time you start the app.
Lost? The "📖 App Guide" button at the top right opens this guide any time.

STEP 2: PASTE A PLAYLIST
On the "📥 Requests" tab on the left, the request box ("Paste Text / Links / Spotify") takes almost anything:
• Links to public Spotify, YouTube, Apple Music, Deezer, SoundCloud or TuneMyMusic playlists.
• Raw text: a client's e-mail, a text message, a numbered tracklist, one song per line.
• Lines of an M3U playlist, or paths of audio files.
Spotify links use your own free Spotify developer keys. The first time, the app walks you through the setup.
Spotify now shows the tracks of a playlist only to a Spotify account that owns the playlist or collaborates on it. Sign in once through "🟢 Connect & Export to Spotify", and your own and shared playlists (say, the one your client adds songs to) come in from their links. For anybody else's playlist, use a TuneMyMusic link or a CSV export.

The buttons above the box bring in forms and files:
• "🌐 Open DJ Intelligence" opens the DJ Intelligence website, where your clients fill in their forms.
• "📥 Import CSV (DJI / Spotify)" reads a CSV export from DJ Intelligence, Spotify or TuneMyMusic.
• "📄 Upload Client PDF" reads the requests out of a client's PDF.

>> Then press the "Hack List ⚡" button!
Every line becomes a row of the tracklist, and the box is emptied for the next batch.
"🗑️ Clear Input" empties the request box without touching the tracklist.

A playlist link that won't load? Press "🎵 Open TuneMyMusic Helper" (right panel) for the file-export route, step by step.

Do-not-play list:
Open the "🚫 DNP" tab, paste the songs the client never wants to hear (one per line) and press "Update DNP Enforcer".
Every request you take in afterwards that matches the list is blocked: it gets a magenta (pink) row with the status "🚫 DNP" and is never matched.
Rows already in the tracklist keep their state, so set up the DNP list BEFORE you hack the requests.
A DNP line also blocks longer versions of the song (remixes, extended mixes).
Artist and title may stand either way round: "Los Del Rio - Macarena" also blocks "Macarena - Los Del Rio" and "Macarena by Los Del Rio".
The DNP list is not saved anywhere: paste it again each session.

STEP 3: THE MATCHER (Center Screen)
The tracks are fetched from the link and compared with everything on your hard drive. The table in the middle shows the result, grouped and colour-coded:
• GREEN: matched from your library. "✔ 100% MATCH" is a sure hit; a lower score like "⚠️ 85% MATCH" is worth a quick check.
• YELLOW / AMBER: "⚠️ MANUAL", a file you linked by hand or one auto-linked from your Downloads.
• RED: "✖ MISSING", no file found on your drive.
• MAGENTA / PINK: "🚫 DNP", blocked by your do-not-play list.
"Total Tracks" at the bottom right counts every row.

Careful matching:
Tick "🎯 Careful matching" (next to "Hack List ⚡") and every request is compared word for word with your files: title, artist and version, whichever way round the client wrote them. Accents and other alphabets don't get in the way ("Beyonce" finds "Beyoncé", "Kino" finds "Кино"), and a remix, live or karaoke version is never taken for the original. Each row then tells you how sure the match is:
• "✔ SURE" (green): title, artist and version all agree. Good to go.
• "⚠️ CHECK" (amber): most likely the right song, but something differs, such as another version or no artist to compare. Give it a quick listen.
• "✖ MISSING" (red): nothing you would play for it, such as only another artist's song of the same name. The closest files still wait in the inspector.
• "💬 NOT A SONG" (red): the line reads like a message ("Hi Alex!"), not a song request.
Click a row and the inspector tells you why, under the match; every alternative shows [SURE], [CHECK] or [NONE] instead of a score.
While it is on, the app also reads the tags of the files in your music folder (their artist and title), so badly named files are found too.
Ticking or unticking the box matches again every row the app matched itself. Rows you linked by hand, auto-linked rows and DNP rows stay as they are.
It is off until you tick it, and the app remembers your choice for next time.

Click a track and the inspector on the right ("🎛️ TRACK MATCHER") shows the request, the current match with its score, BPM and key, and similar files from your library under "Alternative Matches in Library".
Wrong version? Pick another alternative and press "✔ Apply Selected Match", or just double-click the alternative.

Still red? Three ways to fix it:
• "📂 Manual Link" (or double-click the row): pick the file yourself. The request is copied to your clipboard first, so you can paste it into the file dialog's search.
• "⚡ Auto-Link from Downloads": just bought the missing songs? This links every missing request to an audio file downloaded in the last 48 hours whose name matches it. Plain "Artist - Title" requests link best.
• "🔍 Search Online": look the song up on a record pool or store (see the Pro Tips below).
"⚙️ Edit Online Sources" adds or removes websites in the source list. In a search address, put {q} where the song name goes.

Working with the table:
• Right-click a row for the menu: preview, manual link, reveal the file on your computer, remove, search online.
• Delete or BackSpace removes the selected rows (there is no undo).
• Ctrl+A selects every row; Ctrl+C copies the selected rows as "Artist - Title" lines (Cmd on a Mac).
• Shift+Up / Shift+Down grow the selection row by row.
• "🗑️ Clear Entire Tracklist" empties the whole list, after asking you first.

STEP 4: EXPORT YOUR GIG
Once the list is matched, the bottom bar takes it wherever you need it:
• "💾 Export to Virtual DJ (.m3u)": saves a ready-to-play playlist straight into VirtualDJ's Playlists folder. Every row with a file goes in; red and blocked rows stay out.
• "📁 Export AUDIO to Desktop": asks for the gig name, makes a new folder with that name on your Desktop and copies the audio files into it, numbered in set order, like "01 - Artist - Title.mp3". Perfect for a USB stick or a cloud drive. Only copies are made: your original files stay untouched. While it copies, "Cancel" beside the status stops after the file being copied; every copy in the folder is whole.
• "🎚️ Export Playlist for DJ Software": writes the tracks with a file, in list order, as a playlist for another program: a VirtualDJ list (into VirtualDJ's MyLists folder), a rekordbox collection XML (import it through rekordbox's "rekordbox xml" pane), a Traktor playlist (.nml, Import Playlist in Traktor), or an M3U8 for Serato, Engine DJ and Mixxx. You name the playlist. It is always a new file: DJ Vantorel never writes into another program's own collection.
• "🟢 Connect & Export to Spotify": makes a brand-new playlist in your own Spotify account. You sign in once in your browser, name the playlist, and every track is looked up on Spotify.

Sharing and saving:
• "📋 Copy List (Socials)" puts a numbered setlist ("1. Artist - Title") of all matched and linked tracks on your clipboard, ready for Instagram or TuneMyMusic.
• "💾 Save Gig Archive" saves the whole tracklist, with its matches and alternatives, as a JSON gig archive.
• "📂 Load Gig" opens a gig archive again later, on this computer or another one, and replaces the current tracklist.

--- 🛠️ PRO TIPS & FEATURES ---

• Preview: select a matched track and press the space bar (or "▶️ Preview Audio") to hear it. Press the space bar again to stop.
• Search online: for a missing track, choose a source from the list on the right (record pools and stores such as YouTube, Amazon or DMS) and press "🔍 Search Online". The song name is copied to your clipboard too, so you can paste it into any site's search bar.
• Link by hand: found the file somewhere else? Select the track and press "📂 Manual Link" to pick the file yourself.

--- ⚠️ DISCLAIMER ---

DJ Vantorel is a free, complimentary tool for gig preparation and list-making. Its list engine extracts data from outside public platforms (such as Spotify, YouTube and TuneMyMusic). We do not control their servers, their layout changes or their anti-bot firewalls (like Cloudflare).

When a link fails to load, the service has changed its protections. The makers of DJ Vantorel are not responsible for keeping automated access to these platforms working. In that case, use the manual workarounds, such as the CSV export route in the TuneMyMusic guide ("🎵 Open TuneMyMusic Helper").
)GUIDE");
}

// The raw string keeps line breaks, quotes and spaces exactly as they stand. The steps therefore
// start at the left margin, since any indent here would show in the window, and an escape such as
// \n would appear as two characters. The text starts right after the opening parenthesis and stops
// right before the closing one, so it has no empty first line and, unlike the user guide, no final
// line break. The window shows it without scroll bars and grows to fit: if 70 pixels are missing
// at a height of 550, it becomes 622, but never more than the available screen height less 40.
// Long additions can run into that limit.
QString tunemymusic_guide_text() {
    //: Button names are quoted as the window shows them: translate them the same way.
    return QCoreApplication::translate(
        "HelpTexts",
        R"GUIDE(TuneMyMusic recently added strict anti-bot protection (Cloudflare 403 Error). To load a playlist from Apple Music, Spotify, etc., follow these exact steps:

STEP 1: Open TuneMyMusic.com
Click the button below to open the website in your browser.

STEP 2: Select Your Source
Click 'Let's Start' and log into your source platform (Spotify, Apple Music, etc.) and select the playlist you want to rip.

STEP 3: Choose Destination as 'File'
When asked for the destination, choose 'Export to File'.

STEP 4: Select TXT or CSV Format
Choose either TXT or CSV format and click 'Start Moving My Music'. A file will download to your computer.

STEP 5: Import to Vantorel
• TXT file: open it, copy all the text, paste it into the request box on the left and press "Hack List ⚡".
• CSV file: press the "📥 Import CSV (DJI / Spotify)" button and pick the downloaded file.)GUIDE");
}

// Kept beside the guide because its first step says "Click the button below": help_tune_my_music()
// places this button under the text, and the two must go on agreeing. The result is only a
// caption. A click calls open_tune_my_music() on the application object, so changing the site
// named here does not change which page opens.
QString tunemymusic_button_label() {
    // A free function has no class whose tr() could provide a context, so "HelpTexts" is spelled
    // out, the same as for the two guides. It has to stay identical in all three calls and in the
    // translation files, as the lookup goes by context and source text together. For the same
    // reason the main window's button labels, which go through its own tr(), are separate entries:
    // translating "Hack List ⚡" there does not alter the name quoted in the guides.
    return QCoreApplication::translate("HelpTexts", "🌐 Open www.tunemymusic.com Now");
}

}  // namespace djv
