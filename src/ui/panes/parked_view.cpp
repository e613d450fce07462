/*
 * Draws the page of a parked workspace, with its launch button and list of panes, and the strip
 * that reports updates. The constructors build the fixed parts with placeholder colours, so set()
 * has to run before either widget is ready to show. ParkedView::set() refreshes the heading and
 * button at each call, then leaves the list to rebuild_rows(), which recreates the rows only when
 * a text key of their content differs from the last one. UpdateBanner::set() picks its text and
 * buttons from the status and route, or hides the strip. Clicks that change application state
 * first check a QPointer to it.
 */
#include "ui/panes/parked_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/glue/glue.h"
#include "ui/glue/platform.h"
#include "ui/panes/pane_texts.h"
#include "ui/parts/colors.h"
#include "ui/parts/element_id.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/hover.h"
#include "ui/parts/icons.h"
#include "ui/parts/scroll_bars.h"

namespace korvid {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* label(QWidget* parent, int pixel_size, int weight, const Hsla& color, bool wrap) {
    auto* l = new QLabel(parent);
    QFont f = l->font();
    // A size of 0 keeps the font size the label already has, as the explanation and the pane names
    // do.
    if (pixel_size > 0) f.setPixelSize(pixel_size);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    l->setWordWrap(wrap);
    // Names and notes are typed by users. As plain text, a name like "<b>x</b>" appears as written
    // instead of being read as markup.
    l->setTextFormat(Qt::PlainText);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, to_qcolor(color));
    l->setPalette(pal);
    return l;
}

void set_label_color(QLabel* l, const Hsla& color) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, to_qcolor(color));
    l->setPalette(pal);
}

// The colour dot of a parked pane: filled, or a hollow Theme.muted outline.
class ColorDot : public QWidget {
public:
    ColorDot(QWidget* parent, std::optional<Hsla> fill, Hsla outline)
        : QWidget(parent), fill_(fill), outline_(outline) {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (fill_) {
            p.setPen(Qt::NoPen);
            p.setBrush(to_qcolor(*fill_));
        } else {
            p.setPen(QPen(to_qcolor(outline_), 1));
            p.setBrush(Qt::NoBrush);
        }
        // A 1 px pen is centred on the path, so the half-pixel inset keeps the outline inside the
        // widget: the path runs from 0.5 to 9.5 and the stroke covers 0 to 10.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }

private:
    std::optional<Hsla> fill_;
    Hsla outline_;
};

// A row of the pane list, with a 1 px bottom border.
class ParkedRow : public QWidget {
public:
    ParkedRow(QWidget* parent, Hsla border) : QWidget(parent), border_(border) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), to_qcolor(border_));
    }

private:
    Hsla border_;
};

// Draws the line above the first row. The rows draw only their bottom lines, so without it the
// list would be open at the top.
class TopBorder : public QWidget {
public:
    explicit TopBorder(QWidget* parent) : QWidget(parent) {}
    Hsla color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(0, 0, width(), 1), to_qcolor(color));
    }
};

}  // namespace

// ---- launch ----

LaunchButton::LaunchButton(QWidget* parent) : Clickable(parent) {
    setObjectName("launch");
    setCursor(Qt::PointingHandCursor);
    // paintEvent() chooses its colour by hover state, so the button must repaint when the pointer
    // enters or leaves.
    repaint_on_hover(this);
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    icon_ = icon(Icon::Play, 14, Hsla{}, this);
    label_ = new ElidedLabel(this);
    row->addWidget(icon_);
    row->addWidget(label_);
}

void LaunchButton::set(std::size_t pane_count, const Theme& theme, ClickHandler on_click) {
    background_ = theme.accent;
    icon_->set(Icon::Play, 14, theme.accent_text);
    label_->set(qs(launch_label(pane_count)), theme.accent_text);
    set_on_click(std::move(on_click));
    // The size policy is fixed, so the layout uses sizeHint() as the exact width. It has to ask
    // again because the new label may be wider or narrower.
    updateGeometry();
    update();
}

QString LaunchButton::label() const {
    return label_->text();
}

QSize LaunchButton::sizeHint() const {
    // Must match the constructor's margins, icon size and spacing. A label 100 px wide gives 12 +
    // 14 + 8 + 100 + 12 = 146.
    return {12 + 14 + 8 + label_->sizeHint().width() + 12, 30};
}

void LaunchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    // On hover the accent is painted at 85% of its alpha, so the background shows through
    // slightly.
    p.fillPath(path, to_qcolor(hovered(this) ? with_alpha_factor(background_, 0.85f) : background_));
}

