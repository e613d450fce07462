/*
 * Implements two layouts and a label whose height depends on the width they get. Qt first asks
 * heightForWidth and later calls setGeometry or paints; each class answers both from one shared
 * routine (place, arrange or lay_out_text), so the height promised is the height used. A change to
 * the geometry belongs in that routine, not in one of its callers. Items are owned by the layout
 * that holds them, while their widgets belong to the parent widget.
 */
#include "ui/settings/settings_layouts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace korvid {

namespace {

// Some items, such as wrapped texts, grow taller as they get narrower; for the rest the preferred
// height holds at any width.
int item_height(QLayoutItem* item, int width) {
    if (item->hasHeightForWidth()) return item->heightForWidth(width);
    return item->sizeHint().height();
}

// The text's lines at a width: broken at word boundaries, and inside a word that
// does not fit a line on its own.
template <class Fn>
qreal lay_out_text(const QString& text, const QFont& font, int width, Fn&& each_line) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A row squeezed to nothing can pass a width of 0 or less; at least 1 px is used so that
        // the line breaking gets a positive width.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // The callback runs after endLayout, when all lines are final. The layout is local to this
    // function, so a line must not be kept beyond the call.
    for (int i = 0; i < layout.lineCount(); ++i) each_line(layout, layout.lineAt(i));
    return y;
}

}  // namespace

// ---- a list of items ----

ItemListLayout::~ItemListLayout() {
    // Deleting a widget item does not delete its widget, which the parent widget owns.
    for (QLayoutItem* item : items_) delete item;
}

int ItemListLayout::count() const {
    return int(items_.size());
}

QLayoutItem* ItemListLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

// Ownership passes to the caller and later items move down by one. Qt also calls this when a child
// widget goes away, so a settings row can be left with fewer than two items; its methods check for
// that.
QLayoutItem* ItemListLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[std::size_t(index)];
    items_.erase(items_.begin() + index);
    return item;
}

// ---- settings row ----

SettingsRowLayout::SettingsRowLayout(QWidget* row, QWidget* text, QWidget* control) : ItemListLayout(row) {
    // Makes the widgets children of the row. The items are then pushed directly, because addWidget
    // would go through addItem, which deletes what it gets.
    addChildWidget(text);
    addChildWidget(control);
    items_.push_back(new QWidgetItem(text));
    items_.push_back(new QWidgetItem(control));
}

// Reports the current state at once, so the caller needs no separate first setup. An empty handler
// turns the reports off.
void SettingsRowLayout::on_stack(std::function<void(bool)> handler) {
    on_stack_ = std::move(handler);
    if (on_stack_) on_stack_(stacked_);
}

QWidget* SettingsRowLayout::control() const {
    return items_.size() > 1 ? items_[1]->widget() : nullptr;
}

// A layout takes ownership of an item passed to addItem, so a refused item has to be deleted here
// or it would leak.
void SettingsRowLayout::addItem(QLayoutItem* item) {
    // The row holds its text and its control only.
    delete item;
}

int SettingsRowLayout::text_natural_width() const {
    // The widest of the column's texts on one line, each within its own maximum width.
    int widest = 0;
    if (items_.empty()) return 0;
    for (const QLabel* l : items_[0]->widget()->findChildren<QLabel*>()) {
        // Rounded up with 1 px to spare so the text does not wrap at its own width: 260.4 becomes
        // 262. The label's maximum then caps it.
        const int one_line = int(std::ceil(QFontMetricsF(l->font()).horizontalAdvance(l->text()))) + 1;
        widest = std::max(widest, std::min(one_line, l->maximumWidth()));
    }
    return widest;
}

// Decides between the two forms. With a row of 500, a gap of 32 and a control of 100, the text
// gets 368, which passes the limit of 200, and the control starts at 400. In a row of 300 the text
// would get 168, so a longer text stacks, while one needing just 150 stays beside its control.
// With fewer than two items the placement is empty and its height is 0.
SettingsRowLayout::Placement SettingsRowLayout::place(int width) const {
    Placement p;
    if (items_.size() < 2) return p;
    QLayoutItem* text = items_[0];
    QLayoutItem* control = items_[1];
    const QSize hint = control->sizeHint();
    const int text_needs = std::min(kRowTextMinWidth, text_natural_width());
    if (width - kRowGap - hint.width() >= text_needs) {
        const int cw = hint.width();
        const int tw = width - kRowGap - cw;
        const int th = item_height(text, tw);
        const int ch = item_height(control, cw);
        p.height = std::max(th, ch);
        p.text = QRect(0, (p.height - th) / 2, tw, th);
        p.control = QRect(width - cw, (p.height - ch) / 2, cw, ch);
        return p;
    }
    p.stacked = true;
    const int th = item_height(text, width);
    // The control shrinks to the row but not below its minimum: in a row of 300, a control
    // preferring 320 gets 300, or 340 if that is its minimum. It then sticks out of the row.
    const int cw = std::max(control->minimumSize().width(), std::min(width, hint.width()));
    const int ch = item_height(control, cw);
    p.text = QRect(0, 0, width, th);
    p.control = QRect(0, th + kRowStackGap, cw, ch);
    p.height = th + kRowStackGap + ch;
    return p;
}

QSize SettingsRowLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    if (items_.size() < 2) return {m.left() + m.right(), m.top() + m.bottom()};
    // Exactly the width at which the text fits on one line beside the control, so place() returns
    // the side by side form here.
    const int width = text_natural_width() + kRowGap + items_[1]->sizeHint().width();
    return {width + m.left() + m.right(), place(width).height + m.top() + m.bottom()};
}

