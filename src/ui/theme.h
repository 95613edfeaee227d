#pragma once
// The dark theme: one style sheet built from the named styles, and helpers
// for widgets that take their colours directly.

#include <QColor>
#include <QPalette>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace djv {

struct NamedStyle {
    const char* name;
    const char* background;
    const char* foreground;
};

// The button styles, by name.
inline constexpr NamedStyle kButtonStyles[] = {
    {"Blue.TButton", "#1f6feb", "#ffffff"},   {"Green.TButton", "#1db954", "#ffffff"},
    {"Dark.TButton", "#30363d", "#ffffff"},   {"Purple.TButton", "#8957e5", "#ffffff"},
    {"Orange.TButton", "#d29922", "#ffffff"}, {"Red.TButton", "#a40e26", "#ffffff"},
    {"Teal.TButton", "#238636", "#ffffff"},
};

struct TagColours {
    const char* tag;
    const char* background;
    const char* foreground;
};

// Row tags of the tracklist table. "check": a file that careful matching
// chose but asks the DJ to look at, amber like a hand-linked file but on a
// ground of its own.
inline constexpr TagColours kRowTags[] = {
    {"matched", "#122b17", "#56d364"},  {"missing", "#3a1216", "#ff7b72"}, {"manual", "#3d2c00", "#e3b341"},
    {"dnp_warn", "#4c0044", "#ff66ff"}, {"check", "#2f2410", "#f0a830"},
};
const TagColours& tag_colours(const char* tag);

inline constexpr const char* kFontFamily = "Helvetica";

QString application_style_sheet();
QPalette application_palette();

// A button in one of the named styles (kept as the "djvStyle" property that
// the style sheet selects on). The label is shown as written, "&" included.
QPushButton* make_button(const QString& label, const char* style, QWidget* parent);

// A label with its own colours and font; set_label_colour changes only the
// text colour later.
void style_label(QLabel* label, const QString& fg, const QString& bg, int point_size, bool bold = false,
                 bool italic = false);
void set_label_colour(QLabel* label, const QString& fg);
QString label_colour(const QLabel* label);
// A button's label as the DJ reads it.
QString button_label(const QPushButton* button);

}  // namespace djv
