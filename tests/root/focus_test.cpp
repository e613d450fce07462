// Typed text and the keyboard focus in a running korvid: what a rename leaves in its
// row, what the settings page's fields keep when the user leaves them, which widget
// gets the keys when nothing has them, and what a press on empty space takes. Pointer
// events go through Qt's window-level processing; widgets are hidden and deleted as
// the program does it, deferred deletes included.
#include <gmock/gmock.h>

#include <signal.h>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <array>

#include "common/window_pointer.h"
#include "state/live_terminals.h"
#include "terminal-view/widgets/view.h"
#include "ui/parts/element_id.h"
#include "ui/parts/elided_label.h"
#include "ui/parts/popover.h"
#include "ui/sidebar/workspace_row.h"
#include "ui/text_input/text_input.h"
#include "windows/app_fixture.h"

namespace korvid::testing {
namespace {

// Each test writes its workspaces, starts the app, activates a window, and then compares the focus
// widget, the state or the store file with what clicks and key presses should have caused. key()
// and type() send to the window, not to a widget, so the current focus decides who gets the keys,
// which is what the tests measure. Both settle before they return, while a click or a direct
// change to the state needs a settle() of its own. Pane and window ids come from the written
// workspaces; rows are found by their position in the sidebar.
class Focus : public AppFixture {
public:
    void settle() {
        for (int i = 0; i < 4; ++i) {
            // Qt holds deferred deletes back until control returns to an event loop, which a test
            // body does not do, so they are sent by hand. Several rounds let one deletion post
            // work that leads to the next.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            spin(5);
        }
        // The result is dropped: a render still pending at the timeout does not fail here, and the
        // caller's own checks decide. Every main window counts, because one change of state can
        // render more than one of them.
        wait_until([&] {
            for (MainWindow* w : app->main_windows())
                if (w->root()->render_pending()) return false;
            return true;
        });
        // The last render may itself have dropped widgets with deleteLater(). They go now, so that
        // a later find() does not return one on its way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        spin(10);
    }
    // The last test expects null here for a window that has closed. The other helpers use the
    // result unchecked, so they need an open window.
    MainWindow* window(const std::string& id) { return app->main_window(id); }
    void activate(const std::string& id) {
        MainWindow* w = window(id);
        w->activateWindow();
        // activateWindow() is only a request to the window system, so Qt's own active window is
        // set as well. A failed ASSERT below leaves this helper alone: the test body goes on,
        // without the settle().
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(wait_until([&] { return w->isActiveWindow(); }));
        settle();
    }
    // Searches one window only, since ids such as "ws:0" are positions and can occur in several.
    // Gives null when the id is absent or its widget is not a W, so tests check the result before
    // they rely on it.
    template <class W = QWidget>
    W* find(const QString& id, const std::string& win = "main") {
        return window(win)->findChild<W*>(id);
    }
    TerminalView* view(const std::string& pane) { return live_terminals_of(state())->view(pane); }
    void key(const std::string& win, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(window(win)->windowHandle(), k, mods);
        settle();
    }
    // toLatin1() turns a character outside Latin-1 into 0, so the text must stay within that set.
    // There is one settle(), after the last character.
    void type(const std::string& win, const QString& text) {
        for (QChar c : text) QTest::keyClick(window(win)->windowHandle(), c.toLatin1());
        settle();
    }
    // The store file, written now instead of after the save debounce.
    nlohmann::json saved() {
        // The pending save is cancelled first so that it does not run again behind this one.
        // Reading the file back checks what a restart would load, not what is in memory.
        state().save_task.cancel();
        state().save();
        return read_store();
    }
    // In the sidebar of "main" these are ws:0, ws:1 and ws:2 in this order, and the tests address
    // them that way. Alpha has a second pane, so its active pane and its last one differ.
    std::vector<Workspace> three() {
        return {workspace("wa", "Alpha", "main", {pane("pa"), pane("pa2")}),
                workspace("wb", "Beta", "main", {pane("pb")}), workspace("wc", "Gamma", "main", {pane("pc")})};
    }
};

// ---- a renamed workspace shows its name ----

TEST_F(Focus, ARenamedRowShowsItsNameHoweverTheRenameEnds) {
    // Every case types the same "Renamed" over "Beta" and ends in its own way. Only Escape drops
    // the text and wants "Beta"; the others commit it.
    struct Case {
        const char* name;
        bool from_menu;
        std::function<void(Focus&)> finish;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"Enter", false, [](Focus& f) { f.key("main", Qt::Key_Return); }, "Renamed"},
        {"Escape", false, [](Focus& f) { f.key("main", Qt::Key_Escape); }, "Beta"},
        {"a click on empty sidebar space", false,
         [](Focus& f) {
             auto* list = f.find<QScrollArea>("workspace-list");
             // Ten pixels above the bottom of the viewport, below the last of the three rows, so
             // that the press lands on no row and still has to end the rename.
             WindowPointer::click(list->viewport(), QPoint(100, list->viewport()->height() - 10));
             f.settle();
         },
         "Renamed"},
        {"the menu's Rename, then Enter", true, [](Focus& f) { f.key("main", Qt::Key_Return); }, "Renamed"},
    };
    write_workspaces(three());
    start();
    activate("main");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from "Beta" again. Without this, Escape would follow a case that left
        // "Renamed" and would bring that back instead.
        state().rename_workspace("wb", "Beta");
        settle();
        auto* row = find<WorkspaceRow>("ws:1");
        ASSERT_NE(row, nullptr);
        if (c.from_menu) {
            WindowPointer::click(find("ws-menu:1"));
            settle();
            ASSERT_NE(find("m-rename"), nullptr);
            WindowPointer::click(find("m-rename"));
        } else {
            WindowPointer::double_click(row, QPoint(40, 16), [&] { settle(); });
        }
        settle();
        ASSERT_NE(window("main")->root()->rename_input(), nullptr);
        ASSERT_TRUE(window("main")->root()->rename_input()->is_focused());
        // Nothing is selected or cleared first: the field must open so that typing replaces the
        // old name, or the result would be something like "BetaRenamed".
        type("main", "Renamed");
        c.finish(*this);
        settle();
        EXPECT_EQ(state().find_workspace("wb")->name, c.want);
        EXPECT_FALSE(state().editing.has_value());
        // The row pointer from before the rename is used again here, so the test also counts on
        // the row widget outliving the renders in between.
        EXPECT_EQ(row->rename_field(), nullptr);
        EXPECT_TRUE(row->name()->isVisible()) << "the row shows its name again";
        EXPECT_EQ(row->name()->text(), QString::fromStdString(c.want));
    }
    // Rows are reused by position: parking Beta moves Gamma into its row, named.
    state().set_parked("wb", true);
    settle();
    // ws:1 is the row that was renamed in every case above. Had its name stayed hidden, Gamma
    // would now be the one without a name.
    for (const char* id : {"ws:0", "ws:1"}) {
        auto* row = find<WorkspaceRow>(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_TRUE(row->name()->isVisible()) << id;
        EXPECT_FALSE(row->name()->text().isEmpty()) << id;
    }
    EXPECT_EQ(find<WorkspaceRow>("ws:1")->name()->text(), "Gamma");
}

// ---- the settings page's fields keep what was typed ----

TEST_F(Focus, SettingsFieldsKeepTheTextHoweverTheUserLeaves) {
    struct Leave {
        const char* name;
        std::function<void(Focus&)> act;
    };
    // None of these presses Enter, so leaving the field has to commit the text by itself, whether
    // the page stays, changes section or closes.
    const std::vector<Leave> ways = {
        {"another section", [](Focus& f) { WindowPointer::click(f.find("settings-nav:0")); }},
        {"the back control", [](Focus& f) { WindowPointer::click(f.find("settings-back")); }},
        {"Ctrl+Shift+,",
         [](Focus& f) { f.key("main", Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"a click elsewhere on the page",
         [](Focus& f) {
             QWidget* page = f.find("settings-content");
             // Counted back from the bottom right corner, so the point follows the size of the
             // page and stays clear of the fields.
             WindowPointer::click(page, QPoint(page->width() - 20, page->height() - 20));
         }},
    };
    struct Field {
        const char* id;
        const char* key;  // in the store's terminal settings
    };
    // The field's id and the store's key can differ, as start_directory and startDirectory do, so
    // both are listed. The store is written with FontChoice::Custom because the custom_font field
    // has to be visible to be clicked.
    const std::vector<Field> fields = {
        {"shell", "shell"}, {"start_directory", "startDirectory"}, {"custom_font", "customFontFamily"}};
    write_workspaces({workspace("wa", "Alpha", "main", {pane("pa")})},
                     [](StoreData& d) { d.settings.terminal.font = FontChoice::Custom; });
    start();
    window("main")->resize(1200, 800);
    activate("main");
    int n = 0;
    for (const Leave& way : ways) {
        for (const Field& field : fields) {
            SCOPED_TRACE(std::string(way.name) + " / " + field.id);
            // The page is opened through the state for every case, since the ways of leaving end
            // in different places: some close it, one moves to section 0. notify() makes the
            // windows render the change.
            state().current_window = "main";
            state().settings_open["main"] = true;
            state().settings_section = 1;
            state().notify();
            settle();
            TextInput* input = window("main")->root()->settings_input(field.id);
            ASSERT_NE(input, nullptr);
            ASSERT_TRUE(input->isVisible());
            WindowPointer::click(input);
            ASSERT_TRUE(input->is_focused());
            // A new value each time, /opt/typed-1 up to /opt/typed-12 for four ways and three
            // fields, so a value saved by an earlier case cannot pass for this one.
            const std::string typed = "/opt/typed-" + std::to_string(++n);
            key("main", Qt::Key_A, Qt::ControlModifier);  // replaces what an earlier case left
            // Two spaces before and one after: the store must hold the text without them, so "
            // /opt/typed-1 " is saved as "/opt/typed-1".
            type("main", QString::fromStdString("  " + typed + " "));
            way.act(*this);
            settle();
            EXPECT_EQ(saved()["settings"]["terminal"][field.key], typed);
            // The keys are not left on a field nobody sees.
            QWidget* focused = QApplication::focusWidget();
            EXPECT_TRUE(!focused || focused->isVisible());
        }
    }
}

// ---- an active window whose keys go nowhere gives them to its active pane ----

TEST_F(Focus, TheActivePaneTakesTheKeysOfAWindowWhereNothingHasThem) {
    write_workspaces({workspace("wa", "Alpha", "main", {pane("pa"), pane("pa2")}),
                      workspace("wp", "Parked", "main", {pane("pp")}), workspace("wb", "Beta", "w2", {pane("pb")})},
                     [](StoreData& d) {
                         d.workspaces->workspaces[0].active_pane_id = "pa2";
                         d.workspaces->workspaces[1].parked = true;
                     });
    start();
    settle();
    // A second window at start-up: active, and its pane has the keys.
    activate("w2");
    EXPECT_TRUE(view("pb")->hasFocus());
    activate("main");
    EXPECT_TRUE(view("pa2")->hasFocus()) << "the active pane, not the first one";
    EXPECT_FALSE(window("w2")->isActiveWindow());

    // Leaving the settings page.
    key("main", Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(state().settings_open["main"]);
    WindowPointer::click(find("settings-back"));
    settle();
    EXPECT_TRUE(view("pa2")->hasFocus());

    // "Launch terminals" on a parked workspace.
    state().parked_expanded = true;
    state().select_workspace("wp");
    settle();
    ASSERT_NE(find("launch"), nullptr);
    WindowPointer::click(find("launch"));
    // The launched shell gets its view some time after the click, so the test waits for a visible
    // view before it asks about the focus.
    ASSERT_TRUE(wait_until([&] { return view("pp") && view("pp")->isVisible(); }));
    settle();
    EXPECT_TRUE(view("pp")->hasFocus());

    // An open rename field keeps the keys through renders.
    state().begin_edit(EditTarget::RenameWorkspace("wa"));
    settle();
    TextInput* rename = window("main")->root()->rename_input();
    ASSERT_NE(rename, nullptr);
    // A render with nothing changed. The rule that hands idle keys to the active pane must not
    // take them from a field that is in use.
    state().notify();
    settle();
    EXPECT_TRUE(rename->is_focused());
    key("main", Qt::Key_Escape);

    // Ctrl+Alt+N: the new window's shell gets what is typed, without a click.
    const QString marker = tmp.filePath("typed-in-new-window");
    key("main", Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_NE(window("w3"), nullptr);
    activate("w3");
    // The new workspace gets its ids at run time, so it is found by its window, "w3".
    const Workspace* fresh = nullptr;
    for (const Workspace& w : state().workspaces())
        if (w.window_id == "w3") fresh = &w;
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->active_pane_id.has_value());
    // Copied, because the waits below run events that may change the workspace list that fresh
    // points into.
    const std::string fresh_pane = *fresh->active_pane_id;
    ASSERT_TRUE(wait_until([&] { return view(fresh_pane) && view(fresh_pane)->hasFocus(); }));
    // The file appears only if a shell received the whole command, which shows more than the focus
    // flag alone.
    type("w3", "touch " + marker);
    key("w3", Qt::Key_Return);
    EXPECT_TRUE(wait_until([&] { return QFile::exists(marker); }, 10000));
}

// ---- the keys stay with the pane the user made active ----

enum class Body { LiveTerminal, HeldTerminal, Notice };
// case_name() uses the values of this enum and of Body as array indexes, so a new value needs its
// name at the same position there.
enum class Change {
    SettingsClickedOpenAndClosed,
    SettingsShortcutTwice,
    WorkspaceSwitchedAndBack,
    AnotherWindowAndBack
};

class KeysStayWithTheActivePane : public Focus,
                                  public ::testing::WithParamInterface<std::tuple<Body, Change>> {
public:
    // Compared with what "echo $$" writes. The pane must have a terminal when this is called.
    pid_t pid(const std::string& pane) {
        return live_terminals_of(state())->terminals().at(pane).child().pid();
    }
    QString home_file(const QString& name) {
        return QString::fromStdString((root_dir / "home").string()) + "/" + name;
    }
};

// The second pane of a workspace is active; it shows a live terminal, a held one (its shell
// was killed) or the notice of a shell that could not start. After the settings page, a
// workspace switch or another window, the keys are still its own: none reach the first
// pane, which does not become active.
TEST_P(KeysStayWithTheActivePane, AcrossPagesWorkspacesAndWindows) {
    const auto [body, change] = GetParam();
    write_workspaces(
        {workspace("wa", "Alpha", "main", {pane("pa"), pane("pb")}),
         workspace("wb", "Beta", "main", {pane("pc")}), workspace("wz", "Zeta", "w2", {pane("pz")})},
        [](StoreData& d) { d.workspaces->workspaces[0].active_pane_id = "pb"; });
    start();
    activate("main");
    ASSERT_TRUE(wait_until([&] { return view("pb") && view("pb")->hasFocus(); }));
    // Both shells must be up before one is killed or typed into. The first pane counts too: a
    // stray key can only be noticed there if its shell is able to run the command.
    ASSERT_TRUE(
        wait_until([&] { return view("pa")->has_own_output() && view("pb")->has_own_output(); }, 20000));
    LiveTerminals& shells = *live_terminals_of(state());
    if (body == Body::HeldTerminal) {
        ::kill(pid("pb"), SIGKILL);
        // The kill takes effect at once, but the program learns of the shell's end later, through
        // its event loop.
        ASSERT_TRUE(wait_until(
            [&] { return shells.shell("pb") && shells.shell("pb")->phase == ShellPhase::Held; }, 20000));
    } else if (body == Body::Notice) {
        const std::string shell = state().store.settings.terminal.shell;
        shells.kill_shells({"pb"});
        // Written straight into the store, without set_text_setting(), because a setting changed
        // that way starts the panes that show a notice. Only the retry below should see the bad
        // name, so the old value is put back right after it.
        state().store.settings.terminal.shell = "korvid-no-such-shel";
        ::testing::internal::CaptureStderr();
        state().retry_shell("pb");
        ::testing::internal::GetCapturedStderr();
        state().store.settings.terminal.shell = shell;
        settle();
        ASSERT_TRUE(shells.pane_notices().contains("pb"));
    }
    settle();
    // Looked up anew at each call, as a render may replace the widget. A live or held pane has a
    // view; a pane whose shell never started has only its notice, found in the second pane, index
    // 1.
    auto target = [&]() -> QWidget* {
        if (TerminalView* v = view("pb")) return v;
        QWidget* pane = find(element_id("pane", 1));
        return pane ? pane->findChild<QLabel*>("pane-notice") : nullptr;
    };
    ASSERT_NE(target(), nullptr);
    // The keys must be in the right place before the change, or a failure after it would say
    // nothing about the change.
    ASSERT_EQ(QApplication::focusWidget(), target());

    switch (change) {
        case Change::SettingsClickedOpenAndClosed: {
            // The way the notice suggests: the Shell field clicked into, then the back control.
            WindowPointer::click(find("open-settings"));
            settle();
            ASSERT_TRUE(state().settings_open["main"]);
            WindowPointer::click(find(element_id("settings-nav", 1)));
            settle();
            TextInput* shell_field = window("main")->root()->settings_input("shell");
            ASSERT_NE(shell_field, nullptr);
            // The focus now sits in a field that goes away with the page, so closing the page has
            // to hand the keys back to the pane.
            WindowPointer::click(shell_field);
            settle();
            ASSERT_TRUE(shell_field->is_focused());
            ASSERT_NE(find("settings-back"), nullptr);
            WindowPointer::click(find("settings-back"));
            settle();
            ASSERT_FALSE(state().settings_open["main"]);
            break;
        }
        case Change::SettingsShortcutTwice:
            key("main", Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_TRUE(state().settings_open["main"]);
            key("main", Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_FALSE(state().settings_open["main"]);
            break;
        case Change::WorkspaceSwitchedAndBack:
            WindowPointer::click(find("ws:1"));
            settle();
            // Shows that the keys really left the first workspace; otherwise the return would
            // prove nothing.
            ASSERT_TRUE(view("pc")->hasFocus());
            WindowPointer::click(find("ws:0"));
            settle();
            break;
        case Change::AnotherWindowAndBack:
            activate("w2");
            ASSERT_TRUE(view("pz")->hasFocus());
            activate("main");
            break;
    }
    EXPECT_EQ(state().find_workspace("wa")->active_pane_id, "pb");
    EXPECT_EQ(QApplication::focusWidget(), target());
    // The shell that runs this replaces $$ with its own pid, so the file tells which pane received
    // the keys.
    type("main", "echo $$ > ~/where");
    key("main", Qt::Key_Return);
    EXPECT_EQ(state().find_workspace("wa")->active_pane_id, "pb");
    if (body == Body::LiveTerminal) {
        const QString expected = QString::number(pid("pb"));
        EXPECT_TRUE(wait_until([&] { return QFile::exists(home_file("where")); }, 20000));
        QFile f(home_file("where"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), expected) << "the keys ran in the active pane";
    } else {
        // No shell in the active pane can run the command, so there is no event to wait for, only
        // a span in which a wrong pane would have written the file. Enter on a notice tries the
        // shell again, but the text before it went to the notice and is not run.
        spin(500);
        EXPECT_FALSE(QFile::exists(home_file("where"))) << "the keys ran in another pane";
    }
}

// Gives names such as "HeldTerminal_SettingsShortcutTwice". GoogleTest accepts only letters,
// digits and underscores here, and each name must be unique.
std::string case_name(const ::testing::TestParamInfo<std::tuple<Body, Change>>& info) {
    static const std::array<const char*, 3> bodies = {"LiveTerminal", "HeldTerminal", "Notice"};
    static const std::array<const char*, 4> changes = {"SettingsClickedOpenAndClosed",
                                                       "SettingsShortcutTwice", "WorkspaceSwitchedAndBack",
                                                       "AnotherWindowAndBack"};
    return std::string(bodies[int(std::get<0>(info.param))]) + "_" + changes[int(std::get<1>(info.param))];
}

// Three bodies by four changes make twelve tests, each with its own start of the app.
INSTANTIATE_TEST_SUITE_P(
    Panes, KeysStayWithTheActivePane,
    ::testing::Combine(::testing::Values(Body::LiveTerminal, Body::HeldTerminal, Body::Notice),
                       ::testing::Values(Change::SettingsClickedOpenAndClosed, Change::SettingsShortcutTwice,
                                         Change::WorkspaceSwitchedAndBack, Change::AnotherWindowAndBack)),
    case_name);

// ---- empty space takes no keys ----

TEST_F(Focus, APressOnEmptySidebarSpaceLeavesTheKeysWithTheTerminal) {
    write_workspaces(three());
    start();
    activate("main");
    ASSERT_TRUE(view("pa")->hasFocus());
    auto* list = find<QScrollArea>("workspace-list");
    struct Spot {
        const char* name;
        QWidget* widget;
        QPoint at;
    };
    // The offsets are relative to each spot's own widget. The widgets are looked up once, before
    // the first click, and find() may give null, hence the check in the loop.
    const std::vector<Spot> spots = {
        {"below the rows", list->viewport(), QPoint(120, list->viewport()->height() - 8)},
        {"beside the rows", list->viewport(), QPoint(3, 20)},
        {"the resources header", find("resources"), QPoint(120, 4)},
        {"the footer", find("footer"), QPoint(150, 18)},
        {"the product name", find("product-name"), QPoint(5, 5)},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(s.widget, nullptr);
        WindowPointer::click(s.widget, s.at);
        settle();
        // Nothing returns the focus between spots, so after one failure the later spots can fail
        // as well; the first one reported is the one to look at.
        EXPECT_TRUE(view("pa")->hasFocus());
    }
}

// ---- what an inactive window shows ----

TEST_F(Focus, AnInactiveWindowStillShowsItsFocusedPane) {
    write_workspaces({workspace("wa", "Alpha", "main", {pane("pa"), pane("pa2")}),
                      workspace("wb", "Beta", "w2", {pane("pb")})});
    start();
    activate("main");
    ASSERT_TRUE(view("pa")->hasFocus());
    activate("w2");
    // Renders both windows after "main" has become inactive, as it is a render that could drop the
    // mark from its pane.
    state().notify();
    settle();
    EXPECT_THAT(window("main")->root()->snapshot().focused_panes, ::testing::ElementsAre("pa"));
    EXPECT_THAT(window("w2")->root()->snapshot().focused_panes, ::testing::ElementsAre("pb"));
}

// ---- a popover goes with its anchor ----

TEST_F(Focus, TheWorkspaceMenuClosesWhenTheSidebarIsHidden) {
    write_workspaces(three());
    start();
    activate("main");
    WindowPointer::click(find("ws-menu:1"));
    settle();
    auto* panel = find<PopoverPanel>("ws-menu-panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    key("main", Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(state().sidebar_hidden.contains("main"));
    // The state must forget the menu, not just hide its panel, or showing the sidebar again would
    // bring it back.
    EXPECT_FALSE(state().popover.has_value());
    // Looked up again because settle() may have deleted the old panel, which leaves the earlier
    // pointer unusable.
    panel = find<PopoverPanel>("ws-menu-panel");
    EXPECT_TRUE(!panel || !panel->isVisible());
    // Shown again, the sidebar has no menu open.
    key("main", Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    panel = find<PopoverPanel>("ws-menu-panel");
    EXPECT_TRUE(!panel || !panel->isVisible());
}

// ---- the editor's fields go with their window ----

TEST_F(Focus, ClosingAWindowWithThePaneEditorOpenLeavesNoField) {
    // Counts the fields of the whole process, not of one window, so a field that outlives its
    // window is still found.
    const auto fields = [] {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets()) n += qobject_cast<TextInput*>(w) != nullptr;
        return n;
    };
    write_workspaces({workspace("wa", "Alpha", "main", {pane("pa")}), workspace("wb", "Beta", "w2", {pane("pb")})});
    start();
    activate("w2");
    state().begin_edit(EditTarget::EditPane("pb"));
    settle();
    ASSERT_NE(window("w2")->root()->pane_name_input(), nullptr);
    // Both belong to the open pane editor; any other field alive here would spoil the count.
    ASSERT_EQ(fields(), 2);
    window("w2")->close();
    // Runs the deferred deletes of the closed window; before that its fields would still be
    // counted.
    settle();
    EXPECT_EQ(window("w2"), nullptr);
    EXPECT_EQ(fields(), 0);
}

}  // namespace
}  // namespace korvid::testing