// ---- parked view ----

ParkedView::ParkedView(QWidget* parent) : QScrollArea(parent) {
    setObjectName("parked-view");
    setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so long texts wrap or elide, which is why the
    // horizontal scroll bar can be off.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);  // empty space never takes the keys
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(48, 40, 48, 40);
    column->setSpacing(16);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    title_ = label(content_, 18, 600, Hsla{}, false);
    title_->setObjectName("parked-title");
    explanation_ = label(content_, 0, 400, Hsla{}, true);
    explanation_->setObjectName("parked-explanation");
    explanation_->setMaximumWidth(480);
    explanation_->setText(
        "Parked. Its terminals are stopped, so it costs nothing. Names, notes, colors and folders are kept, "
        "and every terminal starts again where it left off.");
    launch_ = new LaunchButton(content_);
    list_ = new TopBorder(content_);
    list_->setObjectName("parked-list");
    list_->setMaximumWidth(640);
    auto* lv = new QVBoxLayout(list_);
    // The top margin of 1 keeps the first row from covering the line TopBorder paints at y = 0.
    lv->setContentsMargins(0, 1, 0, 0);
    lv->setSpacing(0);
    column->addWidget(title_);
    column->addWidget(explanation_);
    column->addWidget(launch_);
    column->addWidget(list_);
    column->addStretch(1);
    // The scroll area takes ownership of the content, which was created without a parent.
    setWidget(content_);
    viewport()->setAutoFillBackground(false);
}

void ParkedView::set(const Workspace& workspace, const std::map<std::string, std::string>& pane_folders,
                     const Theme& theme, AppState& state) {
    style_scroll_bars(*this, theme);
    title_->setText(qs(workspace.name));
    set_label_color(title_, theme.text);
    set_label_color(explanation_, theme.muted);
    const std::size_t count = workspace.panes.size();
    // The id and count are copied because the handler runs long after the workspace reference is
    // gone. Each call to set() replaces the handler, so both match the latest snapshot.
    launch_->set(count, theme, [s = QPointer<AppState>(&state), id = workspace.id, count] {
        // Launching nothing does nothing.
        if (s && count > 0) on_launch_click(*s, id);
    });
    static_cast<TopBorder*>(list_)->color = theme.border;
    rebuild_rows(workspace, pane_folders, theme, state);
}

void ParkedView::rebuild_rows(const Workspace& workspace,
                              const std::map<std::string, std::string>& pane_folders, const Theme& theme,
                              AppState&) {
    // Rows are rebuilt only when what they show changed.
    std::string key = std::to_string(theme.dark);
    for (std::size_t i = 0; i < workspace.panes.size(); ++i) {
        const Pane& pane = workspace.panes[i];
        const auto folder = parked_pane_folder(pane_folders, workspace, pane.id);
        // The separators keep fields apart: name "ab" with no note gives a different key from name
        // "a" with note "b". A missing colour adds '-' and colour value 2 adds '2'; a missing
        // folder has its own mark, distinct from an empty path. Anything new that a row shows must
        // be added here, or the list will keep stale rows.
        key += '\x1f' + pane.id + '\x1f' + pane.name + '\x1f' + pane.note + '\x1f' +
               (pane.color ? char('0' + int(*pane.color)) : '-') + '\x1f' + folder.value_or("\x1e");
    }
    // The key starts with a number and rows_key_ starts empty, so the first call always gets past
    // this test.
    if (key == rows_key_) return;
    rows_key_ = key;
    auto* lv = static_cast<QVBoxLayout*>(list_->layout());
    while (auto* item = lv->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Hidden at once, because the deletion below is deferred to the event loop.
            old->hide();
            old->setParent(nullptr);  // out of reach of lookups by id until it goes
            old->deleteLater();
        }
        // takeAt() hands the layout item to the caller. Deleting the item does not delete its
        // widget, which is handled above.
        delete item;
    }
    for (std::size_t i = 0; i < workspace.panes.size(); ++i) {
        const Pane& pane = workspace.panes[i];
        auto* row = new ParkedRow(list_, theme.border);
        row->setObjectName(element_id("parked-pane", i));
        auto* h = new QHBoxLayout(row);
        // The bottom margin is one pixel larger than the top one to leave room for the row's
        // border line, so the space around the text stays even at 12.
        h->setContentsMargins(0, 12, 0, 13);
        h->setSpacing(12);
        auto* dot_box = new QWidget(row);
        auto* dv = new QVBoxLayout(dot_box);
        // Lowers the dot by 4 px from the top of the row's content, where the pane name starts.
        // The stretch below keeps it there when a note makes the row taller.
        dv->setContentsMargins(0, 4, 0, 0);
        dv->addWidget(new ColorDot(
            dot_box, pane.color ? std::optional(theme.pane_color(*pane.color)) : std::nullopt, theme.muted));
        dv->addStretch(1);
        h->addWidget(dot_box, 0, Qt::AlignTop);
        auto* texts = new QWidget(row);
        auto* tv = new QVBoxLayout(texts);
        tv->setContentsMargins(0, 0, 0, 0);
        tv->setSpacing(2);
        auto* name = label(texts, 0, 500, theme.text, false);
        name->setObjectName("parked-name");
        name->setText(qs(shown_pane_title(pane, i)));
        tv->addWidget(name);
        // A blank note gets no label at all, so it leaves no gap in the row.
        if (!is_blank(pane.note)) {
            auto* note = label(texts, 12, 400, theme.muted, true);
            note->setObjectName("parked-note");
            note->setText(qs(pane.note));
            tv->addWidget(note);
        }
        const auto folder = parked_pane_folder(pane_folders, workspace, pane.id);
        if (folder) {
            auto* f = new ElidedLabel(texts);
            f->setObjectName("parked-folder-text");
            f->set(qs(*folder), theme.muted, 11);
            // The path's own width is ignored, so a long one elides within the row instead of
            // widening the list.
            f->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            tv->addWidget(f);
        }
        h->addWidget(texts, 1);
        if (folder) {
            // Copied for the click handler, which outlives this call and the folder map passed to
            // it.
            const QString path = qs(*folder);
            // Shown through the safe reveal: the file manager is asked to show the folder;
            // nothing is opened or run.
            auto* b = icon_button(
                element_id("parked-folder", i), Icon::FolderOpen, "Show folder in Explorer", 22, 14, theme,
                [path] { platform_services().reveal_path(path); }, row);
            h->addWidget(b, 0, Qt::AlignTop);
        }
        lv->addWidget(row);
    }
}

