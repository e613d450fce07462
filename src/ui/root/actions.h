#pragma once
// The fourteen commands a key, a menu item or a button can give, their key
// bindings and the four menus of every main window.
//
// Quit, NewWindow and the pop-out commands act on the whole application: one
// QAction each, shared by the menus of every window (their keys are
// application shortcuts, so each is bound once). The other five act on the
// window they are given in: every main window has its own QAction for each,
// with a window shortcut.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "resources/pop_out_kind.h"

class QAction;
class QMenuBar;
class QWidget;

namespace korvid {

enum class ActionId {
    NewTerminal,
    CloseTerminal,
    NewWorkspace,
    NewWindow,
    OpenSettings,
    Quit,
    ToggleSidebar,
    PopOutSummary,
    PopOutCpu,
    PopOutCpuRam,
    PopOutRam,
    PopOutDisk,
    PopOutNet,
    PopOutProcesses,
};

struct ActionInfo {
    ActionId id;
    std::string_view name;       // "korvid::NewTerminal"; also the QAction's objectName
    std::string_view keystroke;  // "ctrl-shift-t"; empty: no key
    std::string_view label;      // the menu item
    bool window_level;           // handled by the window it is given in
};

inline constexpr std::size_t kActionCount = 14;

// Every action, in the order of the table above.
const std::array<ActionInfo, kActionCount>& action_table();
const ActionInfo& action_info(ActionId id);
// The action of a full name ("korvid::Quit"), if any.
std::optional<ActionId> action_by_name(std::string_view name);
// The pop-out kind of a pop-out action.
std::optional<PopOutKind> pop_out_kind_of(ActionId id);

// The key sequences a keystroke text ("ctrl-shift-t", "ctrl-alt-n") stands
// for. "ctrl-shift-," gives two: a US layout reports Shift+, as "<". A text
// that does not parse is a programming error and stops the program.
QList<QKeySequence> key_sequences(std::string_view keystroke);

// The application-wide actions, made once at start-up.
class AppActions : public QObject {
public:
    // `handler` runs for every application-wide action when it is triggered.
    AppActions(std::function<void(ActionId)> handler, QObject* parent = nullptr);
    QAction* action(ActionId id) const;

private:
    std::array<QAction*, kActionCount> actions_{};
};

// The five window-level actions of one main window, added to the window so
// their keys work anywhere inside it.
class WindowActions : public QObject {
public:
    WindowActions(QWidget* window, std::function<void(ActionId)> handler);
    QAction* action(ActionId id) const;

private:
    std::array<QAction*, kActionCount> actions_{};
};

// Fills a window's menu bar: "korvid", "Shell", "Resources", "View".
void build_menus(QMenuBar& bar, const AppActions& app, const WindowActions& window);

}  // namespace korvid
