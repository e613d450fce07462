// Text from the platform's input method: pre-edit text shown at the cursor,
// committed text sent to the shell (or into the find query), and the cursor
// cell the candidate box is placed at.
#include <QGuiApplication>
#include <QInputMethodEvent>

#include "terminal-view/input/text_rules.h"
#include "terminal-view/widgets/view.h"

namespace korvid {

namespace {

constexpr float fallback_cell_width = 0.6f;  // of the font size, before the first paint

}  // namespace

void TerminalView::insert_text(const QString& text) {
    marked_text.reset();
    if (!find_open && !text.isEmpty()) {
        reset_to_bottom();
        // Control characters in committed text go to the shell unchanged.
        write_to_pty(newlines_to_cr(text.toStdString()), InputSource::Text);
    } else if (find_open) {
        const std::string kept = strip_controls(text.toStdString());
        if (!kept.empty()) find_insert(QString::fromStdString(kept));
    }
    notify();
}

void TerminalView::inputMethodEvent(QInputMethodEvent* e) {
    if (!e->commitString().isEmpty()) insert_text(e->commitString());
    const QString preedit = e->preeditString();
    if (!preedit.isEmpty()) {
        marked_text = preedit;
        notify();
    } else if (marked_text) {
        marked_text.reset();
        notify();
    }
    e->accept();
}

// The emulator's cursor cell in widget coordinates: where the painter drew it,
// or where it will be before the first paint.
QRectF TerminalView::cursor_cell_rect() const {
    vt::Point cursor;
    int32_t offset = 0;
    {
        auto& shared = *terminal_->term();
        std::lock_guard lock(shared.mutex);
        cursor = shared.emulator.cursor().point;
        offset = int32_t(shared.emulator.display_offset());
    }
    const GridLayout grid = layout_->get();
    QPointF origin = grid.origin;
    QSizeF cell = grid.cell_size;
    if (!(cell.width() > 0) || !(cell.height() > 0)) {
        origin = QPointF(config_.padding[3], config_.padding[0]);
        const float w = metrics_[1] > 1 ? metrics_[1] : fallback_cell_width * metrics_[0];
        const float h = metrics_[2] > 1 ? metrics_[2] : metrics_[0] * metrics_[3];
        cell = QSizeF(w, h);
    }
    const double row = double(cursor.line + offset);
    return QRectF(origin + QPointF(cursor.column * cell.width(), row * cell.height()), cell);
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle:
        case Qt::ImAnchorRectangle:
            return cursor_cell_rect();
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition:
        case Qt::ImAbsolutePosition:
            return 0;
        case Qt::ImSurroundingText:
        case Qt::ImCurrentSelection:
        case Qt::ImTextBeforeCursor:
        case Qt::ImTextAfterCursor:
            return QString();
        case Qt::ImHints:
            return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhMultiLine);
        default:
            return QWidget::inputMethodQuery(query);
    }
}

}  // namespace korvid
