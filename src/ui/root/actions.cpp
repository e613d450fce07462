/*
 * Turns one constant table of commands into QActions and menus. AppActions and WindowActions each
 * walk the table and build their share with make_action, which parses the keystroke through
 * key_sequences and sends the trigger to the owner's handler with the ActionId. Both keep their
 * actions in an array indexed by ActionId, with null in the slots that belong to the other.
 * build_menus then picks each item from the right set, so both sets must exist before it runs.
 */
#include "ui/root/actions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace korvid {

namespace {

// Rows must stay in the order of ActionId, because action_info uses the id as the index. A row out
// of place would give another command's label and level.
constexpr std::array<ActionInfo, kActionCount> kActions = {{
    {ActionId::NewTerminal, "korvid::NewTerminal", "ctrl-shift-t", "New Terminal", true},
    {ActionId::CloseTerminal, "korvid::CloseTerminal", "ctrl-shift-w", "Close Terminal", true},
    {ActionId::NewWorkspace, "korvid::NewWorkspace", "ctrl-shift-n", "New Workspace", true},
    {ActionId::NewWindow, "korvid::NewWindow", "ctrl-alt-n", "New Window", false},
    {ActionId::OpenSettings, "korvid::OpenSettings", "ctrl-shift-,", "Settings\u2026", true},
    {ActionId::Quit, "korvid::Quit", "ctrl-shift-q", "Quit korvid", false},
    {ActionId::ToggleSidebar, "korvid::ToggleSidebar", "ctrl-shift-b", "Toggle Sidebar", true},
    {ActionId::PopOutSummary, "korvid::PopOutSummary", "", "Pop Out Resources Summary", false},
    {ActionId::PopOutCpu, "korvid::PopOutCpu", "", "Pop Out CPU", false},
    {ActionId::PopOutCpuRam, "korvid::PopOutCpuRam", "", "Pop Out CPU and RAM", false},
    {ActionId::PopOutRam, "korvid::PopOutRam", "", "Pop Out RAM", false},
    {ActionId::PopOutDisk, "korvid::PopOutDisk", "", "Pop Out Disk I/O", false},
    {ActionId::PopOutNet, "korvid::PopOutNet", "", "Pop Out Network I/O", false},
    {ActionId::PopOutProcesses, "korvid::PopOutProcesses", "", "Processes", false},
}};

// Never returns, so key_sequences can call it in a branch and go on as if the text were valid. The
// length is passed to the format because a string_view need not end in a null byte.
[[noreturn]] void bad_keystroke(std::string_view text) {
    std::fprintf(stderr, "korvid: bad keystroke \"%.*s\"\n", int(text.size()), text.data());
    std::abort();
}

// The action belongs to parent, which is also the context of the connection, so both end with it.
// The lambda holds its own copy of handler, since the caller's may be gone by the time the action
// is triggered.
QAction* make_action(const ActionInfo& info, QObject* parent, Qt::ShortcutContext context,
                     const std::function<void(ActionId)>& handler) {
    auto* a = new QAction(QString::fromUtf8(info.label.data(), qsizetype(info.label.size())), parent);
    a->setObjectName(QString::fromUtf8(info.name.data(), qsizetype(info.name.size())));
    if (!info.keystroke.empty()) {
        // The first sequence is the one a menu displays, so "ctrl-shift-," shows the comma and not
        // the "<" alternative.
        a->setShortcuts(key_sequences(info.keystroke));
        a->setShortcutContext(context);
    }
    // Menus show the key; the terminal view already lets bound keys through.
    a->setShortcutVisibleInContextMenu(true);
    const ActionId id = info.id;
    QObject::connect(a, &QAction::triggered, parent, [handler, id] { handler(id); });
    return a;
}

}  // namespace

const std::array<ActionInfo, kActionCount>& action_table() {
    return kActions;
}

const ActionInfo& action_info(ActionId id) {
    return kActions[static_cast<std::size_t>(id)];
}

std::optional<ActionId> action_by_name(std::string_view name) {
    for (const ActionInfo& a : kActions)
        if (a.name == name) return a.id;
    return std::nullopt;
}

// An empty result tells App::run_action that the id is no pop-out and has to be handled by its own
// switch.
std::optional<PopOutKind> pop_out_kind_of(ActionId id) {
    switch (id) {
        case ActionId::PopOutSummary:
            return PopOutKind::Summary;
        case ActionId::PopOutCpu:
            return PopOutKind::Cpu;
        case ActionId::PopOutCpuRam:
            return PopOutKind::CpuRam;
        case ActionId::PopOutRam:
            return PopOutKind::Ram;
        case ActionId::PopOutDisk:
            return PopOutKind::Disk;
        case ActionId::PopOutNet:
            return PopOutKind::Net;
        case ActionId::PopOutProcesses:
            return PopOutKind::Processes;
        default:
            return std::nullopt;
    }
}

