/*
 * Routes Qt's log messages by the first four bytes of their category: "djv." goes to stdout and is
 * flushed at once, the rest to the handler that Qt handed back at installation.
 */
#include "app/logging.h"

#include <cstdio>
#include <cstring>

namespace djv {

Q_LOGGING_CATEGORY(lc_import, "djv.import")
Q_LOGGING_CATEGORY(lc_spotify, "djv.spotify")

namespace {

QtMessageHandler previous_handler = nullptr;

void console_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && std::strncmp(context.category, "djv.", 4) == 0) {
        const QByteArray line = message.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fflush(stdout);
        return;
    }
    if (previous_handler) previous_handler(type, context, message);
}

}  // namespace

void install_console_log() {
    static bool installed = false;
    // A second installation would store console_handler as its own predecessor, and the next
    // foreign message would recurse without end.
    if (installed) return;
    installed = true;
    previous_handler = qInstallMessageHandler(console_handler);
}

}  // namespace djv
