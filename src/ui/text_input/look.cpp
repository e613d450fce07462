// How a text field looks: the scroll that keeps its cursor in view, and the paint of
// the rows and the part of each line that its box shows.

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "theme/global_theme.h"
#include "ui/parts/colors.h"
#include "ui/text_input/text_input.h"

namespace korvid {

namespace {

std::size_t prev_char(std::string_view t, std::size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) --i;
    return i;
}

// The width of text from ... to, or infinity when that is more than most_chars characters
// (wider than any box, since no glyph is narrower than a pixel): a cursor at the end of a
// huge line is never measured from the line's start.
qreal width_of(const QFontMetricsF& fm, std::string_view t, std::size_t from, std::size_t to,
               std::size_t most_chars) {
    std::size_t end = from;
    for (std::size_t n = 0; n < most_chars && end < to; ++n)
        end += utf8_length(static_cast<unsigned char>(t[end]));
    if (end < to) return std::numeric_limits<qreal>::infinity();
    return fm.horizontalAdvance(to_qstring(t.substr(from, std::min(end, to) - from)));
}

// The earliest start between line_start and pos, at a grapheme cluster, from which the
// text up to pos is at most room wide.
std::size_t fit_before(const QFontMetricsF& fm, std::string_view t, std::size_t line_start, std::size_t pos,
                       qreal room) {
    // Only as many characters as the room has pixels can fit.
    const std::size_t most = std::size_t(std::max<qreal>(0, room)) + 2;
    std::vector<std::size_t> starts{pos};  // starts[k]: k characters before pos
    while (starts.back() > line_start && starts.size() <= most) starts.push_back(prev_char(t, starts.back()));
    std::size_t lo = 0, hi = starts.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(to_qstring(t.substr(starts[mid], pos - starts[mid]))) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::size_t from = starts[lo];
    // A start inside a cluster (a letter's accent, a flag's second half) moves past it.
    if (from > line_start && from < pos) {
        const std::size_t end = next_grapheme(t, prev_grapheme(t, from));
        if (end != from) from = std::min(end, pos);
    }
    return from;
}

// The placeholder as it is shown, one entry per row: a multi-line field wraps it between
// words over its rows, a one-line field (or the last row) ends it with "…" where it does not
// fit, so it is never cut off in the middle of a word.
QStringList placeholder_rows(const QString& text, const QFont& font, qreal width, int rows) {
    const QFontMetricsF fm(font);
    QStringList out;
    if (rows > 1) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && out.size() < rows - 1;
             line = layout.createLine()) {
            line.setLineWidth(width);
            out << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    qsizetype used = 0;
    for (const QString& row : out) used += row.size();
    if (used < text.size()) out << fm.elidedText(text.mid(used), Qt::ElideRight, width);
    return out;
}

}  // namespace

QStringList TextInput::shown_placeholder() const {
    return placeholder_rows(placeholder_, font(), width() - 2 * kPadX, multiline_ ? rows_ : 1);
}

// ---- scrolling ----

int TextInput::shown_rows() const {
    if (!multiline_) return 1;
    return std::max(1, (height() - 2 * kPadY - 2) / kRowHeight);
}

qreal TextInput::text_room() const {
    return std::max<qreal>(0, width() - 2 * kPadX - kCursorWidth);
}

std::size_t TextInput::cursor_line_start() const {
    return line_count_ == 1 ? 0 : line_start(content_, cursor_);
}

std::size_t TextInput::cursor_line_end() const {
    return line_count_ == 1 ? content_.size() : line_end(content_, cursor_);
}

std::size_t TextInput::shown_start(std::size_t start, std::size_t end) const {
    if (shown_memo_.valid && shown_memo_.line_start == start && shown_memo_.chars == scroll_chars_)
        return std::min(shown_memo_.from, end);
    std::size_t i = start;
    for (std::size_t n = 0; n < scroll_chars_ && i < end; ++n)
        i += utf8_length(static_cast<unsigned char>(content_[i]));
    return std::min(i, end);
}

void TextInput::keep_cursor_in_view() {
    update();
    // Up and down: the cursor's line among the rows the box shows, and no empty rows
    // below the last line while lines above are hidden.
    if (multiline_) {
        const int row = int(count_lines(std::string_view(content_).substr(0, cursor_))) - 1;
        const int rows = shown_rows();
        if (row < first_row_)
            first_row_ = row;
        else if (row >= first_row_ + rows)
            first_row_ = row - rows + 1;
        first_row_ = std::clamp(first_row_, 0, std::max(0, line_count_ - rows));
    } else {
        first_row_ = 0;
    }
    // Sideways, on the cursor's line: the cursor stays between the paddings, and while text
    // is hidden at the left, the line's end is not left short of the right edge.
    const QFontMetricsF fm(font());
    const qreal room = text_room();
    const std::size_t most = std::size_t(room) + 2;
    const std::size_t start = cursor_line_start(), end = cursor_line_end();
    std::size_t from = shown_start(start, end);
    if (cursor_ < from)
        from = cursor_;
    else if (width_of(fm, content_, from, cursor_, most) > room)
        from = fit_before(fm, content_, start, cursor_, room);
    if (from > start) from = std::min(from, fit_before(fm, content_, start, end, room));
    // The characters hidden at the left, counted from the last shown start when it is on
    // this line, else from the line's start.
    const std::string_view t = content_;
    const auto chars_between = [&](std::size_t a, std::size_t b) {
        return text_length(t.substr(a, b - a), LengthUnit::Characters);
    };
    std::size_t chars = 0;
    if (shown_memo_.valid && shown_memo_.line_start == start)
        chars = from >= shown_memo_.from ? shown_memo_.chars + chars_between(shown_memo_.from, from)
                                         : shown_memo_.chars - chars_between(from, shown_memo_.from);
    else
        chars = chars_between(start, from);
    scroll_chars_ = chars;
    shown_memo_ = {start, from, chars, true};
}

