#pragma once
// Keys and mouse input of the tracklist table, routed to the commands.

#include <QObject>
#include <QPoint>

#include <functional>

namespace djv {

class DJVantorel;

class TreeBindings : public QObject {
    Q_OBJECT
public:
    // `show_menu` opens the table's menu at a point on the screen.
    TreeBindings(DJVantorel& app, std::function<void(const QPoint&)> show_menu, QObject* parent)
        : QObject(parent), app_(app), show_menu_(std::move(show_menu)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DJVantorel& app_;
    std::function<void(const QPoint&)> show_menu_;
};

// A small event filter around a function: true from it consumes the event.
class EventHook : public QObject {
    Q_OBJECT
public:
    EventHook(QObject* parent, std::function<bool(QEvent*)> hook) : QObject(parent), hook_(std::move(hook)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override { return hook_(event); }

private:
    std::function<bool(QEvent*)> hook_;
};

}  // namespace djv