QSize SettingsRowLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    if (items_.size() < 2) return {m.left() + m.right(), m.top() + m.bottom()};
    const QSize control = items_[1]->minimumSize();
    // The height comes from heightForWidth; this is only the least a row can take.
    return {control.width() + m.left() + m.right(), control.height() + m.top() + m.bottom()};
}

int SettingsRowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return place(width - m.left() - m.right()).height + m.top() + m.bottom();
}

void SettingsRowLayout::setGeometry(const QRect& rect) {
    // Has to come first: it stores the rectangle that contentsRect() reads below.
    QLayout::setGeometry(rect);
    if (items_.size() < 2) return;
    const QRect inner = contentsRect();
    const Placement p = place(inner.width());
    items_[0]->setGeometry(p.text.translated(inner.topLeft()));
    items_[1]->setGeometry(p.control.translated(inner.topLeft()));
    // The handler hears of changes only, not of each resize. stacked_ is updated before the call,
    // so stacked() already gives the new answer inside the handler.
    if (p.stacked != stacked_) {
        stacked_ = p.stacked;
        if (on_stack_) on_stack_(stacked_);
    }
}

// ---- wrapping row ----

WrapRowLayout::WrapRowLayout(QWidget* parent, int spacing) : ItemListLayout(parent), gap_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

void WrapRowLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
}

// The preferred size is everything on one line. The gap is added before each shown item but the
// first: widths 60 and 80 with a gap of 8 give 148.
QSize WrapRowLayout::sizeHint() const {
    int width = 0, height = 0, shown = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        width += s.width() + (shown++ ? gap_ : 0);
        height = std::max(height, s.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

// Each item can end up on a line of its own, so the row can shrink to the widest single minimum.
// The height here is that of one line; heightForWidth gives the real one.
QSize WrapRowLayout::minimumSize() const {
    int width = 0, height = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        width = std::max(width, item->minimumSize().width());
        height = std::max(height, item->minimumSize().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

int WrapRowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

void WrapRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(contentsRect(), true);
}

// Traced with a width of 200, a gap of 8 and items 90, 90 and 50 wide, each 26 high: the first
// starts at 0, the second at 98 and ends at 188; the third would run from 196 to 246, so it opens
// a second line at y 34. The height returned is 68 less the last gap, 60.
int WrapRowLayout::arrange(const QRect& rect, bool apply) const {
    struct Placed {
        QLayoutItem* item;
        int x, width, height;
    };
    std::vector<Placed> line;
    int y = rect.top();
    int line_height = 0;
    // Items are placed once their line is complete, because centring needs the height of the
    // tallest one.
    auto finish_line = [&] {
        if (apply)
            for (const Placed& p : line)
                p.item->setGeometry(QRect(p.x, y + (line_height - p.height) / 2, p.width, p.height));
        y += line_height + gap_;
        line.clear();
        line_height = 0;
    };
    int x = rect.left();
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        const int w = std::max(item->minimumSize().width(), std::min(hint.width(), rect.width()));
        // An item too wide for the row still goes on an empty line; without the first test an
        // empty line would be added above it.
        if (!line.empty() && x + w > rect.left() + rect.width()) {
            finish_line();
            x = rect.left();
        }
        const int h = item_height(item, w);
        line.push_back({item, x, w, h});
        line_height = std::max(line_height, h);
        x += w + gap_;
    }
    if (!line.empty()) finish_line();
    // Each line adds a gap after it, so the last is taken off again. With no item shown that would
    // be negative, hence the floor of 0.
    return std::max(0, y - gap_ - rect.top());
}

// ---- wrapping text ----

WrapText::WrapText(const QString& text, int max_width, int min_width, QWidget* parent)
    : QLabel(text, parent), max_width_(max_width), min_width_(min_width) {
    // Messages from elsewhere are shown as typed, and the measuring code below works on the raw
    // characters, which would not match rendered markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrapText::sizeHint() const {
    const int one_line = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1;
    const int width = std::min(max_width_, one_line);
    return {width, heightForWidth(width)};
}

// A text shorter than min_width asks for no more than its own width, so short labels do not force
// a row to be wide.
QSize WrapText::minimumSizeHint() const {
    return {std::min(min_width_, sizeHint().width()), QFontMetrics(font()).height()};
}

int WrapText::heightForWidth(int width) const {
    // An empty text keeps the height of one line, which holds the place of a status not yet set.
    if (text().isEmpty()) return QFontMetrics(font()).height();
    return int(std::ceil(lay_out_text(text(), font(), width, [](QTextLayout&, QTextLine) {})));
}

QStringList WrapText::lines_at(int width) const {
    QStringList lines;
    const QString t = text();
    lay_out_text(t, font(), width,
                 [&](QTextLayout&, QTextLine line) { lines << t.mid(line.textStart(), line.textLength()); });
    return lines;
}

// Draws the lines itself instead of leaving it to QLabel, so that they break where heightForWidth
// counted them, inside long words too.
void WrapText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect box = contentsRect();
    const Qt::Alignment align = alignment();
    lay_out_text(text(), font(), box.width(), [&](QTextLayout&, QTextLine line) {
        qreal x = box.left();
        // With a box of 200 and a line of 140, 60 px are spare: a right-aligned line moves by 60,
        // a centred one by 30. Vertical alignment is not used; the text starts at the top.
        const qreal spare = box.width() - line.naturalTextWidth();
        if (align & Qt::AlignRight)
            x += spare;
        else if (align & Qt::AlignHCenter)
            x += spare / 2;
        // The line already carries its own y from lay_out_text, so just the top of the box is
        // added.
        line.draw(&p, QPointF(x, box.top()));
    });
}

}  // namespace korvid
