/*
 * Shows the saved search sources in a list and lets the user add or remove them. Both edits change
 * the kCustomSources object in the app's settings directly and then go through sources_changed(),
 * which saves, refills the list and updates the source selector, in that order. The list widget is
 * just a view: refresh_list() rebuilds it from the settings, and del_source() turns the selected
 * line's text back into a name to find the entry.
 */
#include "ui/sources_editor.h"

#include "app/dj_vantorel.h"
#include "base/settings.h"
#include "outputs/core/online_search.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace djv {

SourcesEditor::SourcesEditor(DJVantorel& app, QWidget* owner) : QDialog(owner), app_(app) {
    // Qt deletes the dialog once it closes, so it must be created with new, and a pointer to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(tr("Edit Online Sources"));
    resize(500, 300);
    setObjectName(QStringLiteral("sources_editor"));
    setStyleSheet(QStringLiteral("QWidget#sources_editor { background-color: #0d1117; }"));
    QPalette palette = this->palette();
    // The same colour as #0d1117 in the style sheet above; change both together.
    palette.setColor(QPalette::Window, QColor(0x0d, 0x11, 0x17));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 10, 15, 15);
    layout->setSpacing(0);
    auto* label = new QLabel(tr("Manage your search websites below."), this);
    style_label(label, QStringLiteral("#c9d1d9"), QStringLiteral("#0d1117"), 12);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    layout->addSpacing(10);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("sources_list"));
    list_->setStyleSheet(QStringLiteral("QListWidget { background-color: #161b22; color: #c9d1d9; font-family: \"%1\"; "
                                        "font-size: 11pt; border: none; }"
                                        "QListWidget::item:selected { background-color: #1f6feb; color: #ffffff; }")
                             .arg(QString::fromLatin1(kFontFamily)));
    layout->addWidget(list_, 1);
    layout->addSpacing(10);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    auto* add = make_button(tr("➕ Add Source"), "Green.TButton", this);
    auto* remove = make_button(tr("❌ Remove"), "Red.TButton", this);
    // Enter in the list must not press a button.
    add->setAutoDefault(false);
    remove->setAutoDefault(false);
    buttons->addWidget(add, 1);
    buttons->addWidget(remove, 1);
    layout->addLayout(buttons);
    // With this as the context object, the connection ends with the dialog, so the lambda cannot
    // run on a deleted editor.
    connect(add, &QPushButton::clicked, this, [this]() { add_source(); });
    connect(remove, &QPushButton::clicked, this, [this]() { del_source(); });

    // Comes last because it fills list_, which must exist by now.
    refresh_list();
}

void SourcesEditor::refresh_list() {
    list_->clear();
    const auto sources = app_.settings.find(kCustomSources);
    // Settings without the key leave the list empty, as it was cleared first.
    if (sources == app_.settings.end()) return;
    QStringList lines;
    for (const std::string& line : source_list_lines(*sources)) lines.append(QString::fromStdString(line));
    list_->addItems(lines);
}

void SourcesEditor::add_source() {
    Dialogs& dialogs = *app_.platform().dialogs;
    const std::optional<QString> name =
        dialogs.ask_string(tr("New Source"), tr("Enter Source Name (e.g. YouTube):"), false, this);
    // No value or an empty name ends the command before the settings are touched; the same goes
    // for the URL below.
    if (!name || name->isEmpty()) return;
    const std::optional<QString> url =
        dialogs.ask_string(tr("Source URL"),
                           //: Keep {q} as it is: the search term is put in its place.
                           tr("Enter Search URL.\nUse {q} exactly where the search term goes.\n\n"
                              "Example: https://www.youtube.com/results?search_query={q}"),
                           false, this);
    if (!url || url->isEmpty()) return;
    // A template the search cannot use would only fail later, at the gig,
    // with the DJ wondering why no page came up.
    switch (source_template_problem(url->toStdString())) {
    case TemplateProblem::not_web_address:
        dialogs.show_warning(tr("Source URL"), tr("\"%1\" is not a web address.\n\nThe search URL must start with "
                                                  "http:// or https://, for example:\n"
                                                  "https://www.youtube.com/results?search_query={q}")
                                                   .arg(*url));
        return;
    case TemplateProblem::no_query_mark:
        dialogs.show_warning(tr("Source URL"), tr("\"%1\" has no {q}.\n\nPut {q} exactly where the search term goes, "
                                                  "for example:\nhttps://www.youtube.com/results?search_query={q}")
                                                   .arg(*url));
        return;
    case TemplateProblem::none: break;
    }

    ordered_json& settings = app_.settings;
    // Indexing a JSON string or number by key throws, so a missing or non-object value is first
    // replaced by an empty object. Whatever a non-object value held is dropped.
    if (!settings.contains(kCustomSources) || !settings[kCustomSources].is_object())
        settings[kCustomSources] = ordered_json::object();
    // Assigning by name overwrites: entering "YouTube" twice leaves one entry with the second URL.
    settings[kCustomSources][name->toStdString()] = url->toStdString();
    sources_changed();
}

void SourcesEditor::del_source() {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    const std::string name = source_name_of_line(selected.first()->text().toStdString());
    auto sources = app_.settings.find(kCustomSources);
    // The name was read from displayed text, so it is looked up again; if the settings do not hold
    // it, nothing is erased or saved.
    if (sources == app_.settings.end() || !sources->is_object() || !sources->contains(name)) return;
    sources->erase(name);
    sources_changed();
}

void SourcesEditor::sources_changed() {
    // A failed save has said why and put back what is saved: the list and
    // the selector show that either way.
    app_.save_settings();
    // Refilling clears the list first, so no line stays selected after an add or a remove.
    refresh_list();
    app_.update_source_combo();
}

}  // namespace djv
