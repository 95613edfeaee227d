#pragma once
// Keys and mouse input of the tracklist table, routed to the commands.

#include <QObject>

namespace djv {

class DJVantorel;

class TreeBindings : public QObject {
    Q_OBJECT
public:
    TreeBindings(DJVantorel& app, QObject* parent) : QObject(parent), app_(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DJVantorel& app_;
};

}  // namespace djv
