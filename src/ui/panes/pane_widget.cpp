#include "ui/panes/pane_widget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "state/app_state.h"
#include "state/live_terminals.h"
#include "terminal-view/widgets/view.h"
#include "ui/glue/glue.h"
#include "ui/panes/pane_texts.h"
#include "ui/parts/colors.h"
#include "ui/parts/controls.h"
#include "ui/parts/drag.h"
#include "ui/parts/element_id.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/fills.h"
#include "ui/parts/hover.h"
#include "ui/parts/tooltip.h"

namespace korvid {

Hsla pane_accent(const Pane& pane, const Theme& theme) {
    return pane.color ? theme.pane_color(*pane.color) : theme.accent;
}

// The header's left part: colour dot, name and note line; a click opens the
// pane editor. Hovered, it shows Theme.hover at half its alpha.
class PaneTitle : public Clickable {
public:
    explicit PaneTitle(QWidget* parent) : Clickable(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4 + kDot + 8, 0, 4, 0);
        row->setSpacing(8);
        name_ = new ElidedLabel(this);
        name_->setObjectName("pane-name");
        note_ = new ElidedLabel(this);
        note_->setObjectName("pane-note");
        // The name takes the width it needs and gives it up first of all but the note (which
        // only takes what is left): both end in "…" before the header's buttons.
        name_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        note_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(name_);
        row->addWidget(note_, 1);
        setCursor(Qt::PointingHandCursor);
        repaint_on_hover(this);
    }

    void set(const Pane& pane, std::size_t index, bool focused, const Theme& theme, const Hsla& text_color) {
        const std::optional<Hsla> dot =
            pane.color ? std::optional(theme.pane_color(*pane.color)) : std::nullopt;
        // Each render of the window comes here; repaint only for a new look.
        const bool repaint = !(theme == theme_) || dot != dot_;
        theme_ = theme;
        dot_ = dot;
        name_->set(QString::fromStdString(shown_pane_title(pane, index)), text_color, 12,
                   focused ? 600 : 400);
        const std::string line = note_first_line(pane.note);
        if (line.empty())
            note_->set("Add a note", with_alpha_factor(theme.muted, 0.55f), 12);
        else
            note_->set(QString::fromStdString(line), theme.muted, 12);
        set_tooltip(this, QString::fromStdString(
                              is_blank(pane.note) ? std::string("Edit name, note and color") : pane.note));
        if (repaint) update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hovered(this)) {
            QPainterPath bg;
            bg.addRoundedRect(QRectF(rect()), 4, 4);
            p.fillPath(bg, to_qcolor(with_alpha_factor(theme_.hover, 0.5f)));
        }
        const QRectF dot(4.5, (height() - kDot) / 2.0 + 0.5, kDot - 1, kDot - 1);
        if (dot_) {
            p.setPen(Qt::NoPen);
            p.setBrush(to_qcolor(*dot_));
        } else {
            p.setPen(QPen(to_qcolor(theme_.muted), 1));
            p.setBrush(Qt::NoBrush);
        }
        p.drawRoundedRect(dot, 3, 3);
    }

private:
    static constexpr int kDot = 10;
    Theme theme_;
    std::optional<Hsla> dot_;
    ElidedLabel* name_;
    ElidedLabel* note_;
};

namespace {

// The pane header: its background, and nothing else of its own.
class PaneHeader : public QWidget {
public:
    explicit PaneHeader(QWidget* parent) : QWidget(parent) { setCursor(Qt::OpenHandCursor); }
    void set_background(const Hsla& c) {
        if (c == background_) return;
        background_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        fill_exposed(p, e->region(), rect(), to_qcolor(background_));
    }

private:
    Hsla background_;
};

// The body of a pane without a shell: why it has none. It takes the keys the pane's
// focus brings, so that none reach another pane: Enter runs `on_enter`, Tab moves
// nothing, every other key is swallowed. Window shortcuts (Ctrl+Shift+W, ...) are
// matched before a key gets here and work as anywhere.
class PaneNotice : public QLabel {
public:
    explicit PaneNotice(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::ClickFocus); }
    std::function<void()> on_enter;

protected:
    bool event(QEvent* e) override {
        // Before QWidget::event, which would take Tab and Backtab to the next pane.
        if (e->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
        return QLabel::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        e->accept();
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const bool chord = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (enter && !chord && on_enter) on_enter();
    }
};

// Holds the terminal view (or the notice in its place) and keeps it as large as itself,
// below the shell note while one shows.
class PaneBody : public QWidget {
public:
    explicit PaneBody(QWidget* parent) : QWidget(parent) {}
    QLabel* shell_note = nullptr;

    void place() {
        int top = 0;
        if (shell_note && shell_note->isVisibleTo(this)) {
            // At most half the body: the terminal keeps room to show what runs.
            top = std::min(shell_note->heightForWidth(width()), height() / 2);
            shell_note->setGeometry(0, 0, width(), top);
        }
        for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child != shell_note) child->setGeometry(0, top, width(), std::max(0, height() - top));
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
};

}  // namespace

