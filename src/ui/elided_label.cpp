#include "ui/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace djv {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString ElidedLabel::shown_text() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    // Room for the start of a status ("🟢 Loaded 1…"); the rest may give way.
    const QSize full = QLabel::minimumSizeHint();
    const int least = fontMetrics().horizontalAdvance(QLatin1Char('x')) * 12;
    return {std::min(full.width(), least), full.height()};
}

bool ElidedLabel::event(QEvent* event) {
    // The text may have changed since the last paint; the tooltip follows it.
    if (event->type() == QEvent::ToolTip) refresh_tooltip();
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    // The frame and the style sheet's background as any label has them, then
    // the text as it fits.
    QFrame::paintEvent(event);
    refresh_tooltip();
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown_text(), foregroundRole());
}

void ElidedLabel::refresh_tooltip() {
    const QString tip = shown_text() == text() ? QString() : text();
    if (toolTip() != tip) setToolTip(tip);
}

}  // namespace djv
