/*
 * Builds the full set of real services in one place; the parent widget goes only to the dialogs,
 * and the caller owns everything through the returned struct.
 */
#include "platform/platform.h"

namespace djv {

Platform make_real_platform(QWidget* parent) {
    Platform platform;
    platform.dialogs = make_qt_dialogs(parent);
    platform.http = make_qt_http_client();
    platform.processes = make_qt_processes();
    platform.desktop = make_qt_desktop();
    platform.media = make_media_tools();
    platform.clipboard = make_qt_clipboard();
    platform.credentials = make_keychain_store();
    platform.environment = make_qt_environment();
    return platform;
}

}  // namespace djv
