// Text that arrives without keys: the input method's pre-edit and commit, and
// files dropped on the view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QUrl>

#include "capture_fixture.h"
#include "common/test_util.h"
#include "view_fixture.h"

using namespace korvid;
using korvid::testing::CaptureView;

namespace {

// A null commit leaves the event without a commit string, so pre-edit can be sent alone. sendEvent
// delivers before it returns, so the result can be checked at once.
void send_input_method(QWidget* w, const QString& preedit, const QString& commit) {
    QInputMethodEvent e(preedit, {});
    if (!commit.isNull()) e.setCommitString(commit);
    QApplication::sendEvent(w, &e);
}

// Crops the painted view from the cell's top-left corner, half a cell back from its centre, and on
// over the given number of cells to the right.
QImage cell_image(CaptureView& cv, uint32_t column, uint32_t row, int cells) {
    cv.view().repaint();
    const QPointF c = cv.cell_center(column, row);
    const QSizeF s = cv.cell_size();
    const QRect r(int(c.x() - s.width() / 2), int(c.y() - s.height() / 2), int(s.width() * cells),
                  int(s.height()));
    return cv.view().grab(r).toImage();
}

// Plays the drag in order, enter and then drop. Both events keep only a pointer to mime, so it
// must outlive them.
void drop_urls(QWidget* w, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF at(20, 20);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(w, &drop);
}

}  // namespace

TEST(TerminalViewInputMethod, PreeditIsPaintedAndCommitIsSent) {
    CaptureView cv;
    cv.feed("$ ");
    // After "$ " the cursor is in column 2. The two kana take two cells each, so three cells show
    // the first and half of the second.
    const QImage before = cell_image(cv, 2, 0, 3);
    send_input_method(&cv.view(), QString::fromUtf8("にほ"), QString());
    EXPECT_EQ(cv.view().marked_text, QString::fromUtf8("にほ"));
    EXPECT_NE(cell_image(cv, 2, 0, 3), before) << "the pre-edit text shows at the cursor";
    EXPECT_EQ(cv.take(), "") << "pre-edit text is not sent";

    struct Case {
        QString commit;
        std::string sent;
    };
    // A line break of any form goes out as one carriage return: the \r\n in the third case gives a
    // single \r, not two.
    const Case cases[] = {
        {QString::fromUtf8("日本"), "\xe6\x97\xa5\xe6\x9c\xac"},
        {"ls\n", "ls\r"},
        {"a\r\nb\nc\r", "a\rb\rc\r"},
        {"\x03", "\x03"},  // control characters are sent unchanged
    };
    // The first commit finds the pre-edit from above still open. take() empties the capture, so
    // each case sees its own bytes alone.
    for (const auto& c : cases) {
        send_input_method(&cv.view(), QString(), c.commit);
        EXPECT_EQ(cv.take(), c.sent);
        EXPECT_FALSE(cv.view().marked_text) << "a commit ends the pre-edit";
    }

    // An empty pre-edit removes the marked text.
    send_input_method(&cv.view(), "x", QString());
    ASSERT_TRUE(cv.view().marked_text);
    send_input_method(&cv.view(), QString(), QString());
    EXPECT_FALSE(cv.view().marked_text);
    EXPECT_EQ(cv.take(), "");
}

TEST(TerminalViewInputMethod, CursorRectangleIsTheCursorCell) {
    CaptureView cv;
    const GridLayout g = cv.view().layout()->get();
    struct Case {
        const char* output;
        uint32_t column, row;
    };
    const Case cases[] = {{"", 0, 0}, {"abc", 3, 0}, {"\r\n\r\n  x", 3, 2}, {"\x1b[5;10H", 9, 4}};
    // The outputs add up on one view, so their order matters: the third starts at column 3 of row
    // 0, goes down two rows and writes three characters, ending at column 3 of row 2. The last
    // counts from one, so 5;10 is row 4, column 9.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        cv.feed(c.output);
        const QRectF r = cv.view().inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        EXPECT_NEAR(r.x(), g.origin.x() + c.column * g.cell_size.width(), 0.01);
        EXPECT_NEAR(r.y(), g.origin.y() + c.row * g.cell_size.height(), 0.01);
        EXPECT_NEAR(r.width(), g.cell_size.width(), 0.01);
        EXPECT_NEAR(r.height(), g.cell_size.height(), 0.01);
    }
    EXPECT_TRUE(cv.view().inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_EQ(cv.view().inputMethodQuery(Qt::ImSurroundingText).toString(), "");
    EXPECT_EQ(cv.view().inputMethodQuery(Qt::ImCursorPosition).toInt(), 0);
}

// With no paint yet the rectangle comes from the padding, left in [3] and top in [0], and from the
// metrics, width in [1] and height in [2].
TEST(TerminalViewInputMethod, CursorRectangleBeforeTheFirstPaintUsesEstimates) {
    auto live = korvid::testing::start_view("sleep 30", korvid::testing::test_config());
    const TerminalConfig& config = live->view->config();
    const QRectF r = live->view->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    const auto& m = live->view->metrics();
    EXPECT_NEAR(r.x(), config.padding[3], 0.01);
    EXPECT_NEAR(r.y(), config.padding[0], 0.01);
    EXPECT_NEAR(r.width(), m[1], 0.01);
    EXPECT_NEAR(r.height(), m[2], 0.01);
}

TEST(TerminalViewDrop, FilesArePastedAsQuotedPaths) {
    struct Case {
        QStringList paths;
        bool bracketed;
        std::string sent;
    };
    // A space follows each path, inside the paste markers when bracketed. Only names that need it
    // are quoted, and a quote in a name closes the quoting, is escaped and opens it again.
    const Case cases[] = {
        {{"/tmp/a b.txt", "/tmp/c.txt"}, false, "'/tmp/a b.txt' /tmp/c.txt "},
        {{"/home/u/it's"}, false, "'/home/u/it'\\''s' "},
        {{"/tmp/plain-name_1.2"}, true, "\x1b[200~/tmp/plain-name_1.2 \x1b[201~"},
    };
    for (const auto& c : cases) {
        // A new view for each case keeps bracketed paste mode from carrying over, and the focus
        // starts elsewhere so that the drop has to move it.
        CaptureView cv;
        cv.other()->setFocus();
        if (c.bracketed) cv.feed("\x1b[?2004h");
        QList<QUrl> urls;
        for (const auto& p : c.paths) urls.push_back(QUrl::fromLocalFile(p));
        drop_urls(&cv.view(), urls);
        EXPECT_EQ(cv.take(), c.sent);
        EXPECT_TRUE(cv.view().hasFocus()) << "a drop focuses the terminal";
    }
    CaptureView cv;
    drop_urls(&cv.view(), {QUrl("https://example.com/not-a-file")});
    EXPECT_EQ(cv.take(), "") << "only local files are dropped";
}

TEST(TerminalViewDrop, DroppedPathReachesARealShell) {
    // read takes the quotes as plain characters and trims the space sent after the path, so the
    // bracket follows the closing quote directly. With echo off, the path can show only through
    // the script's own answer.
    auto live = korvid::testing::start_view(
        "stty -echo; echo ready; read line; echo \"got[$line]\"; sleep 30", korvid::testing::test_config());
    ASSERT_TRUE(live->wait_for_text("ready"));
    drop_urls(live->view.get(), {QUrl::fromLocalFile("/tmp/a b.txt")});
    live->view->insert_text("\n");
    EXPECT_TRUE(live->wait_for_text("got['/tmp/a b.txt']")) << live->screen();
}
