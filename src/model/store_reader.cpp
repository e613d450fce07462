// StoreData::from_json: decodes the JSON tree into the store records.
//
// Rules: a record is an object (unknown keys skipped, a repeated key an error,
// absent keys take their defaults, a required key missing an error) or an
// array of its values in key order. Maps are objects in which a repeated key
// keeps the later value. Enumerations are strings or one-entry objects
// {"name": null}. Unsigned integers are plain digits within range.

#include <array>
#include <cmath>
#include <limits>

#include "model/json_tree.h"
#include "model/store_data.h"

namespace korvid {

namespace {

using json::Value;
using Kind = Value::Kind;

// Thrown by Decoder::fail from any depth of the tree and caught only in from_json. The message
// already carries the path of the failing value; the offset is a byte position in the input, which
// positioned() later turns into a line and column.
struct DecodeError {
    std::string message;
    std::size_t offset;
};

// Checks the kind of each JSON value and returns it as a C++ value, or throws DecodeError. Its
// only state is the stack of path parts, which at() maintains while reads nest, so one decoder
// must be passed by reference through a whole document for errors to name the full path.
class Decoder {
public:
    // The path of the value being read, like "workspaces.workspaces[0].panes[1].id".
    std::string path() const {
        // Index parts such as "[0]" attach directly and other parts get a dot first: "panes",
        // "[1]", "id" become "panes[1].id".
        std::string p;
        for (const auto& part : path_) {
            if (part.front() != '[' && !p.empty()) p += '.';
            p += part;
        }
        // The stack is empty when the root itself is wrong, so a document holding just 3 reports
        // "(document): invalid type: integer `3`, expected struct StoreData".
        return p.empty() ? "(document)" : p;
    }

    // Runs `read` with `part` added to the path. If `read` throws, the pop is skipped and the part
    // stays on the stack; that does no harm because the first error ends the decode and the
    // decoder goes with it. Code that caught an error and carried on with the same decoder would
    // report wrong paths.
    template <class F>
    void at(std::string part, F&& read) {
        path_.push_back(std::move(part));
        read();
        path_.pop_back();
    }

    // The path is turned into text here, before the throw, while the stack still describes the
    // failing value. Being [[noreturn]], this and invalid_type can end functions that return a
    // value without a dummy return.
    [[noreturn]] void fail(std::string message, std::size_t offset) const {
        throw DecodeError{path() + ": " + std::move(message), offset};
    }

    [[noreturn]] void invalid_type(const Value& v, std::string_view expected) const {
        fail("invalid type: " + describe(v) + ", expected " + std::string(expected), v.offset);
    }

    static std::string describe(const Value& v) {
        switch (v.kind) {
            case Kind::Null: return "null";
            case Kind::Bool: return v.boolean ? "boolean `true`" : "boolean `false`";
            case Kind::Unsigned: return "integer `" + std::to_string(v.unsigned_value) + "`";
            case Kind::Negative: return "integer `" + std::to_string(v.negative_value) + "`";
            case Kind::Float: return "floating point `" + v.text + "`";
            case Kind::String: return "string \"" + v.text + "\"";
            case Kind::Array: return "sequence";
            case Kind::Object: return "map";
        }
        // Reached only if `kind` holds none of the listed enumerators. The switch has no default,
        // so a compiler that checks enum switches can point out a newly added Kind.
        return "value";
    }

    std::string text(const Value& v) const {
        if (v.kind != Kind::String) invalid_type(v, "a string");
        return v.text;
    }

    bool boolean(const Value& v) const {
        if (v.kind != Kind::Bool) invalid_type(v, "a boolean");
        return v.boolean;
    }

    // All three numeric kinds are accepted because a whole number such as 14 arrives as an integer
    // and 14.5 as a float. Integers beyond 2^53 may be rounded by the conversion.
    double number(const Value& v) const {
        switch (v.kind) {
            case Kind::Unsigned: return static_cast<double>(v.unsigned_value);
            case Kind::Negative: return static_cast<double>(v.negative_value);
            case Kind::Float: return v.float_value;  // the parser refuses values beyond a double's range
            default: invalid_type(v, "f64");
        }
    }

