#include "theme/appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace korvid {

namespace {

constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
constexpr auto kPortalInterface = "org.freedesktop.portal.Settings";
constexpr auto kNamespace = "org.freedesktop.appearance";
constexpr auto kKey = "color-scheme";

// The portal answers at once when it runs; a missing or hung one must not hold the UI.
constexpr int kPortalTimeoutMs = 250;

std::optional<QPalette>& kept_desktop_palette() {
    static std::optional<QPalette> palette;
    return palette;
}

std::shared_ptr<const AppearanceSource>& installed_source() {
    static std::shared_ptr<const AppearanceSource> source = std::make_shared<PlatformAppearance>();
    return source;
}

}  // namespace

std::optional<Appearance> PlatformAppearance::from_portal_value(const QVariant& value) {
    QVariant v = value;
    // Read() wraps the value twice, ReadOne() once.
    for (int depth = 0; depth < 4 && v.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        v = qvariant_cast<QDBusVariant>(v).variant();
    }
    if (v.metaType() != QMetaType::fromType<uint>() && v.metaType() != QMetaType::fromType<int>()) {
        return std::nullopt;
    }
    switch (v.toUInt()) {
        case 1:
            return Appearance::Dark;
        case 2:
            return Appearance::Light;
        default:
            return std::nullopt;
    }
}

Appearance PlatformAppearance::from_window_color(const QColor& window) {
    return window.lightnessF() < 0.5 ? Appearance::Dark : Appearance::Light;
}

std::optional<Appearance> PlatformAppearance::ask_portal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    for (const char* method : {"ReadOne", "Read"}) {  // ReadOne is the newer, unwrapped form
        QDBusMessage call =
            QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, method);
        call << QString::fromLatin1(kNamespace) << QString::fromLatin1(kKey);
        QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            return from_portal_value(reply.arguments().constFirst());
        }
        // Only an older portal without ReadOne is worth a second call; no portal, an
        // unknown key or a timeout all mean "ask the palette".
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) break;
    }
    return std::nullopt;
}

Appearance PlatformAppearance::window_appearance() const {
    if (auto a = ask_portal()) return *a;
    const std::optional<QPalette>& desktop = kept_desktop_palette();
    return from_window_color((desktop ? *desktop : QGuiApplication::palette()).color(QPalette::Window));
}

void keep_desktop_palette() {
    if (!kept_desktop_palette()) kept_desktop_palette() = QGuiApplication::palette();
}

std::shared_ptr<const AppearanceSource> appearance_source() {
    return installed_source();
}

void set_appearance_source(std::shared_ptr<const AppearanceSource> source) {
    installed_source() = source ? std::move(source) : std::make_shared<PlatformAppearance>();
}

Appearance window_appearance() {
    // Held for the call, so a source replaced meanwhile stays alive until it has answered.
    std::shared_ptr<const AppearanceSource> source = installed_source();
    return source->window_appearance();
}

}  // namespace korvid