QRectF TextInput::cursor_box() const {
    const std::size_t start = cursor_line_start(), end = cursor_line_end();
    int row = 0;
    if (multiline_) row = int(count_lines(std::string_view(content_).substr(0, start))) - 1 - first_row_;
    const std::size_t from = shown_start(start, end);
    qreal x = 0;
    if (cursor_ > from) {
        x = width_of(QFontMetricsF(font()), content_, from, cursor_, std::size_t(std::max(64, width())));
        if (!std::isfinite(x)) x = width();
    }
    const qreal y = kPadY + qreal(row) * kRowHeight + (kRowHeight - kCursorHeight) / 2;
    return QRectF(kPadX + x, y, kCursorWidth, kCursorHeight);
}

void TextInput::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    keep_cursor_in_view();
}

void TextInput::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) keep_cursor_in_view();
}

// ---- look ----

QSize TextInput::minimumSizeHint() const {
    return {2 * kPadX + 2, rows_ * kRowHeight + 2 * kPadY + 2};
}

QSize TextInput::sizeHint() const {
    // The box grows with its lines, up to kMaxGrowRows: a pasted book must not make the
    // window millions of pixels tall. Past that, the box scrolls to the cursor's line.
    const int lines = std::max(rows_, std::min(line_count_, std::max(rows_, kMaxGrowRows)));
    return {200, lines * kRowHeight + 2 * kPadY + 2};
}

void TextInput::paintEvent(QPaintEvent* e) {
    const Theme theme = current_theme();
    const bool focused = hasFocus();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(qcolor(focused ? theme.accent : theme.border_strong), 1));
    p.setBrush(qcolor(theme.background));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.setClipRect(inner & e->rect());
    const QFontMetricsF fm(font());
    const qreal text_width = width() - 2 * kPadX;

    if (content_.empty()) {
        p.setPen(qcolor(theme.muted));
        const QStringList rows = shown_placeholder();
        for (qsizetype r = 0; r < rows.size(); ++r)
            p.drawText(QRectF(kPadX, kPadY + qreal(r) * kRowHeight, text_width, kRowHeight),
                       Qt::AlignVCenter | Qt::AlignLeft, rows[r]);
    }

    const ByteRange sel = (focused && anchor_) ? *selection() : ByteRange{};
    const bool show_selection = sel.start < sel.end;
    // At most this many characters of a line can be visible (no glyph is narrower than a pixel).
    const std::size_t max_chars = std::size_t(std::max(64, width()));

    // Lines that the dirty area shows, from the first line scrolled into view; earlier
    // lines are skipped with memchr.
    const int first_line = first_row_ + std::max(0, (e->rect().top() - kPadY) / kRowHeight);
    const int last_line = std::min(line_count_ - 1, first_row_ + (e->rect().bottom() - kPadY) / kRowHeight);
    std::size_t start = 0;
    for (int r = 0; r < first_line && start <= content_.size(); ++r) {
        const std::size_t lf = content_.find('\n', start);
        if (lf == std::string::npos) return;
        start = lf + 1;
    }
    for (int line = first_line; line <= last_line; ++line) {
        // The last line ends with the text; others at their LF, found with memchr.
        const std::size_t end = line == line_count_ - 1 ? content_.size() : line_end(content_, start);
        // The characters scrolled away at the left are not drawn.
        const std::size_t from = shown_start(start, end);
        std::size_t shown_end = from;
        for (std::size_t n = 0; n < max_chars && shown_end < end; ++n)
            shown_end =
                std::min(end, shown_end + utf8_length(static_cast<unsigned char>(content_[shown_end])));
        const std::string_view shown = std::string_view(content_).substr(from, shown_end - from);
        const QRectF row_rect(kPadX, kPadY + qreal(line - first_row_) * kRowHeight, text_width, kRowHeight);
        auto x_at = [&](std::size_t byte) {
            const std::size_t b = std::clamp(byte, from, shown_end);
            return row_rect.left() + fm.horizontalAdvance(to_qstring(shown.substr(0, b - from)));
        };
        // Only the line's own characters are highlighted, never its line break: an empty
        // line inside a selection shows none, and a line does not light up to the box's edge.
        const std::size_t sel_from = std::max(sel.start, start), sel_to = std::min(sel.end, end);
        if (show_selection && sel_from < sel_to && sel_to > from) {
            const qreal x0 = x_at(sel_from);
            // Past the part of a long line the box shows: to the edge.
            const qreal x1 = sel_to > shown_end ? qreal(width()) : x_at(sel_to);
            p.fillRect(QRectF(x0, row_rect.top(), x1 - x0, kRowHeight),
                       qcolor(with_alpha_factor(theme.accent, 0.3f)));
        }
        p.setPen(qcolor(theme.text));
        p.drawText(QRectF(row_rect.left(), row_rect.top(), 1e6, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   to_qstring(shown));
        if (focused && !show_selection && cursor_ >= start && cursor_ <= end)
            p.fillRect(cursor_box(), qcolor(theme.accent));
        if (end >= content_.size()) break;
        start = end + 1;
    }
}

}  // namespace korvid
