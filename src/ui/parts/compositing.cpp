/*
 * Decides by the platform name first and asks the X server only under xcb. That takes two round
 * trips, from the selection's name to its atom and from the atom to its owner. A missing
 * connection or a failed reply gives false.
 */
#include "ui/parts/compositing.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace korvid {

namespace {

// The X screen korvid's windows are on: the number after the "." of DISPLAY (":0.1"), 0 by default.
int x_screen_number() {
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    // The search starts at the colon, so dots in a host name do not count: "my.host:0.1" gives 1,
    // "my.host:0" gives 0.
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0) return 0;
    bool ok = false;
    const int n = display.mid(dot + 1).toInt(&ok);
    return ok && n >= 0 ? n : 0;
}

bool x11_compositing_manager_runs(xcb_connection_t* c) {
    // The window manager convention: a compositing manager owns the selection _NET_WM_CM_S<screen>.
    const std::string name = "_NET_WM_CM_S" + std::to_string(x_screen_number());
    // With 0 for only_if_exists the server creates a missing atom, so the owner alone tells
    // whether a manager runs.
    const xcb_intern_atom_cookie_t atom_cookie = xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str());
    // xcb allocates replies with malloc and leaves freeing them to the caller, hence std::free as
    // the deleter.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, atom_cookie, nullptr), &std::free);
    if (!atom) return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

}  // namespace

bool translucent_windows_blend() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return false;
    return x11_compositing_manager_runs(x11->connection());
}

}  // namespace korvid
