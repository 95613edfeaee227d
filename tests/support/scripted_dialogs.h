#pragma once
// Dialogs answered by the test instead of a person. Every dialog shown is
// recorded in order; answers come from queues that the test fills before the
// command runs. An empty queue answers as a person closing the dialog would:
// "no", cancel, or no file.

#include "platform/platform.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace djv::test {

enum class DialogKind { info, warning, error, yes_no, ask_string, choose_item, open_file, save_file, choose_folder };

inline const char* dialog_kind_name(DialogKind kind) {
    switch (kind) {
    case DialogKind::info: return "info";
    case DialogKind::warning: return "warning";
    case DialogKind::error: return "error";
    case DialogKind::yes_no: return "yes_no";
    case DialogKind::ask_string: return "ask_string";
    case DialogKind::choose_item: return "choose_item";
    case DialogKind::open_file: return "open_file";
    case DialogKind::save_file: return "save_file";
    case DialogKind::choose_folder: return "choose_folder";
    }
    return "?";
}

struct ShownDialog {
    DialogKind kind;
    QString title;
    QString message;    // the message, or the prompt of ask_string and choose_item
    QStringList items;  // choose_item
    QString filter;     // file dialogs
    QString default_suffix;
    QString initial_dir;
    bool masked = false;
    QWidget* over = nullptr;  // ask_string: the window it was modal to
};

class ScriptedDialogs : public Dialogs {
public:
    // Answers, taken front first.
    std::deque<bool> yes_no_answers;
    std::deque<std::optional<QString>> string_answers;  // nullopt: cancel
    std::deque<std::optional<int>> item_answers;        // a place in the list; nullopt: cancel
    std::deque<QString> file_picks;                     // open and save; "" cancels
    std::deque<QString> folder_picks;                   // "" cancels

    std::vector<ShownDialog> shown;

    void show_info(const QString& title, const QString& message) override { record(DialogKind::info, title, message); }
    void show_warning(const QString& title, const QString& message) override {
        record(DialogKind::warning, title, message);
    }
    void show_error(const QString& title, const QString& message) override {
        record(DialogKind::error, title, message);
    }
    bool ask_yes_no(const QString& title, const QString& message) override {
        record(DialogKind::yes_no, title, message);
        return take(yes_no_answers, false);
    }
    std::optional<QString> ask_string(const QString& title, const QString& prompt, bool masked = false,
                                      QWidget* over = nullptr) override {
        ShownDialog& dialog = record(DialogKind::ask_string, title, prompt);
        dialog.masked = masked;
        dialog.over = over;
        return take(string_answers, std::optional<QString>());
    }
    std::optional<int> choose_item(const QString& title, const QString& prompt, const QStringList& items) override {
        record(DialogKind::choose_item, title, prompt).items = items;
        return take(item_answers, std::optional<int>());
    }
    QString open_file(const QString& title, const QString& filter, const QString& initial_dir = QString()) override {
        ShownDialog& dialog = record(DialogKind::open_file, title, QString());
        dialog.filter = filter;
        dialog.initial_dir = initial_dir;
        return take(file_picks, QString());
    }
    // The pick is what the person typed; the default suffix is added as the
    // real dialog adds it.
    QString save_file(const QString& title, const QString& filter, const QString& default_suffix,
                      const QString& initial_dir = QString()) override {
        ShownDialog& dialog = record(DialogKind::save_file, title, QString());
        dialog.filter = filter;
        dialog.default_suffix = default_suffix;
        dialog.initial_dir = initial_dir;
        return apply_default_suffix(take(file_picks, QString()), default_suffix);
    }
    QString choose_folder(const QString& title, const QString& initial_dir = QString()) override {
        record(DialogKind::choose_folder, title, QString()).initial_dir = initial_dir;
        return take(folder_picks, QString());
    }

    // The dialogs of one kind, in order.
    std::vector<ShownDialog> shown_of(DialogKind kind) const {
        std::vector<ShownDialog> result;
        for (const ShownDialog& dialog : shown) {
            if (dialog.kind == kind) result.push_back(dialog);
        }
        return result;
    }
    // True when every scripted answer was used.
    bool all_answers_used() const {
        return yes_no_answers.empty() && string_answers.empty() && item_answers.empty() && file_picks.empty() &&
               folder_picks.empty();
    }

private:
    ShownDialog& record(DialogKind kind, const QString& title, const QString& message) {
        shown.push_back(ShownDialog{kind, title, message, {}, QString(), QString(), QString(), false, nullptr});
        return shown.back();
    }
    template <typename T>
    static T take(std::deque<T>& queue, T when_empty) {
        if (!queue.empty()) {
            std::swap(when_empty, queue.front());
            queue.pop_front();
        }
        return when_empty;
    }
};

}  // namespace djv::test
