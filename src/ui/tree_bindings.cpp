#include "ui/tree_bindings.h"

#include "app/dj_vantorel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

namespace djv {

bool TreeBindings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        // Every handled key is consumed so the table's own handling of it
        // does not run as well.
        if (mods == Qt::ShiftModifier && key->key() == Qt::Key_Down) { app_.shift_down_override(); return true; }
        if (mods == Qt::ShiftModifier && key->key() == Qt::Key_Up) { app_.shift_up_override(); return true; }
        // A held modifier (Shift+Delete, say) does not stop these keys.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            app_.delete_selected_track();
            return true;
        }
        if (key->key() == Qt::Key_Space) { app_.toggle_audio_preview(); return true; }
        // Qt maps Command to ControlModifier on macOS; Ctrl elsewhere.
        if (mods == Qt::ControlModifier && key->key() == Qt::Key_A) { app_.select_all_tracks(); return true; }
        if (mods == Qt::ControlModifier && key->key() == Qt::Key_C) { app_.copy_selected_tracks(); return true; }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            app_.tree->setFocus(Qt::MouseFocusReason);
            return false;  // the table still selects the row
        }
        if (mouse->button() == Qt::MiddleButton || mouse->button() == Qt::RightButton) {
            app_.show_context_menu(mouse->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            app_.assign_file_from_apple_music_event();
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu) return true;  // handled on press
    Q_UNUSED(watched);
    return false;
}

}  // namespace djv
