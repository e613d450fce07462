#pragma once
// Pointer events entering where the platform's do: at the top-level window, through
// Qt's own processing. Qt then routes them to the widget under the pointer, grabs the
// pointer for the pressed widget, gives the focus by the widgets' policies, and turns a
// second press within the double-click interval into a double-click event (Press,
// Release, DblClick, Release).

#include <QtTest/qtestmouse.h>
#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

namespace korvid::testing {

class WindowPointer {
public:
    // A press and a release at `at` in w (its centre by default).
    static void click(QWidget* w, QPoint at = {-1, -1}) {
        const QPoint p = point(w, at);
        next_click();
        send(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
        send(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    // Two clicks at the same place, 60 ms apart; `between` runs after the first (the
    // event loop turns that happen there in real life).
    template <class Fn>
    static void double_click(QWidget* w, QPoint at, Fn between) {
        const QPoint p = point(w, at);
        QWidget* top = w->window();
        const QPoint in_top = w->mapTo(top, p);
        next_click();
        send_top(top, QEvent::MouseButtonPress, in_top, Qt::LeftButton);
        send_top(top, QEvent::MouseButtonRelease, in_top, Qt::NoButton);
        between();
        time() += 60;
        send_top(top, QEvent::MouseButtonPress, in_top, Qt::LeftButton);
        send_top(top, QEvent::MouseButtonRelease, in_top, Qt::NoButton);
    }
    static void double_click(QWidget* w, QPoint at = {-1, -1}) {
        double_click(w, at, [] { QApplication::processEvents(); });
    }

    static void press(QWidget* w, QPoint at = {-1, -1}) {
        next_click();
        send(w, QEvent::MouseButtonPress, point(w, at), Qt::LeftButton);
    }
    static void move(QWidget* w, QPoint at, Qt::MouseButtons held) {
        time() += 5;
        send(w, QEvent::MouseMove, at, held, Qt::NoButton);
    }
    static void release(QWidget* w, QPoint at) {
        time() += 5;
        send(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    // The wheel turned `notches` times at `at` in w, down when positive, given to w's window
    // as the platform gives it: Qt's window sends each turn to the widget under the pointer,
    // which passes what it does not take on to its parents. The pointer itself does not move.
    static void wheel(QWidget* w, QPoint at, int notches) {
        QWidget* top = w->window();
        QWindow* window = top->windowHandle();
        const QPointF in_top(w->mapTo(top, at));
        for (int i = 0; i < std::abs(notches); ++i) {
            time() += 5;
            QWheelEvent e(in_top, window->mapToGlobal(in_top), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            e.setTimestamp(time());
            // As the platform's: only a spontaneous wheel goes on to the parents of a widget
            // that does not take it (a row passes it on to the list that scrolls). sendEvent
            // would mark it as not spontaneous: it goes to notify() as QTest's own events do.
            QSpontaneKeyEvent::setSpontaneous(&e);
            qApp->notify(window, &e);
            QApplication::processEvents();
        }
    }

private:
    static QPoint point(QWidget* w, QPoint at) { return at == QPoint(-1, -1) ? w->rect().center() : at; }
    static ulong& time() {
        static ulong t = 100000;
        return t;
    }
    // Far enough from the last press that no double click comes of it.
    static void next_click() { time() += ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 500; }
    static void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held,
                     Qt::MouseButton button = Qt::LeftButton) {
        QWidget* top = w->window();
        send_top(top, type, w->mapTo(top, at), held, button);
    }
    static void send_top(QWidget* top, QEvent::Type type, QPoint at, Qt::MouseButtons held,
                         Qt::MouseButton button = Qt::LeftButton) {
        QWindow* window = top->windowHandle();
        time() += 1;
        ::qt_handleMouseEvent(window, QPointF(at), window->mapToGlobal(QPointF(at)), held, button, type,
                              Qt::NoModifier, int(time()));
        QApplication::processEvents();
    }
};

}  // namespace korvid::testing
