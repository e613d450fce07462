#pragma once
// Keys as a fast typist sends them: every press and release posted before any of them
// is handled, so whatever a key changes (a render, the focus, a new terminal) comes after
// the keys queued behind it. Posted to a window they reach the widget that has the keys
// when each is handled, as the platform's do.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <vector>

namespace korvid::testing {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods = {};
    QString text = {};
};

// The keys of a typed line, Return included.
inline std::vector<Key> line(const QString& text) {
    std::vector<Key> keys;
    for (QChar c : text) keys.push_back({Qt::Key(c.toUpper().unicode()), {}, QString(c)});
    keys.push_back({Qt::Key_Return, {}, "\r"});
    return keys;
}

// The keys of text typed without Return.
inline std::vector<Key> typed(const QString& text) {
    std::vector<Key> keys = line(text);
    keys.pop_back();
    return keys;
}

inline std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline void post_keys(QObject* target, const std::vector<Key>& keys) {
    for (const Key& k : keys) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, k.key, k.mods, k.text));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, k.key, k.mods, k.text));
    }
}

}  // namespace korvid::testing
