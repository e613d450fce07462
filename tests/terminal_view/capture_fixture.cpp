/*
 * Shows a TerminalView in a window with two pipes in place of a terminal program, so a test can
 * play both the program and the user. take reads what the view sends, and send_output writes what
 * the program would print; feed skips the pipe and paints at once. The pointer methods share a
 * simulated clock and a set of held buttons, which carry over from one call to the next.
 * UrlCatcher takes over the opening of links.
 */
#include "capture_fixture.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QtTest/qtestmouse.h>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <stdexcept>

#include "common/test_util.h"
#include "view_fixture.h"

namespace korvid::testing {

namespace {

std::pair<UniqueFd, UniqueFd> make_pipe(int write_flags) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    // With 0 the write end stays blocking, so a writer waits while the pipe is full.
    if (write_flags) ::fcntl(fds[1], F_SETFL, write_flags);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

}  // namespace

CaptureView::CaptureView(TerminalConfig config) {
    // An empty font name replaces the whole config, including other fields the caller set.
    if (config.font_family.empty()) config = test_config();
    auto [in_read, in_write] = make_pipe(O_NONBLOCK);
    auto [out_read, out_write] = make_pipe(0);
    input_read_ = std::move(in_read);
    output_write_ = std::move(out_write);
    auto stop = std::make_shared<UniqueFd>(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    view_ = std::make_unique<TerminalView>(PtyWriter(std::move(in_write)),
                                           PtyReader(std::move(out_read), stop), std::move(config));
    auto* layout = new QVBoxLayout(&window_);
    other_ = new QLineEdit(&window_);
    other_->setObjectName("other");
    layout->addWidget(other_);
    layout->addWidget(view_.get());
    window_.resize(640, 480);
    window_.show();
    QApplication::setActiveWindow(&window_);
    view_->setFocus();
    // Cell positions come from the layout, which has no cell size until the view is painted. After
    // the wait, a missing size is an error but missing focus is not.
    wait_until([&] { return view_->hasFocus() && view_->layout()->get().cell_size.width() > 0; });
    if (!(view_->layout()->get().cell_size.width() > 0))
        throw std::runtime_error("the view was never painted");
}

CaptureView::~CaptureView() {
    // A Qt parent deletes its children, and view_ owns the view as well. Taking the view out of
    // the window leaves it one owner.
    view_->setParent(nullptr);
}

void CaptureView::feed(std::string_view bytes) {
    view_->terminal().process(bytes);
    view_->render();
    view_->repaint();
}

std::string CaptureView::take() {
    std::string out;
    char buf[4096];
    for (;;) {
        // The read end does not block, so an empty pipe ends the loop with -1. The bytes are used
        // up: a second call gives just what came since.
        const ssize_t n = ::read(input_read_.get(), buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

void CaptureView::send_output(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take part of the bytes, so the loop sends the rest. Returning means they are
        // in the pipe, not that the view has shown them.
        const ssize_t n = ::write(output_write_.get(), bytes.data(), bytes.size());
        if (n <= 0) throw std::runtime_error("write to the output pipe");
        bytes.remove_prefix(size_t(n));
    }
}

void CaptureView::end_output() {
    output_write_ = UniqueFd();
}

QSizeF CaptureView::cell_size() const {
    return view_->layout()->get().cell_size;
}

// across is the fraction of the cell's width to go in. With 8 by 16 cells and the origin at 0,0,
// column 2, row 1 and 0.75 give x = 22 and y = 24.
QPointF CaptureView::cell_point(uint32_t column, uint32_t row, double across) const {
    const GridLayout g = view_->layout()->get();
    return {std::floor(g.origin.x() + (column + across) * g.cell_size.width()),
            std::floor(g.origin.y() + (row + 0.5) * g.cell_size.height())};
}

QPointF CaptureView::cell_center(uint32_t column, uint32_t row) const {
    // This point is in the right half of the cell, not at its middle.
    return cell_point(column, row, 0.75);
}

QPointF CaptureView::cell_left(uint32_t column, uint32_t row) const {
    return cell_point(column, row, 0.25);
}

// Pointer events enter where the platform's do: at the window, through Qt's
// own event processing, which turns a quick second press into a double-click
// event (Press, Release, DblClick, Release; a third press is a press again),
// grabs the pointer for the pressed widget and routes events to the child
// widget under the pointer (the find bar, the menu) before the view.
void CaptureView::send_pointer(QEvent::Type type, Qt::MouseButton button, QPointF at, Qt::MouseButtons held,
                               Qt::KeyboardModifiers mods) {
    QWindow* window = window_.windowHandle();
    // The point is given in the view's coordinates, but the event enters at the window, so it is
    // mapped first.
    const QPointF local = view_->mapTo(&window_, at);
    ::qt_handleMouseEvent(window, local, window->mapToGlobal(local), held, button, type, mods,
                          int(timestamp_));
}

void CaptureView::press(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers mods, int after_ms) {
    // after_ms moves the simulated clock, so it can decide whether Qt sees a double click without
    // real waiting.
    timestamp_ += quint64(after_ms);
    held_ |= button;
    send_pointer(QEvent::MouseButtonPress, button, at, held_, mods);
}

void CaptureView::release(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers mods) {
    timestamp_ += 1;
    // The button leaves the set before the event goes out, since Qt's held buttons leave out the
    // one just released; a press adds its button first.
    held_ &= ~button;
    send_pointer(QEvent::MouseButtonRelease, button, at, held_, mods);
}

void CaptureView::move(QPointF at, Qt::MouseButtons held, Qt::KeyboardModifiers mods) {
    timestamp_ += 1;
    // The caller's set replaces the stored one, so a drag must pass its button again on each move.
    held_ = held;
    send_pointer(QEvent::MouseMove, Qt::NoButton, at, held, mods);
}

void CaptureView::click(QPointF at, int after_ms, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    press(button, at, mods, after_ms);
    release(button, at, mods);
}

void CaptureView::wheel_pixels(QPointF at, double dy, Qt::KeyboardModifiers mods) {
    // Wheel events go straight to the view, not through the window. This one has just a pixel
    // distance, with the fraction of dy cut off; wheel_angle fills in just the angle.
    QWheelEvent e(at, view_->mapToGlobal(at), QPoint(0, int(dy)), QPoint(0, 0), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_.get(), &e);
}

void CaptureView::wheel_angle(QPointF at, int angle, Qt::KeyboardModifiers mods) {
    QWheelEvent e(at, view_->mapToGlobal(at), QPoint(0, 0), QPoint(0, angle), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_.get(), &e);
}

std::optional<std::string> CaptureView::selection() {
    return view_->terminal().selection_text();
}

uint32_t CaptureView::display_offset() {
    auto& shared = *view_->terminal().term();
    std::lock_guard lock(shared.mutex);
    return uint32_t(shared.emulator.display_offset());
}

UrlCatcher::UrlCatcher() {
    // URL handlers hold for the whole process, so links opened anywhere in it reach this object.
    // The destructor must list the same schemes.
    for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlCatcher::~UrlCatcher() {
    for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
        QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace korvid::testing
