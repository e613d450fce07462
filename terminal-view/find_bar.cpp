/*
 * Shows the find strip: the query, a match count and three buttons that report presses through
 * callbacks. It does no searching itself; show_state is handed the query, the count, the current
 * match and the colors, and passes them on to the query box and the count label. The query box
 * paints its own text and caret, while the labels take their colors from the bar's style sheet.
 */
#include "terminal-view/find_bar.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace korvid {

namespace {

constexpr int button_size = 22;
constexpr int query_min_width = 150;
constexpr int query_max_width = 280;
constexpr int caret_height = 15;

QColor scaled_alpha(QColor c, double factor) {
    c.setAlphaF(float(c.alphaF() * factor));
    return c;
}

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

}  // namespace

// Mixes 12% of the foreground into the background, channel by channel, and keeps the background's
// alpha: white on black gives a panel of 0.12 per channel. The other shades are the foreground
// with its alpha scaled down.
PanelColors PanelColors::derive(const Hsla& background, const Hsla& foreground) {
    PanelColors p;
    const QColor bg = to_qcolor(background);
    p.foreground = to_qcolor(foreground);
    const double a = 0.12;
    p.panel = QColor::fromRgbF(float(bg.redF() * (1 - a) + p.foreground.redF() * a),
                               float(bg.greenF() * (1 - a) + p.foreground.greenF() * a),
                               float(bg.blueF() * (1 - a) + p.foreground.blueF() * a), bg.alphaF());
    p.border = scaled_alpha(p.foreground, 0.25);
    p.muted = scaled_alpha(p.foreground, 0.55);
    p.hover = scaled_alpha(p.foreground, 0.14);
    // Scales muted's alpha once more, so an opaque foreground ends at 0.55 * 0.7 = 0.385.
    p.disabled = scaled_alpha(p.muted, 0.7);
    return p;
}

QFont ui_font(int pixel_size) {
    QFont f = QApplication::font();
    f.setPixelSize(pixel_size);
    return f;
}

// Accepts presses of every button, so a right press on a label stops here instead of reaching the
// bar. Only a left press runs on_press, and only when one is set.
void PressLabel::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton && on_press) on_press();
}

void FindQueryBox::set_state(const QString& query, const PanelColors& colors) {
    query_ = query;
    colors_ = colors;
    update();
}

void FindQueryBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setClipRect(rect());
    p.setFont(font());
    QFontMetricsF fm(font());
    // drawText places text by its baseline, so the ascent is added to the top of the vertically
    // centered line.
    const double baseline = (height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    p.setPen(colors_.foreground);
    p.drawText(QPointF(0, baseline), query_);
    const double caret_x = fm.horizontalAdvance(query_);
    // The caret stands right after the text; in a box 22 pixels high, its 15 pixels start at 3.5.
    p.fillRect(QRectF(caret_x, (height() - caret_height) / 2.0, 1, caret_height), colors_.foreground);
    // With no query the caret is at 0, so the hint starts one pixel further right, just past the
    // caret.
    if (query_.isEmpty()) {
        p.setPen(colors_.muted);
        p.drawText(QPointF(caret_x + 1, baseline), QStringLiteral("Find"));
    }
}

FindBar::FindBar(QWidget* parent) : QFrame(parent) {
    // The selectors in show_state match this name and "find-count", so a rename must change both
    // places.
    setObjectName("find-bar");
    setFont(ui_font(13));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 4, 4);
    row->setSpacing(4);
    query_ = new FindQueryBox(this);
    query_->setObjectName("find-query");
    query_->setMinimumWidth(query_min_width);
    query_->setMaximumWidth(query_max_width);
    query_->setFixedHeight(button_size);
    count_ = new QLabel(this);
    count_->setObjectName("find-count");
    count_->setFont(ui_font(12));
    count_->setContentsMargins(4, 0, 4, 0);
    row->addWidget(query_);
    row->addWidget(count_);
    // Each call appends its button to the row, so the order of the calls below is the order on
    // screen.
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

void FindBar::set_callbacks(std::function<void()> prev, std::function<void()> next, std::function<void()> close) {
    prev_->on_press = std::move(prev);
    next_->on_press = std::move(next);
    close_->on_press = std::move(close);
}

// The current index counts from zero: index 2 among 7 matches reads "3 of 7", and no current match
// reads "0 of 7". An empty query gives an empty text whatever the count.
QString FindBar::count_text(const QString& query, size_t match_count, std::optional<size_t> current) {
    if (query.isEmpty()) return {};
    if (match_count == 0) return QStringLiteral("No results");
    return QStringLiteral("%1 of %2").arg(current ? *current + 1 : 0).arg(match_count);
}

void FindBar::show_state(const QString& query, size_t match_count, std::optional<size_t> current,
                         const PanelColors& colors) {
    setStyleSheet(QStringLiteral("#find-bar { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                 "#find-bar QLabel { color: %3; background: transparent; }"
                                 "#find-count { color: %4; }")
                      .arg(css(colors.panel), css(colors.border), css(colors.foreground), css(colors.muted)));
    query_->set_state(query, colors);
    count_->setText(count_text(query, match_count, current));
    // The count's text changes width from call to call, so the bar is fitted to its contents
    // again.
    adjustSize();
}

// Left presses stop at the bar; a right press goes on to the terminal (its menu).
void FindBar::mousePressEvent(QMouseEvent* e) { e->setAccepted(e->button() == Qt::LeftButton); }

}  // namespace korvid
