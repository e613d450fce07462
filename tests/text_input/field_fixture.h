#pragma once
// A shown window holding text fields, with their events recorded.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "core/subscription.h"
#include "ui/text_input/text_input.h"

namespace korvid::testing {

// The window's parent of the fields: sees the keys the fields pass on.
struct KeySink : QWidget {
    using QWidget::QWidget;
    std::vector<int> keys;
    // Modifier keys alone (QTest presses them around a chord) are left out.
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_Meta:
                return;
            default:
                keys.push_back(e->key());
        }
    }
};

struct Recorded {
    std::vector<TextInputEvent> events;
    int count(TextInputEvent::Kind k) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == k;
        return n;
    }
    int changed() const { return count(TextInputEvent::Kind::Changed); }
};

struct FieldWindow {
    FieldWindow() {
        window = std::make_unique<KeySink>();
        window->resize(400, 300);
        layout = new QVBoxLayout(window.get());
    }
    TextInput* add(TextInput* field) {
        layout->addWidget(field);
        records.push_back(std::make_unique<Recorded>());
        Recorded* r = records.back().get();
        subs.push_back(observe(field, &TextInput::text_event, window.get(),
                               [r](const TextInputEvent& e) { r->events.push_back(e); }));
        return field;
    }
    Recorded& rec(std::size_t i = 0) { return *records[i]; }
    void show_and_focus(TextInput* field) {
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowActive(window.get(), 1000);
        field->focus();
        QApplication::processEvents();
    }
    // An application shortcut the way the windows bind them.
    QAction* shortcut(const QKeySequence& keys) {
        auto* a = new QAction(window.get());
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        window->addAction(a);
        return a;
    }

    std::unique_ptr<KeySink> window;
    QVBoxLayout* layout;
    std::vector<std::unique_ptr<Recorded>> records;
    std::vector<Subscription> subs;
};

}  // namespace korvid::testing
