#pragma once
// Pop-out monitor windows: the summary, the single monitors and the processes
// list, each in a small window of its own. One window per kind at a time.

#include <QRect>
#include <QString>

#include "model/store_data.h"
#include "resources/pop_out_kind.h"

class QWidget;

namespace korvid {

class AppState;

// What a pop-out window of a kind looks like when it opens.
struct PopOutParams {
    const char* title;
    int width;
    int height;
    int min_width;
    int min_height;
};

PopOutParams pop_out_params(PopOutKind kind);

// Brings the open window of the kind to the front, or opens one: the kind's
// title and sizes, the stored rectangle when it still fits a display (else
// centred on the primary display), above other windows while the setting
// says so. The window stores its rectangle on every move and resize and is
// recorded in state.popouts. Pop-outs are deleted when closed.
void open_pop_out(AppState& state, PopOutKind kind);

// The rectangle of a window as stored: its normal geometry while maximized.
WindowBounds window_bounds_of(const QWidget& window);

}  // namespace korvid
