#pragma once
// The program's log categories. Each flow logs under its own name, so that
// QT_LOGGING_RULES can silence or widen one ("djv.spotify.info=false").

#include <QLoggingCategory>

namespace djv {

Q_DECLARE_LOGGING_CATEGORY(lc_import)
Q_DECLARE_LOGGING_CATEGORY(lc_spotify)

// The program's own messages (categories "djv.*") go to standard output as
// bare lines, as the program has always written them for a DJ watching the
// terminal; every other message goes on to the handler installed before.
void install_console_log();

}  // namespace djv
