/*
 * Shows one tooltip bubble at a time for widgets that carry a text property. set_tooltip() stores
 * the text and installs a shared event filter; Qt's tooltip request then makes the filter build a
 * Tip, place it near the pointer and remember its owner. Leaving, pressing, hiding or deleting
 * that owner drops the tip. The Tip measures and paints itself in one of two forms, translucent
 * with shadows or opaque with a mask.
 */
#include "ui/parts/tooltip.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>

#include "theme/global_theme.h"
#include "ui/parts/colors.h"
#include "ui/parts/compositing.h"

namespace korvid {

namespace {

constexpr const char* kTextProperty = "korvid_tooltip";
// Room around the bubble for its shadows.
constexpr int kShadowSide = 4, kShadowTop = 2, kShadowBottom = 8;

class TipController : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        switch (event->type()) {
            case QEvent::ToolTip: {
                const QString text = tooltip_text(w);
                if (text.isEmpty()) return false;
                show_for(w, text, static_cast<QHelpEvent*>(event)->globalPos());
                // Consumed, so the widget does not handle the request itself.
                return true;
            }
            case QEvent::Leave:
            case QEvent::MouseButtonPress:
            case QEvent::Hide:
                // Only the tip's owner may end it; the same events on other watched widgets leave
                // it alone.
                if (owner_ == w) hide();
                break;
            default:
                break;
        }
        return false;
    }

    void show_for(QWidget* w, const QString& text, QPoint global) {
        hide();
        owner_ = w;
        tip_ = new_tip(text);
        // The tip is the connection's context, so the connection ends when the tip is deleted.
        QObject::connect(w, &QObject::destroyed, tip_, [this] { hide(); });
        QPoint at = global + QPoint(0, 18);
        if (QScreen* screen = w->screen()) {
            const QRect avail = screen->availableGeometry();
            const QSize s = tip_->sizeHint();
            // With a screen from 0 to 1919 and a 200 px wide tip, x stays within 0 to 1719. The
            // inner max keeps the range valid for a tip wider than the screen.
            at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - s.width())));
            // No room below, so the tip goes above the pointer. With the pointer at y = 1000, a 30
            // px tip and the bottom at 1039, 1018 + 30 is too low and y becomes 966, which leaves
            // a 4 px gap.
            if (at.y() + s.height() > avail.bottom()) at.setY(global.y() - s.height() - 4);
        }
        tip_->move(at);
        tip_->show();
    }

    void hide() {
        if (tip_) {
            tip_->hide();
            tip_->deleteLater();
        }
        // Cleared at once, so shown_tip() returns null even though the old tip is deleted later.
        tip_ = nullptr;
        owner_ = nullptr;
    }

    QPointer<Tip> tip_;
    QPointer<QWidget> owner_;
};

TipController* controller() {
    static auto* c = new TipController;  // lives for the program
    return c;
}

}  // namespace

Tip::Tip(QString text, bool translucent, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), translucent_(translucent) {
    setObjectName(QStringLiteral("tooltip"));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    // Without a compositing manager the clear parts of a translucent window show black.
    if (translucent_) setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    // Comes last because sizeHint() depends on both the font and the translucent flag.
    resize(sizeHint());
}

QMargins Tip::shadow_margins() const {
    return translucent_ ? QMargins(kShadowSide, kShadowTop, kShadowSide, kShadowBottom) : QMargins();
}

QRect Tip::bubble_rect() const {
    return rect().marginsRemoved(shadow_margins());
}

QSize Tip::sizeHint() const {
    QFontMetricsF fm(font());
    const QMargins m = shadow_margins();
    // Text plus 8 px padding and 1 px border on both sides: a 50.3 px text gives 51 + 18 = 69 px,
    // or 77 px with the shadow margins. Rounding up keeps the text from being clipped.
    return {int(std::ceil(fm.horizontalAdvance(text_))) + 16 + 2 + m.left() + m.right(),
            int(std::ceil(fm.height())) + 8 + 2 + m.top() + m.bottom()};
}

void Tip::resizeEvent(QResizeEvent*) {
    if (translucent_) return;
    // The opaque window takes the bubble's rounded outline.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 6, 6);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void Tip::paintEvent(QPaintEvent*) {
    const Theme theme = current_theme();
    const QColor panel = qcolor(mix_colors(theme.background, theme.text, 0.07f));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(bubble_rect());
    if (translucent_) {
        // Two soft black shadows at alpha 0.1, 4 px and 2 px down.
        p.setPen(Qt::NoPen);
        for (auto [dy, spread] : {std::pair{4.0, -1.0}, std::pair{2.0, -2.0}}) {
            for (int i = 3; i >= 1; --i) {
                p.setBrush(QColor(0, 0, 0, int(255 * 0.1 / 3)));
                // The largest layer grows 2 px and lies 4 px down, so it reaches 6 px below the
                // bubble and 2 px to the sides, within the shadow margins.
                const qreal grow = spread + i;
                p.drawRoundedRect(box.translated(0, dy).adjusted(-grow, -grow, grow, grow), 6 + i, 6 + i);
            }
        }
    } else {
        // Opaque: what the rounded border leaves inside the mask is the panel too, never black.
        p.fillRect(rect(), panel);
    }
    p.setPen(QPen(qcolor(theme.border_strong), 1));
    p.setBrush(panel);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setPen(qcolor(theme.text));
    // 9 and 5 px are the border plus the padding, the same amounts sizeHint() adds; change them
    // together.
    p.drawText(box.adjusted(9, 5, -9, -5), Qt::AlignCenter, text_);
}

Tip* new_tip(const QString& text) {
    return new Tip(text, translucent_windows_blend());
}

void set_tooltip(QWidget* widget, const QString& text) {
    widget->setProperty(kTextProperty, text);
    // Removed in every case, so an empty text leaves the widget unwatched.
    widget->removeEventFilter(controller());
    if (!text.isEmpty()) widget->installEventFilter(controller());
    // Removing the text also takes down a tip already shown. Replacing it with another text does
    // not change that tip, which holds its own copy.
    if (text.isEmpty() && controller()->owner_ == widget) controller()->hide();
}

QString tooltip_text(const QWidget* widget) {
    return widget ? widget->property(kTextProperty).toString() : QString();
}

Tip* shown_tip() {
    return controller()->tip_.data();
}

void hide_tip() {
    controller()->hide();
}

}  // namespace korvid
