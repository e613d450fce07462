#include "ui/panes/store_notice.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/panes/pane_texts.h"
#include "ui/parts/colors.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/icons.h"

namespace korvid {

StoreNotice::StoreNotice(QWidget* parent) : QWidget(parent) {
    setObjectName("store-notice");
    setFixedHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 1);
    row->setSpacing(8);
    icon_ = icon(Icon::Prohibit, 14, Hsla{}, this);
    icon_->setObjectName("store-notice-icon");
    title_ = new ElidedLabel(this);
    title_->setObjectName("store-notice-title");
    title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    detail_ = new ElidedLabel(this);
    detail_->setObjectName("store-notice-text");
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(icon_);
    row->addWidget(title_);
    row->addWidget(detail_, 1);
    hide();
}

void StoreNotice::set(const std::optional<SaveBlock>& block, const Theme& theme) {
    if (!block) {
        hide();
        return;
    }
    const bool repaint = theme_.background != theme.background || theme_.amber != theme.amber;
    theme_ = theme;
    icon_->set(Icon::Prohibit, 14, theme.amber);
    title_->set(QString::fromUtf8(kStoreNoticeTitle), theme.text, 0, 600);
    detail_->set(QString::fromStdString(store_notice_text(*block, user_home_dir())), theme.muted);
    // A long path is cut in the line; the tooltip holds all of it.
    const QString whole =
        QString::fromUtf8(kStoreNoticeTitle) + " " + QString::fromStdString(store_notice_text(*block, {}));
    if (toolTip() != whole) setToolTip(whole);
    if (repaint) update();
    show();
}

QString StoreNotice::text() const {
    return title_->text() + " " + detail_->text();
}

void StoreNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), to_qcolor(theme_.background));
    p.fillRect(rect(), to_qcolor(with_alpha_factor(theme_.amber, 0.12f)));
    p.fillRect(QRect(0, height() - 1, width(), 1), to_qcolor(theme_.border));
}

}  // namespace korvid
