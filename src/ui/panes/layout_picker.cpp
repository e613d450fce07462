/*
 * Draws the header button that names the current layout, and the panel of choices with their
 * miniatures. Each set() hands down the theme, the current LayoutKind and the click listeners; a
 * click goes out through the glue functions to AppState, and nothing here changes the layout
 * itself. LayoutPicker::set() fills the choices built in its constructor from kLayoutChoices by
 * index, and each choice passes a newly built tree to its preview. The listeners hold AppState
 * weakly, so a click after it is gone does nothing.
 */
#include "ui/panes/layout_picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "layout/geometry.h"
#include "state/app_state.h"
#include "theme/global_theme.h"
#include "ui/glue/glue.h"
#include "ui/parts/colors.h"
#include "ui/parts/element_id.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/hover.h"
#include "ui/parts/icons.h"
#include "ui/parts/popover.h"
#include "ui/parts/tooltip.h"

namespace korvid {

// ---- preview ----

LayoutPreview::LayoutPreview(QWidget* parent) : QWidget(parent) {
    setFixedSize(44, 30);
    // Mouse events pass through to the LayoutChoice underneath, so a click on the miniature counts
    // as a click on the choice.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LayoutPreview::set(LayoutNode tree, const Theme& theme) {
    tree_ = std::move(tree);
    theme_ = theme;
    update();
}

void LayoutPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tree is laid out anew at each paint into the preview's own 44 x 30 px, by the same
    // function that places the real panes in the grid.
    const auto g = layout_geometry(tree_, PixelRect{0, 0, width(), height()});
    for (const auto& cell : g.cells) {
        const QRectF r(cell.rect.x, cell.rect.y, cell.rect.width, cell.rect.height);
        if (cell.kind == LayoutSlot::Kind::Pane) {
            QPainterPath path;
            path.addRoundedRect(r, 2, 2);
            p.fillPath(path, to_qcolor(with_alpha_factor(theme_.muted, 0.45f)));
        } else {
            p.setPen(QPen(to_qcolor(with_alpha_factor(theme_.muted, 0.6f)), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            // Half a pixel inwards puts the 1 px pen on pixel centres; on the bare edge half of
            // the stroke would fall outside the cell.
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        }
    }
}

// ---- button ----

LayoutButton::LayoutButton(QWidget* parent) : Clickable(parent) {
    setObjectName("layout-button");
    setCursor(Qt::PointingHandCursor);
    set_hover_group(this, "layout-button");
    setFixedHeight(28);
    // The header's title gives way first: the button keeps the width of its whole label.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    icon_ = icon(Icon::SquaresFour, 16, Hsla{}, this);
    label_ = new ElidedLabel(this);
    label_->setObjectName("layout-button-label");
    row->addWidget(icon_);
    row->addWidget(label_);
    set_tooltip(this, "Arrange terminals");
}

void LayoutButton::set(LayoutKind current, const Theme& theme, AppState& state) {
    // Compared before theme_ is overwritten; afterwards the two would be equal every time.
    const bool repaint = !(theme == theme_);
    theme_ = theme;
    icon_->set(Icon::SquaresFour, 16, theme.muted);
    group_hover_color(icon_, "layout-button", theme.text);
    // The qualified name is needed: inside the class, the member label() hides the free function.
    const auto text = korvid::label(current);
    const QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Read before the label changes. A new text changes sizeHint(), which the fixed size policy
    // turns into the button's width, so the surrounding layout must be told.
    const bool resized = shown != label_->text();
    label_->set(shown, hovered(this) ? theme.text : theme.muted, 12);
    if (resized) updateGeometry();
    set_on_click([s = QPointer<AppState>(&state)] {
        if (s) on_layout_button_click(*s);
    });
    mark_popover_toggle(this, Popover::LayoutPicker());
    if (repaint) update();
}

QString LayoutButton::label() const {
    return label_->text();
}

QSize LayoutButton::sizeHint() const {
    // Icon, gap, label and the two 8 px side margins: a 70 px label gives 16 + 6 + 70 + 16 = 108.
    // Keep it in step with the margins and spacing set in the constructor.
    return {16 + 6 + label_->sizeHint().width() + 16, 28};
}

void LayoutButton::paintEvent(QPaintEvent*) {
    const bool hover = hovered(this);
    // The label follows the hover (the icon does through its group).
    label_->set(label_->text(), hover ? theme_.text : theme_.muted, 12);
    // The return comes after the label's colour is set, so the paint that follows the pointer's
    // leaving still turns the text back to muted.
    if (!hover) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, to_qcolor(theme_.hover));
}

// ---- choice ----

LayoutChoice::LayoutChoice(QWidget* parent) : Clickable(parent) {
    setFixedWidth(136);
    setCursor(Qt::PointingHandCursor);
    repaint_on_hover(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(8);
    preview_ = new LayoutPreview(this);
    // 72 px beside the preview: "Main on the left" takes two lines.
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = label_->font();
    f.setPixelSize(12);
    label_->setFont(f);
    // Ignoring the text's own width keeps a long label from widening the choice; it wraps in what
    // the preview leaves.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(preview_);
    row->addWidget(label_, 1);
}

void LayoutChoice::set(int number, LayoutKind kind, bool current, const Theme& theme, ClickHandler on_click) {
    setObjectName(element_id("layout", static_cast<std::size_t>(number)));
    kind_ = kind;
    current_ = current;
    accent_ = theme.accent;
    hover_ = theme.hover;
    // The table is searched for the kind's preview pane count: Quarters is drawn with 2 panes, the
    // other kinds with 4.
    for (const auto& c : kLayoutChoices)
        if (c.kind == kind) preview_->set(build_layout(kind, c.preview_panes, std::nullopt), theme);
    const auto text = korvid::label(kind);
    const QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (label_->text() != shown) label_->setText(shown);
    QPalette pal = label_->palette();
    if (pal.color(QPalette::WindowText) != to_qcolor(theme.text)) {
        pal.setColor(QPalette::WindowText, to_qcolor(theme.text));
        label_->setPalette(pal);
    }
    set_on_click(std::move(on_click));
    update();
}

void LayoutChoice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(hovered(this) ? QBrush(to_qcolor(hover_)) : QBrush(Qt::NoBrush));
    p.setPen(current_ ? QPen(to_qcolor(accent_), 1) : QPen(Qt::NoPen));
    p.drawRoundedRect(r, 6, 6);
}

// ---- picker ----

LayoutPicker::LayoutPicker(QWidget* window) {
    panel_ = popover_panel(current_theme(), window);
    panel_->setObjectName("layout-picker");
    auto* column = panel_->column();
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto* help = new QLabel(QString::fromUtf8(kLayoutPickerHelp), panel_);
    help->setObjectName("layout-picker-help");
    help->setWordWrap(true);
    QFont f = help->font();
    f.setPixelSize(12);
    help->setFont(f);
    column->addWidget(help);
    auto* choices = new QWidget(panel_);
    auto* grid = new QGridLayout(choices);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    int k = 0;
    for (const auto& c : kLayoutChoices) {
        (void)c;
        auto* choice = new LayoutChoice(choices);
        // Two columns, filled row by row: index 5 lands in row 2, column 1. Two 136 px choices,
        // the 4 px gap and 16 px of margins take 292 of the panel's 300 px.
        grid->addWidget(choice, k / 2, k % 2);
        // Same order as kLayoutChoices; set() pairs the two by index.
        choices_.push_back(choice);
        ++k;
    }
    column->addWidget(choices);
}

LayoutPicker::~LayoutPicker() {
    // The pointer is null if the panel was deleted before the picker. hide() takes the panel off
    // the screen at once, while deleteLater() waits for the event loop.
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
    }
}

void LayoutPicker::set(const std::string& workspace_id, LayoutKind current, QWidget* anchor,
                       const Theme& theme, AppState& state) {
    anchor_ = anchor;
    if (!panel_) return;
    panel_->set_theme(theme);
    if (auto* help = panel_->findChild<QLabel*>("layout-picker-help")) {
        QPalette pal = help->palette();
        pal.setColor(QPalette::WindowText, to_qcolor(theme.muted));
        help->setPalette(pal);
    }
    const QPointer<AppState> s(&state);
    for (std::size_t k = 0; k < choices_.size(); ++k) {
        const LayoutKind kind = kLayoutChoices[k].kind;
        choices_[k]->set(int(k), kind, kind == current, theme, [s, workspace_id, kind] {
            if (s) on_layout_choice_click(*s, workspace_id, kind);
        });
    }
    place();
}

void LayoutPicker::place() {
    if (!panel_ || !anchor_) return;
    // This offset from the anchor's left edge makes the right edges meet: an anchor 800 px wide
    // gives 500, one narrower than 300 px a negative offset.
    panel_->place(anchor_, QPoint(anchor_->width() - kWidth, kTop), kWidth);
}

}  // namespace korvid
