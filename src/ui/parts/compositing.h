#pragma once
// Whether the window system blends translucent windows with what lies beneath them.
// On X11 that takes a compositing manager; without one (tiling window managers, remote
// sessions, Xvfb) the clear parts of a translucent window show black, so floating windows
// such as tooltips must be drawn opaque there.

namespace korvid {

// Asked afresh at each call (a compositing manager may start or stop at any time). True on
// Wayland and on platforms that draw into images; on X11 true while a compositing manager
// owns the _NET_WM_CM_S<screen> selection.
bool translucent_windows_blend();

}  // namespace korvid