// ---- update banner ----

UpdateBanner::UpdateBanner(QWidget* parent) : QWidget(parent) {
    setObjectName("update-banner");
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 1);
    row->setSpacing(12);
    text_ = new ElidedLabel(this);
    text_->setObjectName("update-text");
    // The text gives up width first and elides, so the buttons keep their full size in a narrow
    // window.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    now_ = new Button(this);
    now_->setObjectName("update-now");
    later_ = new Button(this);
    later_->setObjectName("update-later");
    dismiss_ = new Button(this);
    dismiss_->setObjectName("update-dismiss");
    buttons->addWidget(now_);
    buttons->addWidget(later_);
    buttons->addWidget(dismiss_);
    row->addLayout(buttons);
}

QString UpdateBanner::text() const {
    return text_->text();
}

void UpdateBanner::set(const UpdateStatus& status, UpdateRoute route, const Theme& theme, AppState& state) {
    theme_ = theme;
    const auto text = update_banner_text(status, route);
    // No text means there is nothing to announce. The buttons keep their old state, which does not
    // matter while the strip is hidden, since every later showing sets them again.
    if (!text) {
        hide();
        return;
    }
    text_->set(qs(*text), theme.text);
    const QPointer<AppState> s(&state);
    now_->set("Download", true, theme, [s] {
        if (s) on_install_update_click(*s);
    });
    later_->set("Later", false, theme, [s] {
        if (s) on_update_banner_dismiss_click(*s);
    });
    // Runs the same handler as "Later"; the two differ only in their label and in the status that
    // shows them.
    dismiss_->set("Dismiss", false, theme, [s] {
        if (s) on_update_banner_dismiss_click(*s);
    });
    const bool available = status.is<UpdateStatus::Available>();
    // An available update shows "Download" and "Later", but only "Later" when the route is
    // Elsewhere. A failed one shows "Dismiss" alone, and any other status with a text shows no
    // button.
    now_->setVisible(available && route != UpdateRoute::Elsewhere);
    later_->setVisible(available);
    dismiss_->setVisible(status.is<UpdateStatus::Failed>());
    show();
    update();
}

void UpdateBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The theme background goes down first, so the 12% accent tint always blends with the same
    // colour rather than with whatever lies behind the strip. The border line comes last, so the
    // tint does not cover it.
    p.fillRect(rect(), to_qcolor(theme_.background));
    p.fillRect(rect(), to_qcolor(with_alpha_factor(theme_.accent, 0.12f)));
    p.fillRect(QRect(0, height() - 1, width(), 1), to_qcolor(theme_.border));
}

}  // namespace korvid
