#include "ui/panes/store_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "state/app_state.h"
#include "ui/glue/window_snapshot.h"
#include "ui/panes/pane_texts.h"
#include "ui/parts/colors.h"
#include "ui/parts/controls.h"
#include "ui/parts/icons.h"

namespace korvid {
namespace {

// The colour as it shows over `under` (rich text takes no alpha).
QString opaque_name(const Hsla& color, const Hsla& under) {
    QColor c = to_qcolor(color);
    const QColor b = to_qcolor(under);
    const double a = c.alphaF();
    c = QColor::fromRgbF(float(c.redF() * a + b.redF() * (1 - a)),
                         float(c.greenF() * a + b.greenF() * (1 - a)),
                         float(c.blueF() * a + b.blueF() * (1 - a)));
    return c.name();
}

// Plain text for rich text, with a break allowed after every "/" so that a long
// path wraps instead of running past the edge.
QString breakable(const QString& text) {
    QString html = text.toHtmlEscaped();
    html.replace('/', QStringLiteral("/&#8203;"));
    return html;
}

}  // namespace

StoreNotice::StoreNotice(QWidget* parent) : QWidget(parent) {
    setObjectName("store-notice");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 9);
    row->setSpacing(8);
    icon_ = icon(Icon::Prohibit, 14, Hsla{}, this);
    icon_->setObjectName("store-notice-icon");
    label_ = new QLabel(this);
    label_->setObjectName("store-notice-text");
    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    // As narrow as the window makes it, as high as its wrapped lines.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label_->setSizePolicy(policy);
    close_ = new IconButton(this);
    close_->setObjectName("store-notice-close");
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(label_, 1);
    row->addWidget(close_, 0, Qt::AlignTop);
    // The icon sits on the first line of text.
    icon_->setContentsMargins(0, 2, 0, 0);
    hide();
}

bool StoreNotice::closable() const {
    return !close_->isHidden();
}

void StoreNotice::set(const WindowSnapshot& s, const Theme& theme, AppState& state) {
    // A run that saves nothing, then failing saves, then the moved-aside store:
    // the one that matters most now shows, and a later one waits behind it.
    if (!s.save_block && !s.save_failure && !s.moved_aside) {
        text_.clear();
        hide();
        return;
    }
    const QString title = QString::fromUtf8(s.save_block     ? kStoreNoticeTitle
                                            : s.save_failure ? kSaveFailedTitle
                                                             : kMovedAsideTitle);
    // The account of the notice shown, with paths under `home` written from "~".
    const auto describe = [&s](const std::string& home) {
        return QString::fromStdString(s.save_block     ? store_notice_text(*s.save_block, home)
                                      : s.save_failure ? save_failure_text(*s.save_failure, home)
                                                       : moved_aside_text(*s.moved_aside, home));
    };
    const QString detail = describe(user_home_dir());
    const bool closable = !s.save_block && !s.save_failure;
    const bool repaint = theme_.background != theme.background || theme_.amber != theme.amber;
    theme_ = theme;
    icon_->set(Icon::Prohibit, 14, theme.amber);
    const Hsla under = mix_colors(theme.background, theme.amber, 0.12f);
    const QString html = QStringLiteral(
                             "<span style=\"color:%1; font-weight:600\">%2</span> "
                             "<span style=\"color:%3\">%4</span>")
                             .arg(opaque_name(theme.text, under), breakable(title),
                                  opaque_name(theme.muted, under), breakable(detail));
    if (label_->text() != html) label_->setText(html);
    text_ = title + " " + detail;
    // The whole account with the full paths, for a look at it in the tooltip.
    const QString whole = title + " " + describe({});
    if (toolTip() != whole) setToolTip(whole);
    const QPointer<AppState> app(&state);
    close_->set(Icon::X, "Close", 20, 12, theme, [app] {
        if (app) app->dismiss_moved_aside();
    });
    close_->setVisible(closable);
    if (repaint) update();
    show();
}

void StoreNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), to_qcolor(theme_.background));
    p.fillRect(rect(), to_qcolor(with_alpha_factor(theme_.amber, 0.12f)));
    p.fillRect(QRect(0, height() - 1, width(), 1), to_qcolor(theme_.border));
}

}  // namespace korvid
