/*
 * Builds the application's style sheet and palette, and styles single buttons and labels. Buttons
 * and labels carry their look as dynamic properties: make_button() sets djvStyle, which selectors
 * in the application sheet match, while labels keep their colours and font in djv properties from
 * which a sheet of their own is rebuilt on each change. A label therefore has to pass through
 * style_label() before set_label_colour() can change its text colour. The colours are written out
 * separately in the style sheet and the palette, so a change of shade has to be made in both.
 */
#include "ui/theme.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <cstring>

namespace djv {

// Returns a reference into the static kRowTags table, so it stays valid for the whole run. The tag
// must not be null, because strcmp reads it.
const TagColours& tag_colours(const char* tag) {
    for (const auto& t : kRowTags)
        if (std::strcmp(t.tag, tag) == 0) return t;
    // An unknown tag gets the colours at index 1, now "missing" (#3a1216 with #ff7b72). Reordering
    // kRowTags changes this fallback.
    return kRowTags[1];
}

QString application_style_sheet() {
    QString css = QStringLiteral(R"(
QWidget { font-family: "Helvetica"; }
QMainWindow, QFrame[djvLook="window"] { background-color: #0d1117; }
QFrame[djvLook="panel"] { background-color: #161b22; border: 1px solid #30363d; }
QFrame[djvLook="field"] { background-color: #0a0c10; border: none; }
QFrame[djvLook="plain-panel"] { background-color: #161b22; border: none; }
QLabel { background-color: transparent; color: #c9d1d9; font-size: 12pt; border: none; }
QPushButton { border: none; padding: 8px; font-size: 11pt; font-weight: bold; color: #ffffff;
              background-color: #30363d; }
QPushButton:hover { background-color: #3d444d; }
QPushButton:default { background-color: #1f6feb; }
QFrame[djvCompact="true"] QPushButton { padding: 4px 8px; }
QFrame[djvCompact="true"] QFrame#top_bar QPushButton, QFrame[djvCompact="true"] QFrame#bottom_bar QPushButton {
    padding: 4px 6px; font-size: 10pt; }
QFrame[djvCompact="true"] QComboBox { padding: 3px 6px; }
QDialog, QMessageBox, QInputDialog, QFileDialog { background-color: #161b22; }
QLineEdit { background-color: #0a0c10; color: #c9d1d9; border: 1px solid #30363d; padding: 4px;
            selection-background-color: #1f6feb; }
QTreeView, QListView { background-color: #0a0c10; color: #c9d1d9; border: 1px solid #30363d;
                       selection-background-color: #1f6feb; selection-color: #ffffff; }
QToolButton { background-color: #30363d; color: #ffffff; border: none; padding: 3px; }
QTabWidget::pane { border: 0px; background-color: #0d1117; }
QTabWidget > QWidget { background-color: #0d1117; }
QTabBar::tab { background-color: #161b22; color: #c9d1d9; font-size: 11pt; font-weight: bold;
               padding: 5px 10px; border: none; }
QTabBar::tab:selected { background-color: #1f6feb; color: #ffffff; }
QTableView { background-color: #0a0c10; color: #c9d1d9; font-size: 11pt; border: none;
             gridline-color: #161b22; selection-background-color: #1f6feb; selection-color: #ffffff; }
QHeaderView { font-size: 12pt; font-weight: bold; }
QHeaderView::section { background-color: #161b22; color: #58a6ff; font-size: 12pt; font-weight: bold;
                       border: none; border-right: 1px solid #0d1117; padding: 4px; }
QTableCornerButton::section { background-color: #161b22; border: none; }
QPlainTextEdit { border: none; font-size: 11pt; }
QListWidget { background-color: #0a0c10; color: #c9d1d9; font-size: 10pt; border: none; }
QListWidget::item:selected { background-color: #1f6feb; color: #ffffff; }
QComboBox { background-color: #0a0c10; color: #c9d1d9; font-size: 10pt; padding: 6px; border: 1px solid #30363d; }
QComboBox QAbstractItemView { background-color: #0a0c10; color: #c9d1d9; selection-background-color: #1f6feb; }
QMenu { background-color: #161b22; color: white; border: 1px solid #30363d; }
QMenu::item:selected { background-color: #1f6feb; }
QMenu::separator { height: 1px; background: #30363d; margin: 4px 6px; }
QScrollBar:vertical { background: #0d1117; width: 12px; margin: 0; }
QScrollBar::handle:vertical { background: #30363d; min-height: 24px; border-radius: 4px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar:horizontal { background: #0d1117; height: 12px; margin: 0; }
QScrollBar::handle:horizontal { background: #30363d; min-width: 24px; border-radius: 4px; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }
)");
    // These rules must follow the general ones. [djvStyle] and :default weigh the same as
    // selectors, so the later rule wins and a styled default button keeps its own colour. For the
    // same reason :pressed comes after :hover, as both hold while the mouse button is down.
    for (const auto& s : kButtonStyles) {
        const QColor bg(QString::fromLatin1(s.background));
        // The shades scale the brightest channel: for #30363d that is 61, giving about 70 on hover
        // (61 x 1.15) and 53 when pressed (61 / 1.15). For #1f6feb, 235 x 1.15 passes 255, so Qt
        // caps the brightness and lowers the saturation instead.
        css += QStringLiteral(
                   "QPushButton[djvStyle=\"%1\"] { background-color: %2; color: %3; }\n"
                   "QPushButton[djvStyle=\"%1\"]:hover { background-color: %4; }\n"
                   "QPushButton[djvStyle=\"%1\"]:pressed { background-color: %5; }\n")
                   .arg(QString::fromLatin1(s.name), QString::fromLatin1(s.background),
                        QString::fromLatin1(s.foreground), bg.lighter(115).name(), bg.darker(115).name());
    }
    // The button under the TuneMyMusic guide: blue, with more room.
    css += QStringLiteral(
               "QPushButton[djvStyle=\"Help.TButton\"] { background-color: #1f6feb; color: #ffffff; "
               "padding: 10px; }\n"
               "QPushButton[djvStyle=\"Help.TButton\"]:hover { background-color: %1; }\n")
               .arg(QColor(QStringLiteral("#1f6feb")).lighter(115).name());
    return css;
}

QPalette application_palette() {
    // Standard dialogs (messages, questions, file and folder pickers) take
    // their colours from the palette: dark like the rest of the window.
    QPalette p;
    // Matches the #161b22 that the style sheet gives to dialogs.
    p.setColor(QPalette::Window, QColor(0x16, 0x1b, 0x22));
    p.setColor(QPalette::WindowText, QColor(0xc9, 0xd1, 0xd9));
    p.setColor(QPalette::Base, QColor(0x0a, 0x0c, 0x10));
    p.setColor(QPalette::AlternateBase, QColor(0x16, 0x1b, 0x22));
    p.setColor(QPalette::Text, QColor(0xc9, 0xd1, 0xd9));
    p.setColor(QPalette::Button, QColor(0x30, 0x36, 0x3d));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x1f, 0x6f, 0xeb));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x16, 0x1b, 0x22));
    p.setColor(QPalette::ToolTipText, QColor(0xc9, 0xd1, 0xd9));
    p.setColor(QPalette::PlaceholderText, QColor(0x8b, 0x94, 0x9e));
    p.setColor(QPalette::Link, QColor(0x58, 0xa6, 0xff));
    // setColor() without a group writes the colour for all groups, disabled included, so these
    // greyed texts must be set after the general ones above.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8b, 0x94, 0x9e));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8b, 0x94, 0x9e));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8b, 0x94, 0x9e));
    return p;
}

QPushButton* make_button(const QString& label, const char* style, QWidget* parent) {
    // "&" would mark a keyboard mnemonic; labels show it as it is.
    auto* button = new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    // Set before the button is first shown, so the style sheet sees it when it styles the widget.
    // Changing the property later needs a repolish to take effect. A name that no rule matches
    // leaves the general QPushButton look.
    button->setProperty("djvStyle", QString::fromLatin1(style));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

namespace {
// Rebuilds the whole sheet from the stored properties, so changing one value keeps the others. A
// property that was never set reads as an empty string, 0 or false.
void apply_label_style(QLabel* label) {
    // The chained calls fill the lowest free markers in turn: %1 to %3 with the colours and font
    // family, %4 with the size, %5 and %6 with weight and slant. Moving a call would put its value
    // in the wrong place.
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background-color: %2; font-family: \"%3\"; "
                       "font-size: %4pt; font-weight: %5; font-style: %6; }")
            .arg(label->property("djvFg").toString(), label->property("djvBg").toString(),
                 QString::fromLatin1(kFontFamily))
            .arg(label->property("djvSize").toInt())
            .arg(label->property("djvBold").toBool() ? QStringLiteral("bold") : QStringLiteral("normal"),
                 label->property("djvItalic").toBool() ? QStringLiteral("italic") : QStringLiteral("normal")));
}
}  // namespace

void style_label(QLabel* label, const QString& fg, const QString& bg, int point_size, bool bold, bool italic) {
    label->setProperty("djvFg", fg);
    label->setProperty("djvBg", bg);
    label->setProperty("djvSize", point_size);
    label->setProperty("djvBold", bold);
    label->setProperty("djvItalic", italic);
    // Must come after the five properties are stored, since it reads its values from them.
    apply_label_style(label);
}

// Expects a label already set up by style_label(); without it the background would be empty and
// the size 0pt.
void set_label_colour(QLabel* label, const QString& fg) {
    label->setProperty("djvFg", fg);
    apply_label_style(label);
}

// Gives back the string as it was passed in, not the rendered colour, and an empty string for a
// label that was never styled.
QString label_colour(const QLabel* label) { return label->property("djvFg").toString(); }

QString button_label(const QPushButton* button) {
    // Undoes the doubling in make_button(): "Drum & Bass" is stored as "Drum && Bass" and read
    // back with one "&". The copy is needed because replace() changes the string in place.
    return QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

}  // namespace djv
