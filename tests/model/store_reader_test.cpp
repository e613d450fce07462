/*
 * Feeds JSON text to StoreData::from_json and checks either the store that comes back or the words
 * of the error. Most tests are tables: a reading case pairs a document with a predicate, a
 * rejecting case pairs one with substrings, and two shared helpers run them. Small wrappers put a
 * fragment in its place inside a whole document. The last two tests call the reader directly,
 * because they also check where in the message the words stand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/store_data.h"

namespace korvid {
namespace {

// A document that must read, and what must then hold.
struct ReadCase {
    std::string doc;
    std::function<bool(const StoreData&)> holds;
};

// A document that must not read, and words its error must contain.
struct RejectCase {
    std::string doc;
    std::vector<std::string> words;
};

std::string settings_doc(const std::string& inner) { return R"({"settings": )" + inner + "}"; }
std::string one_workspace(const std::string& workspace) {
    return R"({"workspaces": {"workspaces": [)" + workspace + "]}}";
}
// Dereferences d.workspaces without a check, so call it only for documents that carry that record.
// An empty list makes at(0) throw. The reference points into d and must not outlive it.
const Workspace& first_ws(const StoreData& d) { return d.workspaces->workspaces.at(0); }
const Pane& first_pane(const StoreData& d) { return first_ws(d).panes.at(0); }

// ASSERT_TRUE returns from this helper, so a document that fails to read ends the table, though
// the calling test goes on. A predicate that returns false is recorded and the loop continues.
void expect_reads(const std::vector<ReadCase>& cases) {
    for (const auto& c : cases) {
        auto r = StoreData::from_json(c.doc);
        ASSERT_TRUE(r.ok()) << c.doc << "\n" << r.error().format_chain();
        EXPECT_TRUE(c.holds(*r)) << c.doc;
    }
}

// The words are looked for one by one in the single string that message() returns, so path,
// position and reason must all be part of it.
void expect_rejects(const std::vector<RejectCase>& cases) {
    for (const auto& c : cases) {
        auto r = StoreData::from_json(c.doc);
        ASSERT_FALSE(r.ok()) << c.doc;
        for (const auto& w : c.words) EXPECT_NE(r.error().message().find(w), std::string::npos)
            << c.doc << "\nerror: " << r.error().message() << "\nlacks: " << w;
    }
}

// An absent key takes its default, field by field. For the optional workspaces record, null means
// no record while {} means a record with default contents, and the two must stay apart.
TEST(StoreReader, AbsentAndNullValues) {
    expect_reads({
        {"{}", [](const StoreData& d) { return d == StoreData{}; }},
        {"[]", [](const StoreData& d) { return d == StoreData{}; }},
        {" \t\r\n{}\n\n ", [](const StoreData& d) { return d == StoreData{}; }},
        {R"({"workspaces": null})", [](const StoreData& d) { return !d.workspaces; }},
        {R"({"workspaces": {}})",
         [](const StoreData& d) { return d.workspaces && *d.workspaces == PersistedWorkspaces{}; }},
        {one_workspace(R"({"id": "w", "name": "W"})"),
         [](const StoreData& d) {
             // Setting only id and name and comparing whole objects pins the other fields to the
             // type's defaults. The two literal checks are still needed: equality alone would pass
             // if those defaults changed.
             Workspace w;
             w.id = "w", w.name = "W";
             return first_ws(d) == w && w.window_id == "main" && w.layout == LayoutKind::Auto;
         }},
        {one_workspace(R"({"id": "w", "name": "W", "panes": [{"id": "p1"}]})"),
         [](const StoreData& d) { return first_pane(d) == Pane{"p1", "", "", std::nullopt}; }},
        {one_workspace(R"({"id": "w", "name": "W", "split": null, "activePaneId": null})"),
         [](const StoreData& d) { return !first_ws(d).split && !first_ws(d).active_pane_id; }},
        {one_workspace(R"({"id": "w", "name": "W", "split": 1})"),
         [](const StoreData& d) { return first_ws(d).split == 1.0; }},
        {R"({"windowBounds": {"main": {"x": 100, "y": -5.5, "width": 800, "height": 600}}})",
         [](const StoreData& d) {
             return d.window_bounds.at("main") == WindowBounds{100.0, -5.5, 800.0, 600.0, false};
         }},
        {settings_doc("{}"), [](const StoreData& d) { return d.settings == Settings{}; }},
        {settings_doc(R"({"version": 1})"),
         [](const StoreData& d) {
             Settings s;
             s.version = 1;
             return d.settings == s;
         }},
        {settings_doc(R"({"terminal": {"font": "custom"}})"),
         [](const StoreData& d) {
             Settings s;
             s.terminal.font = FontChoice::Custom;
             return d.settings == s;
         }},
        {settings_doc(R"({"resources": {"showInSidebar": {"cpu": false}}})"),
         [](const StoreData& d) {
             auto m = d.settings.resources.show_in_sidebar;
             return !m.cpu && m.ram && m.disk && m.net;
         }},
        {settings_doc(R"({"terminal": {"fontSize": 14}})"),
         [](const StoreData& d) { return d.settings.terminal.font_size == 14.0; }},
        {settings_doc(R"({"resources": {"intervalMs": 0, "popoutAlwaysOnTop": false}})"),
         [](const StoreData& d) {
             // Zero and false are real values. The defaults are 2000 and true, so a reader that
             // took them for absent would be caught here.
             return d.settings.resources.interval_ms == 0 && !d.settings.resources.popout_always_on_top;
         }},
        {settings_doc(R"({"terminal": {"scrollback": 4294967295}})"),
         [](const StoreData& d) { return d.settings.terminal.scrollback == 4294967295u; }},
    });
}

// A record may also be an array whose elements fill the fields by position. It may stop early if
// the remaining fields have defaults: the root array below ends after paneCwds and leaves out
// windowBounds.
TEST(StoreReader, ArrayFormOfRecords) {
    expect_reads({
        {one_workspace(R"({"id": "w", "name": "W", "panes": [["p1"]]})"),
         [](const StoreData& d) { return first_pane(d) == Pane{"p1", "", "", std::nullopt}; }},
        {one_workspace(R"({"id": "w", "name": "W", "panes": [["p1", "n", "note", "rose"]]})"),
         [](const StoreData& d) { return first_pane(d) == Pane{"p1", "n", "note", PaneColor::Rose}; }},
        {one_workspace(R"(["w", "W", "w2", true, "/tmp", "grid", 0.5, [], "p"])"),
         [](const StoreData& d) {
             // The positions follow the key order that the writer uses: id, name, windowId,
             // parked, folder, layout, split, panes, activePaneId. Moving a field would change the
             // meaning of arrays in this form.
             const auto& w = first_ws(d);
             return w.window_id == "w2" && w.parked && w.folder == "/tmp" && w.layout == LayoutKind::Grid &&
                    w.split == 0.5 && w.active_pane_id == "p";
         }},
        {R"({"windowBounds": {"main": [1, 2, 3, 4]}})",
         [](const StoreData& d) { return d.window_bounds.at("main") == WindowBounds{1, 2, 3, 4, false}; }},
        {settings_doc(R"([3, ["dark"], [false]])"),
         [](const StoreData& d) {
             return d.settings.version == 3 && d.settings.appearance.theme == ThemeMode::Dark &&
                    !d.settings.window.start_maximized && d.settings.terminal == TerminalSettings{};
         }},
        {R"([{}, {"workspaces": []}, {}, {"p": "/x"}])",
         [](const StoreData& d) { return d.workspaces && d.pane_cwds.at("p") == "/x"; }},
    });
    // The reported length is the number of elements found, while the expected number counts
    // optional fields too: four bounds are enough to read, yet an array of three is told that five
    // are expected. One element too many is reported as trailing characters instead.
    expect_rejects({
        {one_workspace(R"({"id": "w", "name": "W", "panes": [[]]})"),
         {"invalid length 0, expected struct Pane with 4 elements", "panes[0]"}},
        {one_workspace(R"(["w"])"), {"invalid length 1, expected struct Workspace with 9 elements"}},
        {R"({"widgetBounds": {"Cpu": [1, 2, 3]}})",
         {"invalid length 3, expected struct WindowBounds with 5 elements", "widgetBounds.Cpu"}},
        {one_workspace(R"({"id": "w", "name": "W", "panes": [["p", "", "", null, 5]]})"),
         {"trailing characters"}},
    });
}

// A repeated key is an error in a record, where keys are fields, but allowed in a map, where keys
// are data and the last value wins.
TEST(StoreReader, DuplicateKeysInRecordsAndMaps) {
    expect_reads({
        {R"({"paneCwds": {"p": "/a", "p": "/b"}})", [](const StoreData& d) { return d.pane_cwds.at("p") == "/b"; }},
        {R"({"workspaces": {"activeByWindow": {"main": "w1", "main": "w2"}}})",
         [](const StoreData& d) { return d.workspaces->active_by_window.at("main") == "w2"; }},
        {R"({"windowBounds": {"m": [1, 1, 1, 1], "m": [2, 2, 2, 2]}})",
         [](const StoreData& d) { return d.window_bounds.at("m").x == 2; }},
        // Keys are compared after their escapes are resolved, case-sensitively.
        {R"({"settings": {"Version": 7, "vers\u0069on": 3}})",
         [](const StoreData& d) { return d.settings.version == 3; }},
    });
    expect_rejects({
        {one_workspace(R"({"id": "w", "name": "W", "panes": [{"id": "p1", "id": "p2"}]})"),
         {"duplicate field `id`", "workspaces.workspaces[0].panes[0]"}},
        {settings_doc(R"({"version": 2, "version": 2})"), {"duplicate field `version`"}},
        {settings_doc(R"({"terminal": {"shell": "", "shel\u006c": ""}})"), {"duplicate field `shell`"}},
        {R"({"settings": {}, "settings": {}})", {"duplicate field `settings`"}},
    });
}

TEST(StoreReader, StrictUnsignedIntegers) {
    // 5000.0 and 2e3 are whole numbers but are refused for their notation. 4294967296 is one above
    // the largest u32, which does read in the first test, and 18446744073709551616 is 2^64, one
    // above the largest 64-bit value.
    const std::vector<std::string> bad = {"-1", "5000.0", "2e3", "4294967296", "18446744073709551616", "-0",
                                          "\"2000\"", "null", "true"};
    // One table for each number, so that a number which wrongly reads ends only its own helper
    // call and the rest are still tried.
    for (const auto& n : bad)
        expect_rejects({{settings_doc(R"({"resources": {"intervalMs": )" + n + "}}"),
                         {"settings.resources.intervalMs", "expected u32"}}});
    expect_reads({{settings_doc(R"({"version": 0, "terminal": {"scrollback": 0}})"),
                   [](const StoreData& d) { return d.settings.version == 0 && d.settings.terminal.scrollback == 0; }}});
}

// A theme or layout is written as its name, or as an object with that name as the only key and
// null as its value. Theme names are case-sensitive: dark reads and Dark does not.
TEST(StoreReader, EnumerationForms) {
    // Unknown names are tolerated in two places, and the document still reads: a layout falls back
    // to Auto, in either form, and a pane colour is left unset.
    expect_reads({
        {settings_doc(R"({"appearance": {"theme": "dark"}})"),
         [](const StoreData& d) { return d.settings.appearance.theme == ThemeMode::Dark; }},
        {settings_doc(R"({"appearance": {"theme": {"dark": null}}})"),
         [](const StoreData& d) { return d.settings.appearance.theme == ThemeMode::Dark; }},
        {settings_doc(R"({"terminal": {"cursorStyle": {"underline": null}, "font": "geist-mono"}})"),
         [](const StoreData& d) { return d.settings.terminal.cursor_style == CursorStyle::Underline; }},
        {settings_doc(R"({"resources": {"networkUnit": "bits"}})"),
         [](const StoreData& d) { return d.settings.resources.network_unit == NetworkUnit::Bits; }},
        {one_workspace(R"({"id": "w", "name": "W", "layout": "main-left"})"),
         [](const StoreData& d) { return first_ws(d).layout == LayoutKind::MainLeft; }},
        {one_workspace(R"({"id": "w", "name": "W", "layout": {"grid": null}})"),
         [](const StoreData& d) { return first_ws(d).layout == LayoutKind::Grid; }},
        {one_workspace(R"({"id": "w", "name": "W", "layout": {"Columns": null}})"),
         [](const StoreData& d) { return first_ws(d).layout == LayoutKind::Auto; }},
        {one_workspace(R"({"id": "w", "name": "W", "layout": "Columns"})"),
         [](const StoreData& d) { return first_ws(d).layout == LayoutKind::Auto; }},
        {one_workspace(R"({"id": "w", "name": "W", "panes": [{"id": "p", "color": "Cyan"}]})"),
         [](const StoreData& d) { return !first_pane(d).color; }},
        {one_workspace(R"({"id": "w", "name": "W", "panes": [{"id": "p", "color": "purple"}]})"),
         [](const StoreData& d) { return !first_pane(d).color; }},
        {one_workspace(R"({"id": "w", "name": "W", "panes": [{"id": "p", "color": "graphite"}]})"),
         [](const StoreData& d) { return first_pane(d).color == PaneColor::Graphite; }},
    });
    // The tolerance for layout and colour covers unknown names, not wrong types, so null for a
    // layout and 3 for a colour still fail. A colour also refuses the object form that a layout
    // accepts.
    expect_rejects({
        {settings_doc(R"({"appearance": {"theme": "Dark"}})"),
         {"unknown variant `Dark`", "`system`, `light`, `dark`", "settings.appearance.theme"}},
        {settings_doc(R"({"resources": {"networkUnit": "bit"}})"), {"unknown variant `bit`"}},
        {settings_doc(R"({"appearance": {"theme": {"dark": 1}}})"), {"invalid type: integer `1`"}},
        {settings_doc(R"({"appearance": {"theme": {"dark": null, "light": null}}})"), {"invalid type: map"}},
        {settings_doc(R"({"appearance": {"theme": {"Dark": null}}})"), {"unknown variant `Dark`"}},
        {settings_doc(R"({"terminal": {"font": null}})"), {"invalid type: null"}},
        {one_workspace(R"({"id": "w", "name": "W", "layout": null})"), {"invalid type: null", ".layout"}},
        {one_workspace(R"({"id": "w", "name": "W", "panes": [{"id": "p", "color": 3}]})"),
         {"invalid type: integer `3`, expected a string", ".color"}},
        {one_workspace(R"({"id": "w", "name": "W", "panes": [{"id": "p", "color": {"cyan": null}}]})"),
         {"invalid type: map, expected a string"}},
    });
}

// null does not count as absent for a field that is not optional: leaving out folder or settings
// gives the default, but writing null there is a type error.
TEST(StoreReader, WrongTypesAndMissingFields) {
    // id, name and height have no default, so leaving them out fails. paneCwds is a map and has no
    // array form, unlike a record. 1e400 is valid JSON but beyond the range of a double, about
    // 1.8e308.
    expect_rejects({
        {one_workspace(R"({"id": "w", "name": "W", "panes": [{"name": "x"}]})"), {"missing field `id`"}},
        {one_workspace(R"({"id": "w"})"), {"missing field `name`"}},
        {R"({"windowBounds": {"main": {"x": 1, "y": 2, "width": 3}}})", {"missing field `height`"}},
        {one_workspace(R"({"id": "w", "name": "W", "folder": null})"), {"invalid type: null, expected a string"}},
        {one_workspace(R"({"id": 5, "name": "W"})"), {"expected a string"}},
        {one_workspace(R"({"id": "w", "name": "W", "parked": "yes"})"), {"expected a boolean"}},
        {one_workspace(R"({"id": "w", "name": "W", "split": "0.5"})"), {"expected f64"}},
        {one_workspace(R"({"id": "w", "name": "W", "panes": {}})"), {"invalid type: map, expected a sequence"}},
        {R"({"workspaces": {"workspaces": null}})", {"invalid type: null, expected a sequence"}},
        {R"({"paneCwds": null})", {"invalid type: null, expected a map"}},
        {R"({"paneCwds": []})", {"invalid type: sequence, expected a map"}},
        {R"({"paneCwds": {"p": null}})", {"invalid type: null, expected a string", "paneCwds.p"}},
        {R"({"settings": null})", {"invalid type: null, expected struct Settings"}},
        {R"({"windowBounds": {"main": null}})", {"expected struct WindowBounds"}},
        {settings_doc(R"({"terminal": {"fontSize": "13"}})"), {"expected f64"}},
        {settings_doc(R"({"terminal": {"fontSize": 1e400}})"), {"number overflow"}},
        {R"("store")", {"expected struct StoreData"}},
        {"null", {"expected struct StoreData"}},
        {"42", {"expected struct StoreData"}},
    });
}

TEST(StoreReader, UnknownKeysAreSkippedAtAnyLevel) {
    // Mixes numbers, null, a string and nested containers, so skipping has to step over whole
    // values. It brings no comma of its own; the documents below supply them.
    const std::string extra = R"("extra": [1, {"a": 2}, null, "x", -3.5e9, {"nested": {"deep": [[]]}}])";
    expect_reads({
        {"{" + extra + "}", [](const StoreData& d) { return d == StoreData{}; }},
        {settings_doc("{" + extra + R"(, "terminal": {)" + extra + R"(, "scrollback": 700}})"),
         [](const StoreData& d) { return d.settings.terminal.scrollback == 700; }},
        {one_workspace(R"({"id": "w", )" + extra + R"(, "name": "W", "panes": [{"id": "p", )" + extra + "}]}"),
         [](const StoreData& d) { return first_pane(d).id == "p"; }},
        {R"({"windowBounds": {"main": {"x": 1, "y": 2, "width": 3, "height": 4, )" + extra + "}}}",
         [](const StoreData& d) { return d.window_bounds.at("main").height == 4; }},
        // A repeated unknown key is not an error: only the record's own keys count.
        {R"({"extra": 1, "extra": 2})", [](const StoreData& d) { return d == StoreData{}; }},
    });
}

TEST(StoreReader, MalformedDocuments) {
    // The two NUL cases pass a length, because a std::string built from a bare literal would stop
    // at the first NUL. The second has 16 characters of JSON, the NUL at column 17 and 8 more, 25
    // in all. The 600 brackets are balanced, so depth is the fault to report.
    expect_rejects({
        {"{} x", {"trailing characters", "line 1 column 4"}},
        {"{}\n\n  {}", {"trailing characters", "line 3 column 3"}},
        {"\xEF\xBB\xBF{}", {"byte-order mark", "line 1 column 1"}},
        {"", {"line 1"}},
        {"{\"settings\": {}", {"line 1"}},
        {"{\"a\": \"unterminated}", {"missing closing quote"}},
        {"{\"a\": 01}", {"line 1"}},
        {"{\"a\": 1,}", {"line 1"}},
        {"{\"a\": \"\xff\"}", {"UTF-8"}},
        {"{\"a\" 1}", {"expected ':'"}},
        {"// note\n{}", {"line 1"}},
        {"{\"a\": \"\\x\"}", {"backslash"}},
        {std::string(600, '[') + std::string(600, ']'), {"nesting"}},
        {"\v{}", {"line 1"}},
        {std::string("{}\0\0", 4), {"NUL byte", "line 1 column 3"}},
        {std::string("{\"settings\": {}}\0trailing", 25), {"NUL byte", "line 1 column 17"}},
    });
}

// A document that ends early is reported with the reader's own words, never as
// "trailing characters"; only text after a whole root value is that.
TEST(StoreReader, DocumentCutShortIsNotTrailingCharacters) {
    struct Case {
        std::string doc;
        std::string words;  // what the message must hold
        std::string where;  // the position it names
    };
    // The end of input is one column past the last character: the first document has 16 characters
    // and is reported at column 17. A cut inside a token gives that token's own error instead,
    // such as invalid number for 1. with no digit after the point.
    const Case cut_short[] = {
        {R"({"workspaces": [)", "unexpected end of input", "line 1 column 17"},
        {"{", "unexpected end of input", "line 1 column 2"},
        {R"({"settings": {})", "unexpected end of input", "line 1 column 16"},
        {"{\"workspaces\": {\"workspaces\": [\n  {\"id\": \"w\",", "unexpected end of input", "line 2"},
        {R"({"paneCwds": {"p": "/ho)", "missing closing quote", "line 1"},
        {R"({"paneCwds": {"p")", "unexpected end of input", "line 1"},
        {R"({"windowBounds": {"main": {"x": 1.)", "invalid number", "line 1"},
        {R"({"workspaces": nu)", "invalid literal", "line 1"},
        {"[", "unexpected end of input", "line 1 column 2"},
        {"  \n", "unexpected end of input", "line 2 column 1"},
    };
    for (const Case& c : cut_short) {
        auto r = StoreData::from_json(c.doc);
        ASSERT_FALSE(r.ok()) << c.doc;
        const std::string& m = r.error().message();
        EXPECT_EQ(m.find("trailing characters"), std::string::npos) << c.doc << "\nerror: " << m;
        EXPECT_NE(m.find(c.words), std::string::npos) << c.doc << "\nerror: " << m;
        EXPECT_NE(m.find(c.where), std::string::npos) << c.doc << "\nerror: " << m;
    }
    // Text after a whole root value, of every kind the lexer reads.
    const Case trailing[] = {
        {"{} x", "trailing characters", "line 1 column 4"},
        {"{}}", "trailing characters", "line 1 column 3"},
        {"{}]", "trailing characters", "line 1 column 3"},
        {"{}\n1", "trailing characters", "line 2 column 1"},
        {R"({} "more")", "trailing characters", "line 1"},
        {R"({} "cut)", "trailing characters", "line 1"},
        {"{} tru", "trailing characters", "line 1"},
        {"{},", "trailing characters", "line 1 column 3"},
        {"[] []", "trailing characters", "line 1 column 4"},
        {"null {", "trailing characters", "line 1 column 6"},
    };
    // A broken token after the root, such as a cut string or tru, is still trailing characters. So
    // is the brace in null {, although null alone is refused for its type.
    for (const Case& c : trailing) {
        auto r = StoreData::from_json(c.doc);
        ASSERT_FALSE(r.ok()) << c.doc;
        const std::string& m = r.error().message();
        // rfind with start 0 can match only at the front, so the message must begin with the
        // phrase, with no path before it.
        EXPECT_EQ(m.rfind(c.words, 0), 0u) << c.doc << "\nerror: " << m;
        EXPECT_NE(m.find(c.where), std::string::npos) << c.doc << "\nerror: " << m;
    }
}

TEST(StoreReader, ErrorsNamePathAndPosition) {
    const std::string doc = "{\n  \"workspaces\": {\n    \"workspaces\": [\n      {\"id\": \"w\", \"name\": \"W\",\n"
                            "       \"panes\": [{\"id\": \"p\", \"note\": 7}]}\n    ]\n  }\n}";
    auto r = StoreData::from_json(doc);
    ASSERT_FALSE(r.ok());
    // The path comes first, with keys joined by dots and list positions in brackets from 0, then a
    // colon and the reason.
    EXPECT_EQ(r.error().message().rfind("workspaces.workspaces[0].panes[0].note: invalid type: integer `7`", 0), 0u)
        << r.error().message();
    EXPECT_NE(r.error().message().find("line 5 column"), std::string::npos) << r.error().message();
}

}  // namespace
}  // namespace korvid
