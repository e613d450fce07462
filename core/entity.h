#pragma once
// An entity is a QObject whose observers learn of changes through changed().
// notify() may be called any number of times while the state is being changed;
// observers get exactly one changed() per event-loop turn, delivered after the
// current handler has returned, so they never see a half-finished update.

#include <QObject>

namespace korvid {

class Entity : public QObject {
    Q_OBJECT
public:
    explicit Entity(QObject* parent = nullptr) : QObject(parent) {}

    void notify();
    bool notify_pending() const { return notify_pending_; }

signals:
    void changed();

private:
    bool notify_pending_ = false;
};

}  // namespace korvid
