#pragma once
// A connection that lives as long as its handle: dropping or replacing the
// handle disconnects it. Views keep the subscriptions they own in fields.

#include <QMetaObject>
#include <QObject>
#include <utility>

namespace korvid {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(QMetaObject::Connection c) : conn_(std::move(c)) {}
    Subscription(Subscription&& o) noexcept : conn_(std::exchange(o.conn_, {})) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            conn_ = std::exchange(o.conn_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (conn_) QObject::disconnect(conn_);
        conn_ = {};
    }
    bool active() const { return static_cast<bool>(conn_); }

private:
    QMetaObject::Connection conn_;
};

// Observes an entity-like sender's signal; the returned handle owns the connection.
template <class Sender, class Signal, class Receiver, class Fn>
Subscription observe(Sender* sender, Signal signal, Receiver* context, Fn&& fn) {
    return Subscription(QObject::connect(sender, signal, context, std::forward<Fn>(fn)));
}

}  // namespace korvid
