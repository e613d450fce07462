/*
 * Shows the find state it is handed and lays the bar out for the width it may take. Each
 * show_state call restyles the bar, passes the query to its box, sets the count text and then
 * measures both to choose one row or two, so the texts must be in place before the measuring. The
 * query box keeps a scroll offset between paints, and the caret, the selection and the text are
 * all drawn relative to it. Button presses leave through the callbacks given to set_callbacks.
 */
#include "terminal-view/widgets/find_bar.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace korvid {

namespace {

// Also the height of the query box, so that it lines up with the buttons in a shared row.
constexpr int button_size = 22;
constexpr int caret_height = 15;
constexpr int caret_width = 1;

// Multiplies the alpha rather than replacing it, so a colour that is already translucent stays
// proportionally so.
QColor scaled_alpha(QColor c, double factor) {
    c.setAlphaF(float(c.alphaF() * factor));
    return c;
}

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

}  // namespace

PanelColors PanelColors::derive(const Hsla& background, const Hsla& foreground) {
    PanelColors p;
    const QColor bg = to_qcolor(background);
    p.foreground = to_qcolor(foreground);
    const double a = 0.12;
    // Each channel is mixed on its own: white on black gives 0.12, a dark grey. Alpha comes from
    // the background alone, so the panel is as translucent as the terminal's background.
    p.panel = QColor::fromRgbF(float(bg.redF() * (1 - a) + p.foreground.redF() * a),
                               float(bg.greenF() * (1 - a) + p.foreground.greenF() * a),
                               float(bg.blueF() * (1 - a) + p.foreground.blueF() * a), bg.alphaF());
    p.border = scaled_alpha(p.foreground, 0.25);
    p.muted = scaled_alpha(p.foreground, 0.55);
    p.hover = scaled_alpha(p.foreground, 0.14);
    // Built on muted, so the factors multiply: an opaque foreground ends at 0.55 * 0.7 = 0.385.
    p.disabled = scaled_alpha(p.muted, 0.7);
    return p;
}

QFont ui_font(int pixel_size) {
    QFont f = QApplication::font();
    f.setPixelSize(pixel_size);
    return f;
}

// A double click arrives as a double-click event in place of the second press;
// QWidget hands it to mousePressEvent, so both presses act.
void PressLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        // An ignored mouse event goes on to the parent widget, here the bar, which ignores such
        // buttons too.
        e->ignore();
        return;
    }
    e->accept();
    // Calling an empty std::function throws, so a label without a callback just swallows the
    // press.
    if (on_press) on_press();
}

