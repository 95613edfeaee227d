#pragma once
// The window in which the DJ adds and removes online search sources. Every
// change is saved to the settings file at once.

#include <QDialog>

class QListWidget;

namespace djv {

class DJVantorel;

// A dialog window, but never modal: the main window stays usable beside it.
class SourcesEditor : public QDialog {
    Q_OBJECT
public:
    SourcesEditor(DJVantorel& app, QWidget* owner);

    // One line per source, "{name} : {template}", in settings order.
    void refresh_list();
    // Asks for a name and a template; a known name gets the new template in
    // its old place, a new one goes last.
    void add_source();
    // Removes the source of the selected line.
    void del_source();

    QListWidget* list() const { return list_; }

private:
    // Saves and refills the list and the main window's selector; stops
    // without refilling when the settings file cannot be written.
    void sources_changed();

    DJVantorel& app_;
    QListWidget* list_ = nullptr;
};

}  // namespace djv