PaneWidget::PaneWidget(QWidget* parent) : QWidget(parent) {
    header_ = new PaneHeader(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(kHeaderMargin, 0, kHeaderMargin, 0);
    row->setSpacing(kHeaderGap);
    title_ = new PaneTitle(header_);
    folder_ = new IconButton(header_);
    close_ = new IconButton(header_);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(folder_);
    buttons->addWidget(close_);
    // The title shrinks to nothing before the buttons lose any of their room.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setMinimumWidth(0);
    row->addWidget(title_, 1);
    row->addLayout(buttons);
    body_ = new PaneBody(this);
    body_->setObjectName("pane-body");

    // The header and the title start a pane drag; the preview is a ghost of the pane.
    for (QWidget* source : {header_, static_cast<QWidget*>(title_)}) {
        set_drag_source<PaneDrag>(
            source,
            [this] {
                PaneDrag d;
                d.pane_id = pane_id_;
                d.title = QString::fromStdString(title_text_);
                d.color = accent_;
                return d;
            },
            [](const PaneDrag& d) -> QWidget* { return new_drag_ghost(d); });
    }
    set_drop_handler<PaneDrag>(this, [this](const PaneDrag& d) {
        if (state_ && d.pane_id != pane_id_) on_pane_drop(*state_, d.pane_id, pane_id_);
    });
}

PaneWidget::~PaneWidget() {
    clear_drag_handlers(this);
    clear_drag_handlers(header_);
    clear_drag_handlers(title_);
    release_view();
}

void PaneWidget::set(const Pane& pane, std::size_t index, TerminalView* view, bool focused,
                     const Theme& theme, AppState& state) {
    // Every render of the window (each resource sample among them) comes here:
    // repaint only when the frame looks different, or the whole pane repaints.
    const Hsla accent = pane_accent(pane, theme);
    const bool repaint = focused != focused_ || !(theme == theme_) || accent != accent_;
    pane_id_ = pane.id;
    index_ = index;
    focused_ = focused;
    theme_ = theme;
    // It paints every pixel of itself in an opaque background: Qt then paints nothing of
    // the grid and the page beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, theme.background.a >= 1.0f);
    state_ = &state;
    accent_ = accent;
    title_text_ = shown_pane_title(pane, index);

    setObjectName(element_id("pane", index));
    header_->setObjectName(element_id("pane-header", index));
    title_->setObjectName(element_id("pane-title", index));
    static_cast<PaneHeader*>(header_)->set_background(focused ? mix_colors(theme.surface, accent_, 0.14f)
                                                              : theme.surface);
    title_->set(pane, index, focused, theme, focused ? theme.text : theme.muted);
    title_->set_on_click([s = QPointer<AppState>(&state), id = pane.id] {
        if (s) on_pane_title_click(*s, id);
    });
    folder_->setObjectName(element_id("pane-folder", index));
    folder_->set(Icon::FolderOpen, "Show folder in Explorer", kButtonSize, 14, theme,
                 [s = QPointer<AppState>(&state), id = pane.id] {
                     if (s) on_pane_folder_click(*s, id);
                 });
    close_->setObjectName(element_id("close-pane", index));
    close_->set(Icon::X, with_shortcut("Close terminal ({})", shortcut_text('W')), kButtonSize, 14, theme,
                [s = QPointer<AppState>(&state), id = pane.id] {
                    if (s) on_close_pane_click(*s, id);
                });

    show_view(view);
    LiveTerminals* shells = live_terminals_of(state);
    const PaneShell* shell = shells && view ? shells->shell(pane.id) : nullptr;
    set_shell_note(shell ? QString::fromStdString(shell->fallback) : QString());
    if (repaint) update();
}

void PaneWidget::set_shell_note(const QString& text) {
    auto* body = static_cast<PaneBody*>(body_);
    if (text.isEmpty()) {
        if (shell_note_ && shell_note_->isVisibleTo(body_)) {
            shell_note_->hide();
            body->place();
        }
        return;
    }
    if (!shell_note_) {
        shell_note_ = new QLabel(body_);
        shell_note_->setObjectName("pane-shell-note");
        shell_note_->setWordWrap(true);
        shell_note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        shell_note_->setContentsMargins(10, 4, 10, 4);
        shell_note_->setTextFormat(Qt::PlainText);
        shell_note_->setFocusPolicy(Qt::NoFocus);
        body->shell_note = shell_note_;
    }
    QPalette p = shell_note_->palette();
    p.setColor(QPalette::WindowText, to_qcolor(theme_.text));
    shell_note_->setPalette(p);
    const bool changed = shell_note_->text() != text || !shell_note_->isVisibleTo(body_);
    if (shell_note_->text() != text) {
        shell_note_->setText(text);
        shell_note_->setToolTip(text);
    }
    shell_note_->show();
    if (changed) body->place();
}

void PaneWidget::show_view(TerminalView* view) {
    // Whether the pane had the window's keys (its old terminal or its notice): the new
    // terminal takes them before what it replaces hides, as a hidden focus widget would
    // pass them to the next widget of the window, another pane's terminal.
    QWidget* focused = window()->focusWidget();
    const bool had_keys = focused && ((view_ && focused == view_.data()) || (notice_ && focused == notice_));
    TerminalView* old = view_.data();
    view_ = view;
    if (view_) {
        if (view_->parentWidget() != body_) {
            view_->setParent(body_);
            static_cast<PaneBody*>(body_)->place();
        }
        if (!view_->isVisibleTo(body_)) view_->show();
        if (had_keys && window()->focusWidget() != view_) view_->setFocus(Qt::OtherFocusReason);
        if (notice_ && notice_->isVisibleTo(body_)) notice_->hide();
    }
    if (old && old != view) {
        if (old->parentWidget() == body_) {
            old->hide();
            old->setParent(nullptr);
        }
    }
}

void PaneWidget::show_terminal(TerminalView* view) {
    if (view) show_view(view);
}

void PaneWidget::retry_shell() {
    // A shell that starts takes the notice's place through the window (show_terminal).
    if (state_) on_pane_notice_enter(*state_, pane_id_);
}

TerminalView* PaneWidget::view() const {
    return view_.data();
}

QWidget* PaneWidget::key_target() const {
    if (view_) return view_.data();
    if (notice_ && notice_->isVisibleTo(body_)) return notice_;
    return nullptr;
}

void PaneWidget::release_view() {
    if (!view_) return;
    if (view_->parentWidget() == body_) {
        view_->hide();
        view_->setParent(nullptr);
    }
    view_ = nullptr;
}

void PaneWidget::set_notice(const QString& text) {
    if (text.isEmpty()) {
        if (notice_) notice_->hide();
        return;
    }
    if (!notice_) {
        auto* notice = new PaneNotice(body_);
        notice->on_enter = [this] { retry_shell(); };
        notice_ = notice;
        notice_->setObjectName("pane-notice");
        notice_->setWordWrap(true);
        notice_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        notice_->setContentsMargins(10, 4, 10, 4);
        notice_->setTextFormat(Qt::PlainText);
        static_cast<PaneBody*>(body_)->place();
    }
    QPalette p = notice_->palette();
    p.setColor(QPalette::WindowText, to_qcolor(theme_.muted));
    notice_->setPalette(p);
    if (notice_->text() != text) {
        notice_->setText(text);
        notice_->setToolTip(text);  // the whole text, also where the pane is too small for it
    }
    notice_->show();
}

Hsla PaneWidget::border_color() const {
    if (drag_over(this)) return theme_.accent;
    if (focused_) return with_alpha_factor(accent_, 0.55f);
    return Hsla{0, 0, 0, 0};
}

QRect PaneWidget::body_rect() const {
    const int top = 1 + kStripHeight + kHeaderHeight;
    return QRect(1, top, std::max(0, width() - 2), std::max(0, height() - top - 1));
}

void PaneWidget::resizeEvent(QResizeEvent*) {
    place_children();
}

void PaneWidget::place_children() {
    // A header too narrow for both buttons keeps the close button whole and drops the folder one.
    const int header_width = std::max(0, width() - 2);
    folder_->setVisible(header_width >= kHeaderMargin * 2 + kHeaderGap + 2 * kButtonSize);
    header_->setGeometry(1, 1 + kStripHeight, header_width, kHeaderHeight);
    body_->setGeometry(body_rect());
}

void PaneWidget::paintEvent(QPaintEvent* e) {
    // The terminal is opaque and paints itself: what is left is the frame round it. The
    // border and the strip are drawn as the colours they make over the background.
    QPainter p(this);
    const QRegion& exposed = e->region();
    const QColor background = to_qcolor(theme_.background);
    fill_exposed(p, exposed, rect(), background);
    const Hsla border = border_color();
    if (border.a > 0 && width() > 1 && height() > 1) {
        const QColor c = over(to_qcolor(border), background);
        fill_exposed(p, exposed, QRect(0, 0, width(), 1), c);
        fill_exposed(p, exposed, QRect(0, height() - 1, width(), 1), c);
        fill_exposed(p, exposed, QRect(0, 1, 1, height() - 2), c);
        fill_exposed(p, exposed, QRect(width() - 1, 1, 1, height() - 2), c);
    }
    fill_exposed(p, exposed, QRect(1, 1, width() - 2, kStripHeight),
                 over(to_qcolor(with_alpha_factor(accent_, focused_ ? 1.0f : 0.4f)), background));
}

}  // namespace korvid
