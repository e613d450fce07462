/*
 * Checks that each installed theme is announced to observers after it has become the current one,
 * even if its value is the same as before. An observer stops being called when its subscription is
 * reset or its context object is destroyed, whichever comes first.
 */
#include "theme/global_theme.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korvid;

TEST(GlobalTheme, EveryReplacementReachesTheObservers) {
    QObject context;
    int calls = 0;
    bool dark_seen = false;
    Subscription sub = observe_theme(&context, [&] {
        ++calls;
        dark_seen = current_theme().dark;  // the new theme is in place when observers run
    });

    install_theme(Theme::make_dark());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(dark_seen);
    install_theme(Theme::make_light());
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(dark_seen);
    EXPECT_EQ(current_theme(), Theme::make_light());
    install_theme(Theme::make_light());  // same value: still a replacement
    EXPECT_EQ(calls, 3);
}

TEST(GlobalTheme, ObservingEndsWithTheSubscriptionOrTheContext) {
    int dropped_calls = 0, dead_calls = 0;
    {
        QObject context;
        Subscription sub = observe_theme(&context, [&] { ++dropped_calls; });
        sub.reset();
    }
    // Declared outside the block so that it survives the context and only the context's end can
    // stop the calls.
    Subscription outlived;
    {
        auto context = std::make_unique<QObject>();
        outlived = observe_theme(context.get(), [&] { ++dead_calls; });
    }
    install_theme(Theme::make_dark());
    EXPECT_EQ(dropped_calls, 0);
    EXPECT_EQ(dead_calls, 0);
}
