/*
 * Checks how the desktop's light or dark preference is found. A portal value is decoded first, and
 * a value that states no preference gives nullopt; without a portal answer the lightness of the
 * palette's window colour decides. The source that answers is shared by the whole process, as are
 * the palette and the environment, so a test that replaces the palette or the source puts it back
 * at its end.
 */
#include "theme/appearance.h"

#include <gtest/gtest.h>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

using namespace korvid;

TEST(Appearance, PortalValues) {
    // The value may arrive inside one or two D-Bus variants, and decoding has to unwrap both
    // depths before it reads the number.
    const QVariant once = QVariant::fromValue(QDBusVariant(QVariant(1u)));
    const QVariant twice = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(2u)))));
    struct Case {
        const char* what;
        QVariant value;
        std::optional<Appearance> expected;
    } cases[] = {
        {"prefers dark", QVariant(1u), Appearance::Dark},
        {"prefers light", QVariant(2u), Appearance::Light},
        {"no preference", QVariant(0u), std::nullopt},
        {"unknown value", QVariant(7u), std::nullopt},
        {"wrapped once (ReadOne)", once, Appearance::Dark},
        {"wrapped twice (Read)", twice, Appearance::Light},
        {"not a number", QVariant(QStringLiteral("1")), std::nullopt},
        {"empty", QVariant(), std::nullopt},
    };
    // Only 1 and 2 state a preference. The string "1" is not converted to a number, so it gives
    // nullopt like 0 and 7.
    for (const Case& c : cases)
        EXPECT_EQ(PlatformAppearance::from_portal_value(c.value), c.expected) << c.what;
}

TEST(Appearance, WindowColourLightness) {
    struct Case {
        QColor window;
        // For greys the border lies between 0x7f, still dark, and 0x80, already light.
        Appearance expected;
    } cases[] = {
        {QColor(0x14, 0x14, 0x14), Appearance::Dark}, {QColor(0xf8, 0xf8, 0xf8), Appearance::Light},
        {QColor(0x7f, 0x7f, 0x7f), Appearance::Dark}, {QColor(0x80, 0x80, 0x80), Appearance::Light},
        {QColor(0x30, 0x20, 0x60), Appearance::Dark}, {QColor(0xef, 0xef, 0xd0), Appearance::Light},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlatformAppearance::from_window_color(c.window), c.expected)
            << c.window.name().toStdString();
    }
}

TEST(Appearance, WithoutAPortalThePaletteDecides) {
    // No session bus at all: the portal cannot answer, so the palette must.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korvid-test-bus");
    const QPalette saved = QGuiApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(p);
    // A fresh object is built after each palette change, so neither answer can come from an
    // earlier one.
    EXPECT_EQ(PlatformAppearance().window_appearance(), Appearance::Dark);
    p.setColor(QPalette::Window, QColor(0xee, 0xee, 0xee));
    QGuiApplication::setPalette(p);
    EXPECT_EQ(PlatformAppearance().window_appearance(), Appearance::Light);
    QGuiApplication::setPalette(saved);
}

TEST(Appearance, TheInstalledSourceAnswers) {
    set_appearance_source(std::make_shared<FixedAppearance>(Appearance::Dark));
    EXPECT_EQ(window_appearance(), Appearance::Dark);
    set_appearance_source(std::make_shared<FixedAppearance>(Appearance::Light));
    EXPECT_EQ(window_appearance(), Appearance::Light);
    set_appearance_source(nullptr);  // back to the platform
    EXPECT_NE(dynamic_cast<const PlatformAppearance*>(appearance_source().get()), nullptr);
}
