#pragma once
// The notice under a main window's header about the store file, one of:
// - the run saves nothing, because the store is a file korvid must not write
//   over: it stays for the whole run;
// - the last save failed (a full disk, a link into a missing folder, ...): it
//   stays while saves fail and goes with the next good save;
// - a damaged store was moved aside at start-up: it says where the file is now
//   and stays until the user closes it (in every window at once).
// Its text wraps, so the reason is never cut off and nothing beside it is pushed
// out of the window.

#include <QWidget>

#include "theme/theme.h"

class QLabel;

namespace korvid {

class AppState;
class IconButton;
class IconView;
struct WindowSnapshot;

class StoreNotice : public QWidget {
    Q_OBJECT
public:
    explicit StoreNotice(QWidget* parent = nullptr);
    // Shows the notice the snapshot calls for, or hides it when there is none.
    void set(const WindowSnapshot& s, const Theme& theme, AppState& state);
    // The whole sentence shown: the lead, then what follows it.
    QString text() const { return text_; }
    // Whether the notice can be closed (only the moved-aside one can).
    bool closable() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconView* icon_;
    QLabel* label_;
    IconButton* close_;
    QString text_;
    Theme theme_;
};

}  // namespace korvid
