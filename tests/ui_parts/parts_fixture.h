#pragma once
// A shown window with the theme's background, and real pointer moves through the
// window system (so widgets get their enter and leave events as on a desktop).

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "assets/assets.h"
#include "theme/global_theme.h"
#include "ui/parts/colors.h"

namespace korvid::testing {

struct ShownWindow {
    explicit ShownWindow(const Theme& t = Theme::make_dark(), QSize size = {400, 300}) : theme(t) {
        init_embedded_resources();
        install_theme(theme);
        window = std::make_unique<QWidget>();
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, qcolor(theme.background));
        window->setPalette(pal);
        window->setAutoFillBackground(true);
        window->resize(size);
    }
    void show() {
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowExposed(window.get());
        park_pointer();
    }
    // Moves the pointer to the widget's point (its centre by default).
    void hover(QWidget* w, QPoint at = {-1, -1}) {
        if (at == QPoint(-1, -1)) at = w->rect().center();
        QTest::mouseMove(window->windowHandle(), w->mapTo(window.get(), at));
        QApplication::processEvents();
    }
    void park_pointer() {
        QTest::mouseMove(window->windowHandle(), QPoint(window->width() - 2, window->height() - 2));
        QApplication::processEvents();
    }
    QColor pixel(QWidget* w, QPoint at) {
        const QImage img = window->grab().toImage();
        return img.pixelColor(w->mapTo(window.get(), at));
    }
    // What colour c looks like painted over the window background.
    QColor over_background(const Hsla& c) const {
        const QColor fg = qcolor(c), bg = qcolor(theme.background);
        const qreal a = fg.alphaF();
        return QColor::fromRgbF(fg.redF() * a + bg.redF() * (1 - a), fg.greenF() * a + bg.greenF() * (1 - a),
                                fg.blueF() * a + bg.blueF() * (1 - a));
    }

    Theme theme;
    std::unique_ptr<QWidget> window;
};

inline bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

inline std::string describe(const QColor& c) {
    return c.name().toStdString();
}

}  // namespace korvid::testing