QList<QKeySequence> key_sequences(std::string_view keystroke) {
    const QStringList parts = QString::fromUtf8(keystroke.data(), qsizetype(keystroke.size())).split('-');
    // "ctrl-shift-t" splits into "ctrl", "shift" and "t": at least one modifier, then a key of one
    // character. A bare "t" is refused, and so is "ctrl--", whose last part is empty, so the minus
    // key cannot be written here.
    if (parts.size() < 2 || parts.back().size() != 1) bad_keystroke(keystroke);
    Qt::KeyboardModifiers mods;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == "ctrl")
            mods |= Qt::ControlModifier;
        else if (parts[i] == "shift")
            mods |= Qt::ShiftModifier;
        else if (parts[i] == "alt")
            mods |= Qt::AltModifier;
        else
            bad_keystroke(keystroke);
    }
    const QChar c = parts.back().at(0);
    int key = 0;
    // Letters are accepted in lower case only; "ctrl-shift-T" stops the program. For 't' the
    // offset is 19, and Qt::Key_A + 19 is Qt::Key_T.
    if (c >= 'a' && c <= 'z')
        key = Qt::Key_A + (c.unicode() - 'a');
    else if (c >= '0' && c <= '9')
        key = Qt::Key_0 + (c.unicode() - '0');
    else if (c == ',')
        key = Qt::Key_Comma;
    else
        bad_keystroke(keystroke);
    QList<QKeySequence> out{QKeySequence(QKeyCombination(mods, Qt::Key(key)))};
    // Shift+, is "<" on a US layout, and that is what the platform reports.
    if (key == Qt::Key_Comma && mods.testFlag(Qt::ShiftModifier))
        out.push_back(QKeySequence(QKeyCombination(mods, Qt::Key_Less)));
    return out;
}

AppActions::AppActions(std::function<void(ActionId)> handler, QObject* parent) : QObject(parent) {
    for (const ActionInfo& info : kActions) {
        if (info.window_level) continue;
        actions_[static_cast<std::size_t>(info.id)] =
            make_action(info, this, Qt::ApplicationShortcut, handler);
    }
}

// Null for a window-level id, whose slot the constructor skipped.
QAction* AppActions::action(ActionId id) const {
    return actions_[static_cast<std::size_t>(id)];
}

// The window is the parent, so these actions are deleted along with it.
WindowActions::WindowActions(QWidget* window, std::function<void(ActionId)> handler) : QObject(window) {
    for (const ActionInfo& info : kActions) {
        if (!info.window_level) continue;
        QAction* a = make_action(info, this, Qt::WindowShortcut, handler);
        // A window shortcut works through the widgets its action is attached to; being a child of
        // the window is not enough. addAction does not take ownership.
        window->addAction(a);
        actions_[static_cast<std::size_t>(info.id)] = a;
    }
}

// Null for an application-wide id, the reverse of AppActions::action.
QAction* WindowActions::action(ActionId id) const {
    return actions_[static_cast<std::size_t>(id)];
}

void build_menus(QMenuBar& bar, const AppActions& app, const WindowActions& window) {
    // Asks the set that holds the id, as the other one would return null.
    const auto pick = [&](ActionId id) {
        return action_info(id).window_level ? window.action(id) : app.action(id);
    };
    struct Entry {
        const char* menu;
        std::vector<std::optional<ActionId>> items;  // none: a separator
    };
    const std::array<Entry, 4> menus = {{
        {"korvid", {ActionId::OpenSettings, std::nullopt, ActionId::Quit}},
        {"Shell",
         {ActionId::NewTerminal, ActionId::CloseTerminal, std::nullopt, ActionId::NewWorkspace,
          ActionId::NewWindow}},
        {"Resources",
         {ActionId::PopOutSummary, std::nullopt, ActionId::PopOutCpu, ActionId::PopOutCpuRam,
          ActionId::PopOutRam, ActionId::PopOutDisk, ActionId::PopOutNet, std::nullopt,
          ActionId::PopOutProcesses}},
        {"View", {ActionId::ToggleSidebar}},
    }};
    for (const Entry& e : menus) {
        QMenu* menu = bar.addMenu(QString::fromUtf8(e.menu));
        // Gives lower-case names such as "menu-shell". The bar owns the menu, but the menu does
        // not own the actions added to it, which lets several windows list the same
        // application-wide action.
        menu->setObjectName(QStringLiteral("menu-") + QString::fromUtf8(e.menu).toLower());
        for (const auto& item : e.items) {
            if (item)
                menu->addAction(pick(*item));
            else
                menu->addSeparator();
        }
    }
}

}  // namespace korvid
