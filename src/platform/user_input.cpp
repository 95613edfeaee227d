/*
 * Sorts an event by its type alone; whatever is not listed, such as painting and timers, counts as
 * no user input.
 */
#include "platform/platform.h"

#include <QEvent>

namespace djv {

bool is_user_input(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

}  // namespace djv
