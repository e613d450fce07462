// Tooltips on a real X server (run under Xvfb, which has no compositing manager): the pointer,
// moved with xdotool, rests on a control until Qt asks for its tooltip, and the screen is read
// back where the tip is. Without a compositing manager the clear parts of a translucent window
// show black, so the tip must be an opaque window there; while a compositing manager owns the
// _NET_WM_CM_S0 selection it is translucent, with room for its shadows.
#include <xcb/xcb.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>

#include "common/test_util.h"
#include "theme/global_theme.h"
#include "ui/parts/colors.h"
#include "ui/parts/tooltip.h"

namespace korvid::testing {
namespace {

const QColor kUnder(30, 110, 200);  // the window under the tip

void xdotool(const QStringList& args) {
    QProcess p;
    p.start("xdotool", args);
    p.waitForFinished(10000);
}

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name) {
    xcb_connection_t* c = connection();
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr), &std::free);
    return r ? r->atom : XCB_NONE;
}

// Stands in for a compositing manager: owns the selection that announces one while it lives.
class FakeCompositor {
public:
    FakeCompositor() {
        xcb_connection_t* c = connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        owner_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, owner_, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c, owner_, atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        xcb_flush(c);
    }
    ~FakeCompositor() {
        xcb_destroy_window(connection(), owner_);  // the selection goes with its owner
        xcb_flush(connection());
    }

private:
    xcb_window_t owner_ = 0;
};

struct X11Tooltips : ::testing::Test {
    void SetUp() override {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (Xvfb)";
        window = std::make_unique<QWidget>();
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, kUnder);
        window->setPalette(pal);
        window->setAutoFillBackground(true);
        window->setGeometry(200, 200, 400, 300);
        control = new QWidget(window.get());
        control->setGeometry(20, 20, 80, 30);
        set_tooltip(control, "Arrange terminals");
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        hide_tip();
        xdotool({"mousemove", "0", "0"});
        window.reset();
    }

    // Rests the pointer on the control, as a person does, until Qt shows its tip.
    Tip* hover_until_tip() {
        hide_tip();
        xdotool({"mousemove", "0", "0"});
        spin(100);
        const QPoint at = control->mapToGlobal(control->rect().center());
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        spin(100);
        // Qt needs a move over the widget before its tooltip timer starts.
        xdotool({"mousemove", QString::number(at.x() + 2), QString::number(at.y() + 1)});
        if (!wait_until([] { return shown_tip() != nullptr; }, 5000)) return nullptr;
        if (!QTest::qWaitForWindowExposed(shown_tip())) {
            ADD_FAILURE() << "the tip was never exposed";
            return nullptr;
        }
        spin(300);  // painted and flushed to the screen
        // A slow run can see a second tooltip event meanwhile, and the controller then
        // replaces the tip (the first one deleted later): hand back the one shown now.
        return shown_tip();
    }

    // What the screen shows where the tip's window is.
    static QImage on_screen(const Tip& tip) {
        const QRect r = tip.frameGeometry();
        return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    }

    std::unique_ptr<QWidget> window;
    QWidget* control = nullptr;
};

TEST_F(X11Tooltips, WithoutCompositingTheTipIsOpaqueAndShowsNoBlack) {
    Tip* tip = hover_until_tip();
    ASSERT_NE(tip, nullptr) << "no tooltip after resting the pointer on the control";
    EXPECT_FALSE(tip->translucent());
    EXPECT_EQ(tip->bubble_rect(), tip->rect()) << "no room for shadows the screen would show black";

    const QImage shot = on_screen(*tip);
    ASSERT_FALSE(shot.isNull());
    int black = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() < 10 && c.green() < 10 && c.blue() < 10) ++black;
        }
    EXPECT_EQ(black, 0) << "black pixels where the tip is";
    // The rounded corners show the window beneath, the middle of the edge the tip's border.
    for (QPoint corner : {QPoint(0, 0), QPoint(shot.width() - 1, 0), QPoint(0, shot.height() - 1),
                          QPoint(shot.width() - 1, shot.height() - 1)})
        EXPECT_EQ(shot.pixelColor(corner), kUnder) << corner.x() << "," << corner.y();
    const QColor panel = qcolor(mix_colors(current_theme().background, current_theme().text, 0.07f));
    EXPECT_EQ(shot.pixelColor(4, shot.height() / 2), panel);
}

TEST_F(X11Tooltips, WithACompositingManagerTheTipKeepsItsShadows) {
    {
        FakeCompositor compositor;
        Tip* tip = hover_until_tip();
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(tip->translucent());
        EXPECT_TRUE(tip->testAttribute(Qt::WA_TranslucentBackground));
        const QRect bubble = tip->bubble_rect();
        EXPECT_GT(tip->height() - bubble.bottom() - 1, 0) << "room for the shadows below";
        EXPECT_GT(bubble.left(), 0);
    }
    // The compositing manager went away: the next tip is opaque again.
    Tip* tip = hover_until_tip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->translucent());
}

}  // namespace
}  // namespace korvid::testing
