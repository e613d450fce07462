#pragma once
// A plain sidebar used until the real one arrives: the window's workspaces as
// rows that select, and a button for a new workspace.

#include <QWidget>

#include "theme/theme.h"
#include "ui/root/window_snapshot.h"

class QVBoxLayout;

namespace korvid {

class AppState;

class StandInSidebar : public QWidget {
public:
    explicit StandInSidebar(QWidget* parent = nullptr);
    void render(const WindowSnapshot& snapshot, const Theme& theme, AppState& state);

private:
    QVBoxLayout* rows_ = nullptr;
};

}  // namespace korvid
