#pragma once
// A shown TerminalView whose input bytes are captured: what the view writes to
// its PTY lands in a pipe the test reads, and program output is fed straight
// into the terminal. Plus helpers for pointer events with chosen timestamps.

#include <QEvent>
#include <QObject>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "terminal-view/pty/unique_fd.h"
#include "terminal-view/widgets/view.h"

namespace korvid::testing {

class CaptureView {
public:
    explicit CaptureView(TerminalConfig config = {});
    ~CaptureView();

    TerminalView& view() { return *view_; }
    QWidget& window() { return window_; }
    // A second focusable widget beside the view.
    QWidget* other() { return other_; }

    // Program output: parsed at once, then the view renders.
    void feed(std::string_view bytes);
    // Everything the view has written since the last call.
    std::string take();
    // Program output the way a shell's arrives: through the PTY reader and the output thread.
    void send_output(std::string_view bytes);
    // The program's end: its side of the PTY closes.
    void end_output();

    // Points of a visible cell (column, row) in view coordinates, in whole pixels as the
    // platform reports them. cell_center is in the right half of the cell (a selection
    // ending there includes the cell), cell_left in the left half (one starting there does).
    QPointF cell_center(uint32_t column, uint32_t row) const;
    QPointF cell_left(uint32_t column, uint32_t row) const;
    QSizeF cell_size() const;

    // Pointer events as the platform delivers them (see send_pointer). Presses carry a
    // timestamp: a later press within the double-click interval continues the click count.
    void press(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers mods = {}, int after_ms = 1000);
    void release(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers mods = {});
    void move(QPointF at, Qt::MouseButtons held = {}, Qt::KeyboardModifiers mods = {});
    // A press and release; after_ms since the previous pointer event.
    void click(QPointF at, int after_ms = 1000, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {});
    void wheel_pixels(QPointF at, double dy, Qt::KeyboardModifiers mods = {});
    // A wheel turn in eighths of a degree (120 is one notch).
    void wheel_angle(QPointF at, int angle, Qt::KeyboardModifiers mods = {});

    std::optional<std::string> selection();
    uint32_t display_offset();

private:
    QPointF cell_point(uint32_t column, uint32_t row, double across) const;
    void send_pointer(QEvent::Type type, Qt::MouseButton button, QPointF at, Qt::MouseButtons held,
                      Qt::KeyboardModifiers mods);

    QWidget window_;
    QWidget* other_ = nullptr;
    std::unique_ptr<TerminalView> view_;
    UniqueFd input_read_;
    UniqueFd output_write_;
    Qt::MouseButtons held_;
    // Qt remembers the last press across windows: event times keep rising from one view to the next.
    static inline quint64 timestamp_ = 1'000'000;
};

// Collects the URLs the desktop would have opened, while it lives.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

}  // namespace korvid::testing
