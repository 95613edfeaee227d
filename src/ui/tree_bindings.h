#pragma once
// Keys and mouse input of the tracklist table, routed to the commands.

#include <QObject>

#include <functional>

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
