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
    // Counts the calls of notify(): an observer that has already taken in the state at
    // this count (it read the state directly) can let the changed() that follows pass.
    quint64 revision() const { return revision_; }

signals:
    void changed();

private:
    bool notify_pending_ = false;
    quint64 revision_ = 0;
};

}  // namespace korvid