    // Accepts 0 to 4294967295. 4294967296 and -1 are reported as invalid values, while 400.0 and
    // 4e2 are invalid types even though they equal a whole number: nothing is rounded or converted
    // from a float.
    std::uint32_t u32(const Value& v) const {
        constexpr auto max = std::numeric_limits<std::uint32_t>::max();
        if (v.kind == Kind::Unsigned) {
            if (v.unsigned_value > max) fail("invalid value: " + describe(v) + ", expected u32", v.offset);
            return static_cast<std::uint32_t>(v.unsigned_value);
        }
        if (v.kind == Kind::Negative) fail("invalid value: " + describe(v) + ", expected u32", v.offset);
        // Integers too large for 64 bits arrive as floats; name them as integers.
        if (v.kind == Kind::Float && v.text.find_first_of(".eE") == std::string::npos)
            fail("invalid value: integer `" + v.text + "`, expected u32", v.offset);
        invalid_type(v, "u32");
    }

    // Null becomes an empty optional and anything else goes to `read`, which throws on a wrong
    // kind. The pointer type takes const members only, so text, boolean, number and u32 fit, but
    // enumeration, which is not const, does not.
    template <class T>
    std::optional<T> optional(const Value& v, T (Decoder::*read)(const Value&) const) const {
        if (v.kind == Kind::Null) return std::nullopt;
        return (this->*read)(v);
    }

    // The variant name of a string or of a one-entry object {"name": null}.
    std::string variant_name(const Value& v) {
        if (v.kind == Kind::String) return v.text;
        // The size counts members as parsed, including repeats, so an empty object or one with two
        // entries falls through to the error below.
        if (v.kind == Kind::Object && v.members.size() == 1) {
            const auto& [name, payload] = v.members.front();
            // The payload is checked inside at(), so the error path ends in the variant's name
            // rather than at the enclosing field.
            if (payload.kind != Kind::Null)
                at(name, [&] { invalid_type(payload, "unit variant (null)"); });
            return name;
        }
        invalid_type(v, "a variant name or a one-entry map");
    }

    // Unlike color(), an unknown name is an error here, and it fails the whole document. The list
    // of accepted names is built only on that path.
    template <class E>
    E enumeration(const Value& v) {
        std::string name = variant_name(v);
        if (auto e = enum_from_name<E>(name)) return *e;
        std::string expected;
        for (auto n : EnumNames<E>::names) {
            if (!expected.empty()) expected += ", ";
            expected += "`" + std::string(n) + "`";
        }
        fail("unknown variant `" + name + "`, expected one of " + expected, v.offset);
    }

    // Adds no error of its own for an unknown name: the result is whatever layout_from_name gives
    // for it. Only a value of the wrong shape fails, in variant_name.
    LayoutKind layout(const Value& v) { return layout_from_name(variant_name(v)); }

    // Null or an unknown name means no colour; anything but a string or null is an error.
    std::optional<PaneColor> color(const Value& v) const {
        if (v.kind == Kind::Null) return std::nullopt;
        // Goes through text(), not variant_name(), so the one-entry object form that enumerations
        // accept is an invalid type for a colour.
        return enum_from_name<PaneColor>(text(v));
    }

    // Values are decoded in document order and a later one overwrites an earlier one with the same
    // key: {"a": "x", "a": "y"} yields "y". The overwritten value is still decoded, so a malformed
    // one fails the read even though it would have been replaced.
    template <class M, class F>
    M map(const Value& v, F read_value) {
        if (v.kind != Kind::Object) invalid_type(v, "a map");
        M out;
        for (const auto& [key, value] : v.members)
            at(key, [&] { out.insert_or_assign(key, read_value(value)); });
        return out;
    }

