#include "ui/tree_bindings.h"

#include "app/dj_vantorel.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTableView>

namespace djv {

bool TreeBindings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        // A command that handled its key consumes it, so the table's own
        // handling of that key does not run as well.
        if (mods == Qt::ShiftModifier && key->key() == Qt::Key_Down) return app_.shift_down_override();
        if (mods == Qt::ShiftModifier && key->key() == Qt::Key_Up) return app_.shift_up_override();
        // A held modifier (Shift+Delete, say) does not stop these keys.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
            return app_.delete_selected_track(/*from_key=*/true);
        if (key->key() == Qt::Key_Space && mods == Qt::NoModifier) {
            app_.toggle_audio_preview();
            return true;
        }
        // The platform's own chords: Command on macOS, Ctrl elsewhere.
        if (key->matches(QKeySequence::SelectAll)) return app_.select_all_tracks();
        if (key->matches(QKeySequence::Copy)) return app_.copy_selected_tracks();
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep the chords for the table even if a window-wide shortcut
        // would want them.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy)) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (auto* table = qobject_cast<QWidget*>(parent())) table->setFocus(Qt::MouseFocusReason);
            return false;  // the table still selects the row
        }
        if (mouse->button() == Qt::MiddleButton || mouse->button() == Qt::RightButton) {
            show_menu_(mouse->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            app_.link_file_by_hand();
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu) return true;  // handled on press
    Q_UNUSED(watched);
    return false;
}

}  // namespace djv