FindQueryBox::FindQueryBox(QWidget* parent) : QWidget(parent) {
    setMinimumWidth(min_width);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FindQueryBox::set_state(const QString& query, qsizetype caret, qsizetype anchor,
                             const PanelColors& colors) {
    // Must be compared before query_ is overwritten. It is true for any change of text, shorter or
    // longer, since either can change the size hint the layout uses.
    const bool grown = query != query_;
    query_ = query;
    // A position past the end is pulled back: caret 9 in a query of 5 becomes 5.
    caret_ = std::clamp<qsizetype>(caret, 0, query.size());
    anchor_ = std::clamp<qsizetype>(anchor, 0, query.size());
    colors_ = colors;
    if (grown) updateGeometry();
    update();
}

QSize FindQueryBox::sizeHint() const {
    const QFontMetricsF fm(font());
    // The extra pixel leaves room for a caret standing after the last character. A text of 200.3
    // asks for 202 pixels, one of 20 for 150 and one of 400 for 280.
    const double text = fm.horizontalAdvance(query_) + caret_width;
    return {std::clamp(int(std::ceil(text)), min_width, max_width), minimumHeight()};
}

// Updates scroll_ although const, because the offset depends on where the last call left it.
// Repeating the call with nothing changed gives the same value, so caret_x and selection_x can
// each call it during one paint.
double FindQueryBox::text_offset() const {
    const QFontMetricsF fm(font());
    const double text = fm.horizontalAdvance(query_);
    const double caret = fm.horizontalAdvance(query_.left(caret_));
    const double room = double(width() - caret_width);
    if (text <= room) {
        scroll_ = 0;
    } else {
        // Scroll as little as keeps the caret in view, never past the end of the text.
        scroll_ = std::clamp(scroll_, caret - room, caret);
        // With room 279, text 500 and the caret at 400, an offset of 0 becomes 121; moving the
        // caret to 100 then brings it to 100. If the text shrinks to 300, this line limits the
        // offset to 21, so no gap opens on the right.
        scroll_ = std::clamp(scroll_, 0.0, text - room);
    }
    return scroll_;
}

double FindQueryBox::caret_x() const {
    return QFontMetricsF(font()).horizontalAdvance(query_.left(caret_)) - text_offset();
}

std::pair<double, double> FindQueryBox::selection_x() const {
    const QFontMetricsF fm(font());
    const double offset = text_offset();
    // The anchor may lie on either side of the caret, so the two are put in order first.
    const qsizetype from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    return {fm.horizontalAdvance(query_.left(from)) - offset, fm.horizontalAdvance(query_.left(to)) - offset};
}

void FindQueryBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Scrolled text starts left of the box and may run past its right edge.
    p.setClipRect(rect());
    p.setFont(font());
    QFontMetricsF fm(font());
    // Centres the line's height: in a box 22 high with ascent 12 and descent 4, the baseline is at
    // 3 + 12 = 15.
    const double baseline = (height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    const double text_x = -text_offset();  // negative once the text is scrolled
    const auto [sel_left, sel_right] = selection_x();
    // Filled before the text is drawn, so the highlight lies behind the letters.
    if (sel_right > sel_left)
        p.fillRect(
            QRectF(sel_left, (height() - caret_height) / 2.0 - 1, sel_right - sel_left, caret_height + 2),
            scaled_alpha(colors_.foreground, 0.3));
    p.setPen(colors_.foreground);
    p.drawText(QPointF(text_x, baseline), query_);
    const double caret = caret_x();
    p.fillRect(QRectF(caret, (height() - caret_height) / 2.0, caret_width, caret_height), colors_.foreground);
    if (query_.isEmpty()) {
        p.setPen(colors_.muted);
        p.drawText(QPointF(caret + caret_width, baseline), QStringLiteral("Find"));
    }
}

FindBar::FindBar(QWidget* parent) : QFrame(parent) {
    setObjectName("find-bar");
    setFont(ui_font(13));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(12, 4, 4, 4);
    rows_->setSpacing(4);
    auto* row = row_ = new QHBoxLayout();
    row->setSpacing(4);
    rows_->addLayout(row);
    query_ = new FindQueryBox(this);
    query_->setObjectName("find-query");
    query_->setFixedHeight(button_size);
    count_ = new QLabel(this);
    count_->setObjectName("find-count");
    count_->setFont(ui_font(12));
    count_->setContentsMargins(4, 0, 4, 0);
    row->addWidget(query_);
    row->addWidget(count_);
    // Appends to the row, so the order of the calls below is the order on screen.
    auto make_button = [&](const char* id, const QString& label) {
        auto* b = new PressLabel(label, this);
        b->setObjectName(id);
        b->setFixedSize(button_size, button_size);
        b->setAlignment(Qt::AlignCenter);
        row->addWidget(b);
        return b;
    };
    prev_ = make_button("find-prev", QStringLiteral("\u2191"));
    next_ = make_button("find-next", QStringLiteral("\u2193"));
    close_ = make_button("find-close", QStringLiteral("\u00d7"));
}

void FindBar::set_callbacks(std::function<void()> prev, std::function<void()> next,
                            std::function<void()> close) {
    prev_->on_press = std::move(prev);
    next_->on_press = std::move(next);
    close_->on_press = std::move(close);
}

QString FindBar::count_text(const QString& query, size_t match_count, std::optional<size_t> current) {
    if (query.isEmpty()) return {};
    if (match_count == 0) return QStringLiteral("No results");
    // current counts from 0, the display from 1: index 0 of 5 matches reads "1 of 5", and no
    // current match reads "0 of 5".
    return QStringLiteral("%1 of %2").arg(current ? *current + 1 : 0).arg(match_count);
}

void FindBar::show_state(const QString& query, qsizetype caret, qsizetype anchor, size_t match_count,
                         std::optional<size_t> current, const PanelColors& colors, int available) {
    // A style sheet sets the fonts of the widgets it styles, so the sizes are given here.
    setStyleSheet(QStringLiteral("#find-bar { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                 "#find-bar * { font-size: 13px; }"
                                 "#find-bar QLabel { color: %3; background: transparent; }"
                                 "#find-count { color: %4; font-size: 12px; }")
                      .arg(css(colors.panel), css(colors.border), css(colors.foreground), css(colors.muted)));
    query_->set_state(query, caret, anchor, colors);
    count_->setText(count_text(query, match_count, current));
    // One row when it fits; else the query on a row of its own, as wide as the bar.
    const QMargins m = rows_->contentsMargins();
    // Five items in a row have four gaps. With a query of 150 and a count of 60 this is 16 + 16 +
    // 150 + 60 + 66 = 308, so 320 available gives one row and 300 gives two.
    const int one_row = m.left() + m.right() + row_->spacing() * 4 + query_->sizeHint().width() +
                        count_->sizeHint().width() + 3 * button_size;
    const bool wide = one_row <= available;
    // The layout itself records the present arrangement, so the query is moved only when that has
    // to change.
    const bool in_row = row_->indexOf(query_) >= 0;
    if (wide != in_row) {
        (in_row ? static_cast<QBoxLayout*>(row_) : rows_)->removeWidget(query_);
        if (wide) {
            row_->insertWidget(0, query_);
        } else {
            rows_->insertWidget(0, query_);
        }
    }
    if (wide) {
        // Undoes setFixedWidth from the two-row case, which pins both the minimum and the maximum.
        query_->setMinimumWidth(FindQueryBox::min_width);
        query_->setMaximumWidth(FindQueryBox::max_width);
    } else {
        // 200 available leaves 184 inside the margins; the lower bound of 1 covers widths of 16 or
        // less.
        const int inner = std::max(1, available - m.left() - m.right());
        query_->setFixedWidth(inner);
    }
    row_->invalidate();  // the inner row keeps its own size hints until told
    rows_->invalidate();
    // Resizes the bar to the layout's new hint, so it has to follow the invalidation.
    adjustSize();
}

// Left presses stop at the bar; a right press goes on to the terminal (its menu).
void FindBar::mousePressEvent(QMouseEvent* e) {
    e->setAccepted(e->button() == Qt::LeftButton);
}

}  // namespace korvid
