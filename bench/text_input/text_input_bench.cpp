// The text field under load:
//   - ms from a 10 MB paste (Ctrl+V) into a single-line and into a multi-line field until
//     the field has painted again;
//   - ms per keystroke (a typed character, then the paint) in a note that the keys fill
//     up to its 2000 characters.
//
//   text_input_bench [KEYSTROKES]   (default 500)

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <string>

#include "ui/text_input/text_input.h"

using namespace korvid;

namespace {

// Counts the paints of the field it watches.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Sends the key to the field and runs the loop until it has painted again; returns ms.
double key_to_paint(QWidget* window, TextInput* field, PaintCounter& counter, int key,
                    Qt::KeyboardModifiers mods, const QString& text) {
    QElapsedTimer t;
    t.start();
    const int before = counter.paints;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(field, &press);
    if (qEnvironmentVariableIsSet("BENCH_DEBUG"))
        std::printf("    handled in %.2f ms\n", double(t.nsecsElapsed()) / 1e6);
    while (counter.paints == before) {
        window->repaint();  // what the next frame does, without waiting for a vsync
        QApplication::processEvents();
    }
    return double(t.nsecsElapsed()) / 1e6;
}

std::string big_text(bool lines) {
    std::string s;
    s.reserve(10'000'000);
    while (s.size() < 10'000'000)
        s += lines ? "a line of pasted log output, eighty characters or so, for the bench\n"
                   : "one long line of pasted text without any line break in it at all ";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keystrokes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;

    for (bool multiline : {false, true}) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new TextInput("", "", multiline, false);
        if (multiline) field->set_rows(4);
        layout->addWidget(field);
        layout->addStretch();
        window.resize(480, 400);
        window.show();
        field->focus();
        PaintCounter counter;
        field->installEventFilter(&counter);
        QApplication::processEvents();
        const std::string text = big_text(multiline);
        QApplication::clipboard()->setText(QString::fromStdString(text));
        const double ms = key_to_paint(&window, field, counter, Qt::Key_V, Qt::ControlModifier, {});
        std::printf("10 MB paste into a %s field, to the next paint: %.1f ms (%zu bytes held)\n",
                    multiline ? "multi-line" : "single-line", ms, field->content().size());
        // And a keystroke at the end of that text.
        const double after = key_to_paint(&window, field, counter, Qt::Key_X, {}, "x");
        std::printf("  a keystroke after it: %.2f ms\n", after);
    }

    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        std::string note;
        // The note holds at most 2000 characters: the keys fill it up to that.
        while (note.size() < 2000) note += "Deploying the staging build; next check the logs.\n";
        note.resize(2000 - std::size_t(std::min(keystrokes, 2000)));
        auto* field = new_pane_note_input(note);
        layout->addWidget(field);
        window.resize(480, 400);
        window.show();
        field->focus();
        PaintCounter counter;
        field->installEventFilter(&counter);
        QApplication::processEvents();
        double total = 0;
        for (int i = 0; i < keystrokes; ++i) {
            const char c = char('a' + i % 26);
            total += key_to_paint(&window, field, counter, Qt::Key_A + i % 26, {}, QString(QChar(c)));
        }
        std::printf(
            "keystroke to paint in a note filled to 2000 characters: %.3f ms each (%d keys, %zu bytes "
            "held)\n",
            total / keystrokes, keystrokes, field->content().size());
    }
    return 0;
}
