/*
 * Puts questions, messages and file choosers on screen with Qt's modal dialogs and hands the
 * answers back as plain values. Callers get the class through make_qt_dialogs and see it as a
 * Dialogs. The dialogs share one parent window, held weakly. A cancelled prompt comes back as
 * nullopt and a cancelled file or folder choice as an empty path.
 */
#include "platform/platform.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

namespace djv {

// A suffix already in the name wins, whatever it is: "mix" with ".m3u" becomes "mix.m3u", while
// "mix.txt" stays. Text after the last dot counts as a suffix, so "set 12.5" stays too.
QString apply_default_suffix(const QString& file_name, const QString& default_suffix) {
    QString suffix = default_suffix;
    while (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    // An empty name stays empty, so that a cancelled choice does not turn into a file called
    // ".m3u".
    if (file_name.isEmpty() || suffix.isEmpty()) return file_name;
    if (!QFileInfo(file_name).suffix().isEmpty()) return file_name;
    // "mix." already ends in a dot; do not make it "mix..m3u".
    if (file_name.endsWith(QLatin1Char('.'))) return file_name + suffix;
    return file_name + QLatin1Char('.') + suffix;
}

namespace {

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}

    void show_info(const QString& title, const QString& message) override {
        QMessageBox::information(parent_, title, message);
    }
    void show_warning(const QString& title, const QString& message) override {
        QMessageBox::warning(parent_, title, message);
    }
    void show_error(const QString& title, const QString& message) override {
        QMessageBox::critical(parent_, title, message);
    }
    // Enter answers yes, as Yes is the default button; closing the box without choosing it counts
    // as no.
    bool ask_yes_no(const QString& title, const QString& message) override {
        return QMessageBox::question(parent_, title, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
               QMessageBox::Yes;
    }
    std::optional<QString> ask_string(const QString& title, const QString& prompt, bool masked,
                                      QWidget* over) override {
        bool ok = false;
        const QString text = QInputDialog::getText(over ? over : parent_.data(), title, prompt,
                                                   masked ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
        // Cancel gives nullopt, but an accepted empty line gives an empty string, so callers check
        // for both.
        if (!ok) return std::nullopt;
        return text;
    }
    std::optional<int> choose_item(const QString& title, const QString& prompt, const QStringList& items) override {
        bool ok = false;
        const QString chosen = QInputDialog::getItem(parent_, title, prompt, items, 0, /*editable=*/false, &ok);
        if (!ok) return std::nullopt;
        // Qt returns the chosen text, not its position. Of two equal items the first one's index
        // is returned.
        const qsizetype at = items.indexOf(chosen);
        if (at < 0) return std::nullopt;
        return static_cast<int>(at);
    }
    QString open_file(const QString& title, const QString& filter, const QString& initial_dir) override {
        return QFileDialog::getOpenFileName(parent_, title, initial_dir, filter);
    }
    QString save_file(const QString& title, const QString& filter, const QString& default_suffix,
                      const QString& initial_dir) override {
        // The dialog itself adds the suffix, so that its "replace the existing
        // file?" question is asked about the name that will really be written.
        QFileDialog dialog(parent_, title, initial_dir, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        QString suffix = default_suffix;
        if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted) return QString();
        const QStringList chosen = dialog.selectedFiles();
        // Does nothing when the dialog has already added the suffix.
        return chosen.isEmpty() ? QString() : apply_default_suffix(chosen.first(), default_suffix);
    }
    QString choose_folder(const QString& title, const QString& initial_dir) override {
        return QFileDialog::getExistingDirectory(parent_, title, initial_dir);
    }

private:
    // The window may go before the services do (at exit); a dangling parent
    // would crash the last dialog.
    QPointer<QWidget> parent_;
};

}  // namespace

std::unique_ptr<Dialogs> make_qt_dialogs(QWidget* parent) { return std::make_unique<QtDialogs>(parent); }

}  // namespace djv
