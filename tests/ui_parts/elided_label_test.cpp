// The one-line text of the views: cut with an ellipsis, its hover colour, its font.

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <functional>
#include <vector>

#include "parts_fixture.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/hover.h"

namespace korvid {
namespace {

using testing::ShownWindow;

const QString kText = "A rather long workspace name that needs room";

TEST(ElidedLabel, WholeWhenThereIsRoomCutWithAnEllipsisWhenNot) {
    ShownWindow win;
    auto* row = new QWidget(win.window.get());
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* label = new ElidedLabel(row);
    label->set(kText, win.theme.text, 12);
    auto* button = new QLabel("Button", row);  // a sibling that keeps its width
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    h->addWidget(label);
    h->addWidget(button);
    h->addStretch(1);
    win.show();
    struct Case {
        const char* name;
        int row_width;
        bool whole;
    };
    const int needed = label->sizeHint().width() + button->sizeHint().width() + h->spacing();
    for (const Case c : {Case{"room to spare", needed + 100, true}, Case{"exactly enough", needed, true},
                         Case{"40 px short", needed - 40, false}, Case{"almost nothing", 60, false}}) {
        SCOPED_TRACE(c.name);
        row->resize(c.row_width, 24);
        QApplication::processEvents();
        EXPECT_EQ(label->fits(), c.whole);
        EXPECT_EQ(label->shown_text() == kText, c.whole) << label->shown_text().toStdString();
        if (!c.whole) {
            EXPECT_TRUE(label->shown_text().endsWith(QChar(0x2026)));
        }
        EXPECT_EQ(button->width(), button->sizeHint().width()) << "the sibling gave way";
    }
    // A lookup by type finds the label only, not the other widgets of the row.
    EXPECT_EQ(row->findChildren<ElidedLabel*>(), QList<ElidedLabel*>{label});
}

TEST(ElidedLabel, HoverColourWhileItsGroupIsHovered) {
    ShownWindow win;
    auto* group = new QWidget(win.window.get());
    group->setGeometry(10, 10, 300, 40);
    set_hover_group(group, "ws-row");
    auto* label = new ElidedLabel(group);
    label->setGeometry(8, 10, 120, 20);
    label->set("Workspace 1", win.theme.muted, 13);
    label->set_hover("ws-row", win.theme.text);
    win.show();
    EXPECT_EQ(label->shown_color(), win.theme.muted);
    win.hover(group, {280, 5});  // over the group, away from the text
    EXPECT_EQ(label->shown_color(), win.theme.text);
    label->clear_hover();
    EXPECT_EQ(label->shown_color(), win.theme.muted);
    label->set_hover("ws-row", win.theme.text);
    win.park_pointer();
    EXPECT_EQ(label->shown_color(), win.theme.muted);
    // A group that is not among its ancestors never recolours it.
    label->set_hover("other", win.theme.text);
    win.hover(group, {280, 5});
    EXPECT_EQ(label->shown_color(), win.theme.muted);
}

TEST(ElidedLabel, SizeZeroKeepsTheInheritedFontSize) {
    ShownWindow win;
    QFont header = win.window->font();
    header.setPixelSize(17);
    win.window->setFont(header);
    auto* label = new ElidedLabel(win.window.get());
    label->set("Title", win.theme.text, 0, 600);
    EXPECT_EQ(label->font().pixelSize(), 17);
    EXPECT_EQ(label->font().weight(), QFont::DemiBold);
    label->set("Title", win.theme.text, 11, 400);
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_EQ(label->font().weight(), QFont::Normal);
    EXPECT_EQ(label->sizeHint().height(), QFontMetrics(label->font()).height());
}

// What a label paints, on a plain background.
QImage painted(QWidget* w) {
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    w->render(&img, {}, {}, QWidget::RenderFlags());
    return img;
}

// The same text drawn the plain way, in the label's font, colour and size.
QImage drawn_plainly(const ElidedLabel& label, const QString& text) {
    QImage img(label.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setFont(label.font());
    p.setPen(qcolor(label.shown_color()));
    p.drawText(QRect(QPoint(), label.size()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    return img;
}

// The label lays its text out once and paints it again from that: every change that
// alters the text shown (the text, the width that cuts it, the font) lays it out anew,
// and what it paints is what drawText paints, tabs and line breaks included.
TEST(ElidedLabel, PaintsWhatDrawTextPaintsAfterEveryChange) {
    ShownWindow win;
    auto* label = new ElidedLabel(win.window.get());
    label->setGeometry(4, 4, 300, 22);
    win.show();
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"a first text", [&] { label->set("Workspace 1", win.theme.text, 13); }},
        {"another text", [&] { label->set("Builds — ünïcode ✓ fi", win.theme.text, 13); }},
        {"narrower, so cut", [&] { label->resize(60, 22); }},
        {"wider again", [&] { label->resize(300, 22); }},
        {"a larger size", [&] { label->set("Builds — ünïcode ✓ fi", win.theme.text, 17); }},
        {"a heavier weight", [&] { label->set("Builds — ünïcode ✓ fi", win.theme.text, 17, 700); }},
        {"a font set from outside",
         [&] {
             QFont f = label->font();
             f.setPixelSize(11);
             label->setFont(f);
         }},
        {"a new colour", [&] { label->set("Builds — ünïcode ✓ fi", win.theme.muted, 11, 700); }},
        {"a tab", [&] { label->set("a\tb", win.theme.text, 13); }},
        {"a line break", [&] { label->set("first\nsecond", win.theme.text, 13); }},
        {"a carriage return", [&] { label->set("first\rsecond", win.theme.text, 13); }},
        {"right to left", [&] { label->set("שלום abc", win.theme.text, 13); }},
        {"taller", [&] { label->resize(300, 31); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        QApplication::processEvents();
        EXPECT_EQ(painted(label), drawn_plainly(*label, label->shown_text()));
    }
}

}  // namespace
}  // namespace korvid
