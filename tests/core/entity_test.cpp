/*
 * Checks when Entity delivers its changed signal and how long a Subscription keeps listening.
 * notify() only asks for a signal, and the event loop delivers it later, so the tests turn the
 * loop before they count. After the expected count is reached they spin a little longer, to catch
 * a signal that should not come.
 */
#include "core/entity.h"
#include "core/subscription.h"
#include "common/test_util.h"

#include <gtest/gtest.h>

using korvid::Entity;
using korvid::Subscription;
using korvid::testing::spin;
using korvid::testing::wait_until;

TEST(Entity, NotifiesCoalesceIntoOneChangedPerTurnAfterTheHandler) {
    Entity e;
    int changed = 0;
    bool in_handler = false;
    bool changed_during_handler = false;
    QObject::connect(&e, &Entity::changed, [&] {
        ++changed;
        if (in_handler) changed_during_handler = true;
    });
    // One "update": three notifies inside a single handler.
    in_handler = true;
    e.notify();
    e.notify();
    e.notify();
    EXPECT_EQ(changed, 0);
    in_handler = false;
    ASSERT_TRUE(wait_until([&] { return changed > 0; }));
    spin(20);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(changed_during_handler);

    // A later turn notifies again.
    e.notify();
    ASSERT_TRUE(wait_until([&] { return changed == 2; }));
}

TEST(Entity, NotifyFromInsideAnObserverIsDeliveredNextTurn) {
    Entity e;
    int changed = 0;
    QObject::connect(&e, &Entity::changed, [&] {
        // Only the first delivery notifies again; without the condition the signals would never
        // end.
        if (++changed == 1) e.notify();
    });
    e.notify();
    ASSERT_TRUE(wait_until([&] { return changed == 2; }));
    spin(20);
    EXPECT_EQ(changed, 2);
}

TEST(Subscription, DisconnectsWhenDroppedOrReplaced) {
    Entity a, b;
    QObject ctx;
    int from_a = 0, from_b = 0;
    {
        Subscription sub = korvid::observe(&a, &Entity::changed, &ctx, [&] { ++from_a; });
        a.notify();
        ASSERT_TRUE(wait_until([&] { return from_a == 1; }));
        sub = korvid::observe(&b, &Entity::changed, &ctx, [&] { ++from_b; });
        // Both entities notify, so the arrival of b's signal shows that the loop ran while a's was
        // pending too.
        a.notify();
        b.notify();
        ASSERT_TRUE(wait_until([&] { return from_b == 1; }));
        spin(20);
        EXPECT_EQ(from_a, 1);  // the replaced subscription no longer fires
    }
    // The entities and the context are still alive here, so only the end of the subscription's
    // scope can have stopped the delivery.
    b.notify();
    spin(30);
    EXPECT_EQ(from_b, 1);  // dropped
}
