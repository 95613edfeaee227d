#pragma once
// A one-line label that shortens its text to the room the layout gives it,
// rather than asking the window for more room. When the text does not fit,
// the whole of it is the label's tooltip. text() is always the whole text.

#include <QLabel>

namespace djv {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as it is drawn at the label's current width.
    QString shown_text() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh_tooltip();
};

}  // namespace djv
