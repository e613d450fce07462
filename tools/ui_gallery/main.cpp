// ui_gallery [--shot DIR] [--page NAME]: shows the gallery's pages, or writes one PNG per page,
// shot and theme into DIR ("<page>-<shot>-<dark|light>.png").

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>

#include "assets/assets.h"
#include "assets/fonts.h"
#include "gallery.h"
#include "theme/global_theme.h"
#include "ui/parts/colors.h"

namespace korvid::gallery {

// Page files add themselves to one shared list from static initialisers, before main runs, and
// main then walks that list. The list is a function-local static, so it exists at the first
// registration whichever file is initialised first. When writing pictures, a builder runs once to
// count its shots and once more for each shot, in a fresh window, so hover and focus do not carry
// over. In the interactive window a builder runs once, and the setups it records are dropped
// unrun.
std::vector<PageEntry>& pages() {
    static std::vector<PageEntry> list;
    return list;
}

// Returns true only so that the macro can initialise a static bool with the call, which is what
// makes it run at start-up.
bool register_page(std::string name, PageBuilder build, QSize size) {
    pages().push_back({std::move(name), std::move(build), size});
    return true;
}

// Null is ignored. The window must have been shown already, since windowHandle() is null until the
// native window exists.
void Page::hover(QWidget* w) {
    if (!w) return;
    QWidget* top = w->window();
    const QPoint at = w->mapTo(top, w->rect().center());
    QTest::mouseMove(top->windowHandle(), at);
    QCoreApplication::processEvents();
}

// Activation comes first because a widget receives the keyboard focus only while its window is
// active.
void Page::focus(QWidget* w) {
    if (!w) return;
    QWidget* top = w->window();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    w->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
}

namespace {

// A window with the theme's background and the base text style.
QWidget* make_window(const Theme& theme, QSize size) {
    auto* win = new QWidget;
    win->setAttribute(Qt::WA_StyledBackground);
    QPalette pal = win->palette();
    pal.setColor(QPalette::Window, qcolor(theme.background));
    pal.setColor(QPalette::WindowText, qcolor(theme.text));
    win->setPalette(pal);
    win->setAutoFillBackground(true);
    QFont f = win->font();
    f.setPixelSize(13);
    win->setFont(f);
    win->resize(size);
    return win;
}

// Returns the exit code: 1 at the first picture that cannot be saved, else 0, even when no page
// matches `only`.
int write_shots(const QString& dir, const QString& only) {
    QDir().mkpath(dir);
    int written = 0;
    for (bool dark : {true, false}) {
        const Theme theme = dark ? Theme::make_dark() : Theme::make_light();
        install_theme(theme);
        for (const auto& entry : pages()) {
            if (!only.isEmpty() && QString::fromStdString(entry.name) != only) continue;
            // Learn the shots, then rebuild the page fresh for each one.
            std::size_t count = 0;
            {
                // This window is never shown and no setup runs. A page with three shots is thus
                // built four times per theme.
                QWidget* win = make_window(theme, entry.size);
                Page page(theme, win);
                entry.build(page);
                count = page.shots().size();
                delete win;
            }
            for (std::size_t i = 0; i < count; ++i) {
                QWidget* win = make_window(theme, entry.size);
                Page page(theme, win);
                QWidget* content = entry.build(page);
                auto* layout = new QVBoxLayout(win);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(content);
                win->show();
                win->activateWindow();
                QApplication::setActiveWindow(win);
                // Parks the pointer in the bottom right corner, (719, 479) for a 720 by 480 page,
                // so that no control starts out hovered by the previous shot.
                QTest::mouseMove(win->windowHandle(), QPoint(win->width() - 1, win->height() - 1));
                QTest::qWait(20);
                // Picking by index relies on the builder adding the same shots in the same order
                // every time it runs.
                const auto& shot = page.shots()[i];
                QWidget* target = shot.setup ? shot.setup() : nullptr;
                QTest::qWait(30);
                const QPixmap pm = (target ? target : win)->grab();
                const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                         .arg(dir, QString::fromStdString(entry.name), shot.name,
                                              dark ? QStringLiteral("dark") : QStringLiteral("light"));
                if (!pm.save(file)) {
                    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
                    return 1;
                }
                ++written;
                delete win;
                QCoreApplication::processEvents();
            }
        }
    }
    std::printf("%d pictures in %s\n", written, qPrintable(dir));
    return 0;
}

}  // namespace
}  // namespace korvid::gallery

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    korvid::init_embedded_resources();
    korvid::register_fonts();
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption shot(QStringLiteral("shot"), "Write PNGs into DIR and quit.", "DIR");
    QCommandLineOption page(QStringLiteral("page"), "Only the page NAME.", "NAME");
    parser.addOption(shot);
    parser.addOption(page);
    parser.process(app);
    using namespace korvid::gallery;
    // An unset --page gives an empty string, which write_shots takes as every page.
    if (parser.isSet(shot)) return write_shots(parser.value(shot), parser.value(page));
    // Interactive: every page of the dark theme in one scrolling window.
    const korvid::Theme theme = korvid::Theme::make_dark();
    korvid::install_theme(theme);
    auto* win = new QWidget;
    auto* layout = new QVBoxLayout(win);
    for (const auto& entry : pages()) {
        if (parser.isSet(page) && QString::fromStdString(entry.name) != parser.value(page)) continue;
        // This Page dies at the end of the iteration while its widgets live on in the window, so a
        // widget must not keep a reference to it.
        Page p(theme, win);
        layout->addWidget(entry.build(p));
    }
    win->show();
    return app.exec();
}
