#pragma once
// What every flow of the application shares: the application state it
// works on, the platform door through which it asks for dialogs and talks to
// the world, and the signal through which it reports its progress.

#include "platform/platform.h"

#include <QObject>
#include <QString>

#include <utility>

namespace djv {

class DJVantorel;

class FlowService : public QObject {
    Q_OBJECT

public:
    explicit FlowService(DJVantorel& app);

signals:
    // How far the flow has got, and how it ended: the status label's text
    // and colour.
    void status_changed(const QString& text, const QString& colour);

protected:
    void set_status(const QString& text, const QString& colour);
    // A new text in the status label's present colour.
    void set_status_text(const QString& text);
    // The status label's text and colour, to put back after a passing note.
    std::pair<QString, QString> status() const;

    DJVantorel& app_;
    Platform& platform_;
};

}  // namespace djv
