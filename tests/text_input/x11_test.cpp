// The field under a real X server, driven with xdotool as a person would: the X
// clipboard against another client, and window switches that are no blur.
// Run through scripts/with-display.sh (ctest label x11).

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>

#include "common/test_util.h"
#include "field_fixture.h"

namespace korvid {
namespace {

using testing::FieldWindow;
using testing::wait_until;

bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) return false;
    // Keep answering X while the other client asks us for the clipboard.
    if (!wait_until([&] { return p.state() == QProcess::NotRunning; }, 10000)) return false;
    if (out) *out = p.readAllStandardOutput();
    return p.exitCode() == 0;
}

void xdo(const QStringList& args) {
    ASSERT_TRUE(run("xdotool", args)) << args.join(' ').toStdString();
    testing::spin(100);
}

QString peer() {
    return QCoreApplication::applicationDirPath() + "/text_input_clipboard_peer";
}

struct X11Test : ::testing::Test {
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display";
    }
    // Shows the window and gives it the X input focus as a window manager would.
    void show(FieldWindow& w, TextInput* field) {
        w.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
        xdo({"windowfocus", "--sync", QString::number(w.window->winId())});
        ASSERT_TRUE(wait_until([&] { return w.window->isActiveWindow(); }));
        field->focus();
        ASSERT_TRUE(wait_until([&] { return field->hasFocus(); }));
    }
};

TEST_F(X11Test, CopyCutAndPasteThroughTheXClipboard) {
    FieldWindow w;
    auto* f = w.add(new TextInput("hello world", "", false, false));
    show(w, f);

    xdo({"key", "ctrl+a", "ctrl+c"});
    QByteArray got;
    ASSERT_TRUE(run(peer(), {"--get"}, &got));
    EXPECT_EQ(got, "hello world");

    // Another client owns the clipboard; Ctrl+V pastes its text, line breaks made spaces.
    QProcess owner;
    owner.start(peer(), {"--set", "from\nelsewhere"});
    ASSERT_TRUE(wait_until([&] { return owner.canReadLine(); }));
    testing::spin(100);
    xdo({"key", "End", "ctrl+v"});
    EXPECT_TRUE(wait_until([&] { return f->content() == "hello worldfrom elsewhere"; })) << f->content();
    owner.kill();
    owner.waitForFinished();

    xdo({"key", "ctrl+a", "ctrl+x"});
    EXPECT_EQ(f->content(), "");
    ASSERT_TRUE(run(peer(), {"--get"}, &got));
    EXPECT_EQ(got, "hello worldfrom elsewhere");
}

// A 3,000-character note owned by another client, pasted with Ctrl+V from xdotool: the
// note takes the 2000 characters the store keeps, says so in its Changed, and its cursor
// at the end of the pasted lines is inside the box.
TEST_F(X11Test, APastedLongNoteStopsAtTheLimitWithItsCursorInView) {
    FieldWindow w;
    w.window->setFixedWidth(320);
    auto* f = w.add(new_pane_note_input(""));
    show(w, f);
    QString note;
    for (int i = 1; note.size() < 3000; ++i)
        note += QString("%1. notes f\u00fcr heute \u2014 what was done, what is next\n").arg(i, 2);
    note.truncate(3000);
    QProcess owner;
    owner.start(peer(), {"--set", note});
    ASSERT_TRUE(wait_until([&] { return owner.canReadLine(); }));
    testing::spin(100);
    xdo({"key", "ctrl+v"});
    EXPECT_TRUE(wait_until([&] { return !f->content().empty(); }));
    owner.kill();
    owner.waitForFinished();
    EXPECT_EQ(f->content(), note.left(2000).toStdString());
    ASSERT_FALSE(w.rec().events.empty());
    EXPECT_EQ(w.rec().events.back().text, f->content());
    EXPECT_TRUE(f->rect().contains(f->ime_cursor_rect()))
        << f->ime_cursor_rect().y() << " in " << f->height();
}

TEST_F(X11Test, AnotherWindowBecomingActiveIsNoBlurMovingInsideIs) {
    FieldWindow w;
    auto* f = w.add(new TextInput("abc", "", false, false));
    auto* g = w.add(new TextInput("", "", false, false));
    show(w, f);

    FieldWindow other;
    auto* elsewhere = other.add(new TextInput("", "", false, false));
    other.window->move(w.window->frameGeometry().right() + 50, 0);  // side by side, no overlap
    show(other, elsewhere);
    EXPECT_FALSE(w.window->isActiveWindow());
    EXPECT_EQ(w.rec(0).count(TextInputEvent::Kind::Blur), 0);

    xdo({"windowfocus", "--sync", QString::number(w.window->winId())});
    ASSERT_TRUE(wait_until([&] { return f->hasFocus(); }));  // the focus came back to the field
    EXPECT_EQ(w.rec(0).count(TextInputEvent::Kind::Blur), 0);

    const QPoint at = g->mapToGlobal(g->rect().center());
    xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
    xdo({"click", "1"});
    ASSERT_TRUE(wait_until([&] { return g->hasFocus(); }));
    EXPECT_EQ(w.rec(0).count(TextInputEvent::Kind::Blur), 1);
}

}  // namespace
}  // namespace korvid
