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
                return true;
            }
            case QEvent::Leave:
            case QEvent::MouseButtonPress:
            case QEvent::Hide:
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
        QObject::connect(w, &QObject::destroyed, tip_, [this] { hide(); });
        QPoint at = global + QPoint(0, 18);
        if (QScreen* screen = w->screen()) {
            const QRect avail = screen->availableGeometry();
            const QSize s = tip_->sizeHint();
            at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - s.width())));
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

Tip::Tip(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setObjectName(QStringLiteral("tooltip"));
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    resize(sizeHint());
}

QSize Tip::sizeHint() const {
    QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text_))) + 16 + 2 + 2 * kShadowSide,
            int(std::ceil(fm.height())) + 8 + 2 + kShadowTop + kShadowBottom};
}

void Tip::paintEvent(QPaintEvent*) {
    const Theme theme = current_theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kShadowSide, kShadowTop, -kShadowSide, -kShadowBottom);
    // Two soft black shadows at alpha 0.1, 4 px and 2 px down.
    for (auto [dy, spread] : {std::pair{4.0, -1.0}, std::pair{2.0, -2.0}}) {
        for (int i = 3; i >= 1; --i) {
            QColor c(0, 0, 0, int(255 * 0.1 / 3));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            const qreal grow = spread + i;
            p.drawRoundedRect(box.translated(0, dy).adjusted(-grow, -grow, grow, grow), 6 + i, 6 + i);
        }
    }
    p.setPen(QPen(qcolor(theme.border_strong), 1));
    p.setBrush(qcolor(mix_colors(theme.background, theme.text, 0.07f)));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setPen(qcolor(theme.text));
    p.drawText(box.adjusted(9, 5, -9, -5), Qt::AlignCenter, text_);
}

Tip* new_tip(const QString& text) {
    return new Tip(text);
}

void set_tooltip(QWidget* widget, const QString& text) {
    widget->setProperty(kTextProperty, text);
    widget->removeEventFilter(controller());
    if (!text.isEmpty()) widget->installEventFilter(controller());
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
