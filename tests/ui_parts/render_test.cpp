// Rendering once per turn and widgets kept by id.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "common/test_util.h"
#include "core/entity.h"
#include "theme/global_theme.h"
#include "ui/parts/element_id.h"
#include "ui/parts/render.h"

namespace korvid {
namespace {

struct Model : Entity {
    std::vector<std::string> items;
};

// Shows one label per item, kept by "item:n", texts updated in place.
class ListView : public RenderedView {
public:
    explicit ListView(Model* m) : model(m) {
        // A layout built with the view as its parent becomes the view's layout, which render()
        // reaches through layout().
        new QVBoxLayout(this);
        watch(model);
    }
    // Not owned. The tests declare the model before the view, so it outlives the view.
    Model* model;

protected:
    void render() override {
        // Labels not taken during this pass are dropped: when {"a", "b"} becomes {"changed"},
        // "item:1" is not asked for and goes.
        RenderPass pass(kept());
        for (std::size_t i = 0; i < model->items.size(); ++i) {
            const QString id = element_id("item", i);
            // The factory runs only for an id that is not kept yet; otherwise the existing label
            // comes back.
            auto* l = kept().take<QLabel>(id, [&] { return with_id(new QLabel(this), id); });
            l->setText(QString::fromStdString(model->items[i]));
            // Adding a label that is already in the layout moves it to the end, so the order
            // follows the items.
            layout()->addWidget(l);
        }
    }
};

TEST(Render, ManyNotifiesInOneTurnRenderOnce) {
    Model m;
    ListView v(&m);
    m.items = {"a"};
    m.notify();
    m.notify();
    v.request_render();
    EXPECT_EQ(v.render_count(), 0);  // nothing runs inside the update
    QCoreApplication::processEvents();
    // A second round, so that a render queued twice would be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(v.render_count(), 1);
    ASSERT_NE(find_element<QLabel>(&v, "item:0"), nullptr);
}

TEST(Render, WidgetsAreKeptUpdatedInPlaceAndSwept) {
    Model m;
    ListView v(&m);
    m.items = {"a", "b"};
    v.request_render();
    // Renders now instead of waiting for the event loop.
    v.flush_render();
    QPointer<QLabel> first = find_element<QLabel>(&v, "item:0");
    QPointer<QLabel> second = find_element<QLabel>(&v, "item:1");
    ASSERT_TRUE(first && second);

    m.items = {"changed"};
    v.request_render();
    v.flush_render();
    EXPECT_EQ(find_element<QLabel>(&v, "item:0"), first.data());  // same widget
    EXPECT_EQ(first->text(), "changed");
    // The label may be deleted later than the render, so the test waits for its QPointer to clear.
    EXPECT_TRUE(testing::wait_until([&] { return second.isNull(); }));  // no longer in the state
    EXPECT_EQ(find_element<QLabel>(&v, "item:1"), nullptr);
}

TEST(Render, ThemeReplacementRendersAgain) {
    Model m;
    ListView v(&m);
    // Lets any render left from the construction run first, so the count starts from rest.
    QCoreApplication::processEvents();
    const int before = v.render_count();
    install_theme(Theme::make_light());
    install_theme(Theme::make_dark());
    QCoreApplication::processEvents();
    EXPECT_EQ(v.render_count(), before + 1);
}

}  // namespace
}  // namespace korvid
