#include "capture_fixture.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <stdexcept>

#include "common/test_util.h"
#include "view_fixture.h"

namespace korvid::testing {

namespace {

std::pair<UniqueFd, UniqueFd> make_pipe(int write_flags) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    if (write_flags) ::fcntl(fds[1], F_SETFL, write_flags);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

}  // namespace

CaptureView::CaptureView(TerminalConfig config) {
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
    wait_until([&] { return view_->hasFocus() && view_->layout()->get().cell_size.width() > 0; });
    if (!(view_->layout()->get().cell_size.width() > 0))
        throw std::runtime_error("the view was never painted");
}

CaptureView::~CaptureView() {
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
        const ssize_t n = ::read(input_read_.get(), buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

QSizeF CaptureView::cell_size() const {
    return view_->layout()->get().cell_size;
}

QPointF CaptureView::cell_center(uint32_t column, uint32_t row) const {
    const GridLayout g = view_->layout()->get();
    return g.origin + QPointF((column + 0.5) * g.cell_size.width(), (row + 0.5) * g.cell_size.height());
}

QPointF CaptureView::cell_left(uint32_t column, uint32_t row) const {
    return cell_center(column, row) - QPointF(cell_size().width() / 4, 0);
}

void CaptureView::press(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers mods, int after_ms) {
    timestamp_ += quint64(after_ms);
    held_ |= button;
    QMouseEvent e(QEvent::MouseButtonPress, at, view_->mapToGlobal(at), button, held_, mods);
    e.setTimestamp(timestamp_);
    QApplication::sendEvent(view_.get(), &e);
    // Like the platform: the second press of a quick pair is followed by a double-click event.
    const bool quick = after_ms <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    quick_presses_ = quick ? quick_presses_ + 1 : 1;
    if (quick_presses_ == 2) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view_->mapToGlobal(at), button, held_, mods);
        dbl.setTimestamp(timestamp_);
        QApplication::sendEvent(view_.get(), &dbl);
    }
}

void CaptureView::release(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers mods) {
    timestamp_ += 1;
    held_ &= ~button;
    QMouseEvent e(QEvent::MouseButtonRelease, at, view_->mapToGlobal(at), button, held_, mods);
    e.setTimestamp(timestamp_);
    QApplication::sendEvent(view_.get(), &e);
}

void CaptureView::move(QPointF at, Qt::MouseButtons held, Qt::KeyboardModifiers mods) {
    timestamp_ += 1;
    QMouseEvent e(QEvent::MouseMove, at, view_->mapToGlobal(at), Qt::NoButton, held, mods);
    e.setTimestamp(timestamp_);
    QApplication::sendEvent(view_.get(), &e);
}

void CaptureView::click(QPointF at, int after_ms, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    press(button, at, mods, after_ms);
    release(button, at, mods);
}

void CaptureView::wheel_pixels(QPointF at, double dy, Qt::KeyboardModifiers mods) {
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
    for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlCatcher::~UrlCatcher() {
    for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
        QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace korvid::testing