    // Keeps the items in document order. One bad item fails the whole list, with its index in the
    // path.
    template <class T, class F>
    std::vector<T> list(const Value& v, F read_item) {
        if (v.kind != Kind::Array) invalid_type(v, "a sequence");
        std::vector<T> out;
        out.reserve(v.items.size());
        for (std::size_t i = 0; i < v.items.size(); ++i)
            at("[" + std::to_string(i) + "]", [&] { out.push_back(read_item(v.items[i])); });
        return out;
    }

private:
    // Parts from the outermost to the innermost value being read; pushed and popped only by at().
    std::vector<std::string> path_;
};

// Ties one key to the function that decodes its value into one member of T. `read` is a plain
// function pointer, so the table lambdas cannot capture; they get everything through their
// arguments.
template <class T>
struct Field {
    std::string_view key;
    bool required;
    void (*read)(Decoder&, const Value&, T&);
};

// The order of `fields` is part of the format, because the array form matches values by position:
// inserting a field in the middle changes what existing arrays mean. N must equal the number of
// entries. Too small does not compile, but too large does, leaving a last field with an empty key
// and a null `read` that the array form would call.
template <class T, std::size_t N>
struct Record {
    std::string_view name;  // "Pane" for "struct Pane"
    std::array<Field<T>, N> fields;
};

template <class T, std::size_t N>
T read_record(Decoder& d, const Value& v, const Record<T, N>& record) {
    // Members that no field touches keep the defaults of T. A throw part-way discards `out`, so
    // callers never get a half-read record.
    T out{};
    const std::string description = "struct " + std::string(record.name);
    if (v.kind == Kind::Object) {
        std::array<bool, N> seen{};
        for (const auto& [key, value] : v.members) {
            std::size_t i = 0;
            while (i < N && record.fields[i].key != key) ++i;
            if (i == N) continue;  // not ours: skipped whatever it holds
            // Raised outside at(), so the path names the record and the message names the key. The
            // test comes before the read, so the second value is never decoded.
            if (seen[i]) d.fail("duplicate field `" + key + "`", value.offset);
            seen[i] = true;
            d.at(key, [&] { record.fields[i].read(d, value, out); });
        }
        // Can only run after the loop, since keys may come in any order. The first gap in table
        // order is reported: {"x": 1, "y": 2} read as WindowBounds complains of `width` and does
        // not mention `height`.
        for (std::size_t i = 0; i < N; ++i)
            if (record.fields[i].required && !seen[i])
                d.fail("missing field `" + std::string(record.fields[i].key) + "`", v.end_offset);
        return out;
    }
    // Both length checks come before any item is read. For WindowBounds, with five fields of which
    // the first four are required, four items are accepted and `maximized` keeps its default,
    // three fail with "invalid length 3", and six fail at the position of the sixth.
    if (v.kind == Kind::Array) {
        if (v.items.size() > N) d.fail("trailing characters", v.items[N].offset);
        for (std::size_t i = v.items.size(); i < N; ++i)
            if (record.fields[i].required)
                d.fail("invalid length " + std::to_string(v.items.size()) + ", expected " + description +
                           " with " + std::to_string(N) + " elements",
                       v.end_offset);
        for (std::size_t i = 0; i < v.items.size(); ++i)
            d.at("[" + std::to_string(i) + "]", [&] { record.fields[i].read(d, v.items[i], out); });
        return out;
    }
    d.invalid_type(v, description);
}

// ---- the records, keys in written order ----

const Record<SidebarMetrics, 4> kSidebarMetrics{
    "SidebarMetrics",
    {{{"cpu", false, [](Decoder& d, const Value& v, SidebarMetrics& r) { r.cpu = d.boolean(v); }},
      {"ram", false, [](Decoder& d, const Value& v, SidebarMetrics& r) { r.ram = d.boolean(v); }},
      {"disk", false, [](Decoder& d, const Value& v, SidebarMetrics& r) { r.disk = d.boolean(v); }},
      {"net", false, [](Decoder& d, const Value& v, SidebarMetrics& r) { r.net = d.boolean(v); }}}}};

const Record<AppearanceSettings, 1> kAppearance{
    "AppearanceSettings",
    {{{"theme", false,
       [](Decoder& d, const Value& v, AppearanceSettings& r) { r.theme = d.enumeration<ThemeMode>(v); }}}}};

const Record<WindowSettings, 1> kWindow{
    "WindowSettings",
    {{{"startMaximized", false,
       [](Decoder& d, const Value& v, WindowSettings& r) { r.start_maximized = d.boolean(v); }}}}};

// Only types are checked in this table, not sensible ranges: any number passes as fontSize or
// lineHeight, and scrollback need only fit 32 bits.
const Record<TerminalSettings, 12> kTerminal{
    "TerminalSettings",
    {{{"font", false, [](Decoder& d, const Value& v, TerminalSettings& r) { r.font = d.enumeration<FontChoice>(v); }},
      {"customFontFamily", false,
       [](Decoder& d, const Value& v, TerminalSettings& r) { r.custom_font_family = d.text(v); }},
      {"fontSize", false, [](Decoder& d, const Value& v, TerminalSettings& r) { r.font_size = d.number(v); }},
      {"lineHeight", false, [](Decoder& d, const Value& v, TerminalSettings& r) { r.line_height = d.number(v); }},
      {"cursorStyle", false,
       [](Decoder& d, const Value& v, TerminalSettings& r) { r.cursor_style = d.enumeration<CursorStyle>(v); }},
      {"cursorBlink", false, [](Decoder& d, const Value& v, TerminalSettings& r) { r.cursor_blink = d.boolean(v); }},
      {"scrollback", false, [](Decoder& d, const Value& v, TerminalSettings& r) { r.scrollback = d.u32(v); }},
      {"shell", false, [](Decoder& d, const Value& v, TerminalSettings& r) { r.shell = d.text(v); }},
      {"startDirectory", false,
       [](Decoder& d, const Value& v, TerminalSettings& r) { r.start_directory = d.text(v); }},
      {"optionAsMeta", false,
       [](Decoder& d, const Value& v, TerminalSettings& r) { r.option_as_meta = d.boolean(v); }},
      {"copyOnSelect", false,
       [](Decoder& d, const Value& v, TerminalSettings& r) { r.copy_on_select = d.boolean(v); }},
      {"suggestions", false,
       [](Decoder& d, const Value& v, TerminalSettings& r) { r.suggestions = d.boolean(v); }}}}};

const Record<WorkspaceSettings, 2> kWorkspaceSettings{
    "WorkspaceSettings",
    {{{"restoreOnLaunch", false,
       [](Decoder& d, const Value& v, WorkspaceSettings& r) { r.restore_on_launch = d.boolean(v); }},
      {"autoColor", false, [](Decoder& d, const Value& v, WorkspaceSettings& r) { r.auto_color = d.boolean(v); }}}}};

const Record<UpdateSettings, 1> kUpdates{
    "UpdateSettings",
    {{{"autoCheck", false, [](Decoder& d, const Value& v, UpdateSettings& r) { r.auto_check = d.boolean(v); }}}}};

const Record<ResourceSettings, 4> kResources{
    "ResourceSettings",
    {{{"intervalMs", false, [](Decoder& d, const Value& v, ResourceSettings& r) { r.interval_ms = d.u32(v); }},
      {"networkUnit", false,
       [](Decoder& d, const Value& v, ResourceSettings& r) { r.network_unit = d.enumeration<NetworkUnit>(v); }},
      {"popoutAlwaysOnTop", false,
       [](Decoder& d, const Value& v, ResourceSettings& r) { r.popout_always_on_top = d.boolean(v); }},
      {"showInSidebar", false,
       [](Decoder& d, const Value& v, ResourceSettings& r) {
           // Assigns a freshly read record over the member, so keys absent from the nested object
           // get the defaults of SidebarMetrics.
           r.show_in_sidebar = read_record(d, v, kSidebarMetrics);
       }}}}};

// `version` is stored like any other value; no decoding step here depends on it. Nested tables
// must be defined above the table whose lambdas name them.
const Record<Settings, 7> kSettings{
    "Settings",
    {{{"version", false, [](Decoder& d, const Value& v, Settings& r) { r.version = d.u32(v); }},
      {"appearance", false, [](Decoder& d, const Value& v, Settings& r) { r.appearance = read_record(d, v, kAppearance); }},
      {"window", false, [](Decoder& d, const Value& v, Settings& r) { r.window = read_record(d, v, kWindow); }},
      {"terminal", false, [](Decoder& d, const Value& v, Settings& r) { r.terminal = read_record(d, v, kTerminal); }},
      {"workspaces", false,
       [](Decoder& d, const Value& v, Settings& r) { r.workspaces = read_record(d, v, kWorkspaceSettings); }},
      {"updates", false, [](Decoder& d, const Value& v, Settings& r) { r.updates = read_record(d, v, kUpdates); }},
      {"resources", false,
       [](Decoder& d, const Value& v, Settings& r) { r.resources = read_record(d, v, kResources); }}}}};

// The four required numbers cannot be null, as number() refuses it, and one bad rectangle fails
// the whole document. This is why the writer leaves out rectangles with non-finite values.
const Record<WindowBounds, 5> kWindowBounds{
    "WindowBounds",
    {{{"x", true, [](Decoder& d, const Value& v, WindowBounds& r) { r.x = d.number(v); }},
      {"y", true, [](Decoder& d, const Value& v, WindowBounds& r) { r.y = d.number(v); }},
      {"width", true, [](Decoder& d, const Value& v, WindowBounds& r) { r.width = d.number(v); }},
      {"height", true, [](Decoder& d, const Value& v, WindowBounds& r) { r.height = d.number(v); }},
      {"maximized", false, [](Decoder& d, const Value& v, WindowBounds& r) { r.maximized = d.boolean(v); }}}}};

// Only `id` is required, so the array ["p1", "build"] is a valid pane with that id and name, an
// empty optional for the colour and the default note.
const Record<Pane, 4> kPane{
    "Pane",
    {{{"id", true, [](Decoder& d, const Value& v, Pane& r) { r.id = d.text(v); }},
      {"name", false, [](Decoder& d, const Value& v, Pane& r) { r.name = d.text(v); }},
      {"note", false, [](Decoder& d, const Value& v, Pane& r) { r.note = d.text(v); }},
      {"color", false, [](Decoder& d, const Value& v, Pane& r) { r.color = d.color(v); }}}}};

// For `split` and `activePaneId`, null is accepted and means none. The other fields refuse null,
// so the writer must not emit it for them.
const Record<Workspace, 9> kWorkspace{
    "Workspace",
    {{{"id", true, [](Decoder& d, const Value& v, Workspace& r) { r.id = d.text(v); }},
      {"name", true, [](Decoder& d, const Value& v, Workspace& r) { r.name = d.text(v); }},
      {"windowId", false, [](Decoder& d, const Value& v, Workspace& r) { r.window_id = d.text(v); }},
      {"parked", false, [](Decoder& d, const Value& v, Workspace& r) { r.parked = d.boolean(v); }},
      {"folder", false, [](Decoder& d, const Value& v, Workspace& r) { r.folder = d.text(v); }},
      {"layout", false, [](Decoder& d, const Value& v, Workspace& r) { r.layout = d.layout(v); }},
      {"split", false, [](Decoder& d, const Value& v, Workspace& r) { r.split = d.optional(v, &Decoder::number); }},
      {"panes", false,
       [](Decoder& d, const Value& v, Workspace& r) {
           r.panes = d.list<Pane>(v, [&](const Value& item) { return read_record(d, item, kPane); });
       }},
      {"activePaneId", false,
       [](Decoder& d, const Value& v, Workspace& r) { r.active_pane_id = d.optional(v, &Decoder::text); }}}}};

BoundsMap read_bounds_map(Decoder& d, const Value& v) {
    return d.map<BoundsMap>(v, [&](const Value& item) { return read_record(d, item, kWindowBounds); });
}

TextMap read_text_map(Decoder& d, const Value& v) {
    return d.map<TextMap>(v, [&](const Value& item) { return d.text(item); });
}

const Record<PersistedWorkspaces, 2> kPersistedWorkspaces{
    "PersistedWorkspaces",
    {{{"workspaces", false,
       [](Decoder& d, const Value& v, PersistedWorkspaces& r) {
           r.workspaces = d.list<Workspace>(v, [&](const Value& item) { return read_record(d, item, kWorkspace); });
       }},
      {"activeByWindow", false,
       [](Decoder& d, const Value& v, PersistedWorkspaces& r) { r.active_by_window = read_text_map(d, v); }}}}};

const Record<StoreData, 5> kStoreData{
    "StoreData",
    {{{"settings", false, [](Decoder& d, const Value& v, StoreData& r) { r.settings = read_record(d, v, kSettings); }},
      {"workspaces", false,
       [](Decoder& d, const Value& v, StoreData& r) {
           // Null is what the writer emits when there are no workspaces, and it is kept distinct
           // from a present record with an empty list. The other top-level keys do not accept
           // null.
           if (v.kind == Kind::Null)
               r.workspaces.reset();
           else
               r.workspaces = read_record(d, v, kPersistedWorkspaces);
       }},
      {"widgetBounds", false, [](Decoder& d, const Value& v, StoreData& r) { r.widget_bounds = read_bounds_map(d, v); }},
      {"paneCwds", false, [](Decoder& d, const Value& v, StoreData& r) { r.pane_cwds = read_text_map(d, v); }},
      {"windowBounds", false,
       [](Decoder& d, const Value& v, StoreData& r) { r.window_bounds = read_bounds_map(d, v); }}}}};

// `bytes` must be the same text that was parsed, since the offset counts into it.
Error positioned(std::string_view bytes, const std::string& message, std::size_t offset) {
    auto [line, column] = json::line_column(bytes, offset);
    return Error(message + " at line " + std::to_string(line) + " column " + std::to_string(column));
}

}  // namespace

// Parses the whole text first, then decodes the tree, so a syntax error anywhere is reported
// before any type error. Since no top-level field is required, both {} and [] give a default
// StoreData. Parse and decode failures come back as an Error; other exceptions, such as running
// out of memory, are not caught here.
Result<StoreData> StoreData::from_json(std::string_view bytes) {
    json::Value root;
    json::ParseError parse_error;
    if (!json::parse(bytes, root, parse_error)) return positioned(bytes, parse_error.message, parse_error.offset);
    try {
        Decoder d;
        return read_record(d, root, kStoreData);
    } catch (const DecodeError& e) {
        return positioned(bytes, e.message, e.offset);
    }
}

}  // namespace korvid
