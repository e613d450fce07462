// Keys pressed in a terminal view: the view's own shortcuts, the find bar's
// keys, typed text and everything else encoded for the shell.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPointer>
#include <vector>

#include "terminal-view/input/input.h"
#include "terminal-view/input/text_rules.h"
#include "terminal-view/widgets/view.h"

namespace korvid {

namespace {

constexpr auto kModifierMask = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

// korvid's application-wide shortcuts: they always reach their action, never the shell.
bool is_global_shortcut(const QKeyEvent& e) {
    const auto mods = e.modifiers() & kModifierMask;
    const int key = e.key();
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        switch (key) {
            case Qt::Key_T:
            case Qt::Key_W:
            case Qt::Key_N:
            case Qt::Key_B:
            case Qt::Key_Q:
            case Qt::Key_Comma:
            case Qt::Key_Less:
                return true;
            default:
                return false;
        }
    }
    return mods == (Qt::ControlModifier | Qt::AltModifier) && key == Qt::Key_N;
}

// Ctrl and Shift held, Alt not (Super does not matter).
bool is_ctrl_shift(const QKeyEvent& e, int key) {
    const auto mods = e.modifiers();
    return e.key() == key && mods.testFlag(Qt::ControlModifier) && mods.testFlag(Qt::ShiftModifier) &&
           !mods.testFlag(Qt::AltModifier);
}

bool is_control_char(char32_t c) {
    return c <= 0x1f || (c >= 0x7f && c <= 0x9f);
}

bool has_printable(const QString& text) {
    const auto chars = text.toUcs4();
    return std::any_of(chars.begin(), chars.end(), [](char32_t c) { return !is_control_char(c); });
}

// On Linux, Alt composes nothing (AltGr does, and Qt does not report it as Alt):
// a key typed with Alt still carries the character its own key code names, the
// upper-case code point for letters. Text that is something else was changed by
// the layout (Alt, AltGr or a compose step) and is typed as it is.
bool alt_left_text_alone(const QKeyEvent& e) {
    const auto chars = e.text().toUcs4();
    if (chars.size() != 1) return false;
    const char32_t c = chars[0];
    const int key = e.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QChar::digitValue(c) == key - Qt::Key_0;
    return char32_t(key) == c || char32_t(key) == QChar::toUpper(c);
}

// NumLock as the platform's keyboard state reports it (the X server's Mod2, where xkb puts
// NumLock; Wayland's compositors serialise the same xkb state).
bool num_lock_on(const QKeyEvent& e) {
    return (e.nativeModifiers() & 0x10) != 0;
}

bool is_modifier_key(int key) {
    switch (key) {
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return true;
        default:
            return false;
    }
}

// The modifiers in force after a modifier key went down or up: some platforms
// report them as they were before the key.
Qt::KeyboardModifiers modifiers_after(const QKeyEvent& e) {
    Qt::KeyboardModifiers mods = e.modifiers();
    Qt::KeyboardModifier changed = Qt::NoModifier;
    switch (e.key()) {
        case Qt::Key_Control:
            changed = Qt::ControlModifier;
            break;
        case Qt::Key_Shift:
            changed = Qt::ShiftModifier;
            break;
        case Qt::Key_Alt:
            changed = Qt::AltModifier;
            break;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            changed = Qt::MetaModifier;
            break;
        default:
            return mods;
    }
    mods.setFlag(changed, e.type() == QEvent::KeyPress);
    return mods;
}

}  // namespace

// What a key does in the view, decided without acting, so that the shortcut
// override and the key press agree.
TerminalView::KeyRoute TerminalView::route_key(const QKeyEvent& e) const {
    if (is_global_shortcut(e)) return {KeyRoute::None};
    if (context_menu && e.key() == Qt::Key_Escape) return {KeyRoute::CloseMenu};
    if (is_ctrl_shift(e, Qt::Key_F)) return {KeyRoute::OpenFind};
    if (is_ctrl_shift(e, Qt::Key_C)) return {KeyRoute::Copy};
    if (is_ctrl_shift(e, Qt::Key_V)) return {find_open ? KeyRoute::PasteIntoFind : KeyRoute::Paste};
    const auto mods = e.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier), alt = mods.testFlag(Qt::AltModifier);
    const bool super = mods.testFlag(Qt::MetaModifier), shift = mods.testFlag(Qt::ShiftModifier);
    if (find_open) {
        switch (e.key()) {
            case Qt::Key_Up:
                if (!ctrl && !alt && !super) return {KeyRoute::FindPrev};
                break;
            case Qt::Key_Down:
                if (!ctrl && !alt && !super) return {KeyRoute::FindNext};
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return {shift ? KeyRoute::FindPrev : KeyRoute::FindNext};
            case Qt::Key_Escape:
                return {KeyRoute::FindClose};
            case Qt::Key_Backspace:
                if (alt || super) return {KeyRoute::FindClearQuery};
                break;
            default:
                break;
        }
        if (is_find_edit_key(e)) return {KeyRoute::FindEdit};
    }
    const bool printable = has_printable(e.text());
    // Alt held over a key whose text Alt left alone (or that types nothing), or with Ctrl
    // or Super, is the user asking for Meta (Alt+B, Alt+Backspace, Ctrl+Alt+D in a shell),
    // also with optionAsMeta off; that setting is for keyboards whose Alt (Option) key
    // composes characters. encode_key puts ESC before what the key sends without Alt.
    const bool alt_composed = alt && printable && !alt_left_text_alone(e);
    const bool meta = alt && (ctrl || super || option_as_meta || !alt_composed);
    // In application keypad mode with NumLock off, the keypad's Enter and operators send
    // their own sequences rather than their text.
    const bool keypad_application =
        mods.testFlag(Qt::KeypadModifier) && !num_lock_on(e) && (emulator_mode() & vt::mode::APP_KEYPAD);
    if (printable && !ctrl && !super && !meta && !keypad_application) return {KeyRoute::Text};
    if (find_open) return {KeyRoute::Ignore};
    KeyStroke stroke = key_stroke_from_qt(e.key(), mods, e.text(), num_lock_on(e));
    if (alt_composed) stroke.text.reset();  // Meta with the key itself, not what Alt composed
    auto bytes = encode_key(stroke, emulator_mode());
    if (!bytes) return {KeyRoute::None};
    return {KeyRoute::Encoded, std::move(*bytes)};
}

bool TerminalView::on_key_down(const QKeyEvent& e) {
    KeyRoute route = route_key(e);  // decided with the menu still open: Escape only closes it
    if (context_menu) {
        context_menu.reset();
        notify();
    }
    switch (route.kind) {
        case KeyRoute::None:
            return false;
        case KeyRoute::CloseMenu:
            break;
        case KeyRoute::OpenFind:
            open_find();
            break;
        case KeyRoute::Copy:
            copy_selection();
            break;
        case KeyRoute::Paste:
            paste_clipboard();
            break;
        case KeyRoute::PasteIntoFind: {
            const QString clip = QApplication::clipboard()->text();
            if (!clip.isEmpty()) {
                const std::string line = clipboard_line_for_find(clip.toStdString());
                if (!line.empty()) find_insert(QString::fromStdString(line));
            }
            notify();
            break;
        }
        case KeyRoute::FindPrev:
            on_find_prev();
            break;
        case KeyRoute::FindNext:
            on_find_next();
            break;
        case KeyRoute::FindClose:
            on_find_close();
            break;
        case KeyRoute::FindClearQuery:
            find_query.clear();
            find_caret = find_anchor = 0;
            find(true);
            notify();
            break;
        case KeyRoute::FindEdit:
            find_edit_key(e);
            break;
        case KeyRoute::Text:
            // Without an input method composing, the platform delivers typed text
            // with the key; it takes the input method's commit path.
            insert_text(e.text());
            break;
        case KeyRoute::Ignore:
            break;
        case KeyRoute::Encoded:
            reset_to_bottom();
            write_to_pty(route.bytes, InputSource::Key);
            notify();
            break;
    }
    return true;
}

bool TerminalView::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting keeps a key from the application's shortcuts; keys the view
        // leaves alone go to them. Either way a key closes the context menu.
        auto* ke = static_cast<QKeyEvent*>(e);
        const KeyRoute::Kind kind = route_key(*ke).kind;
        const bool keep = kind != KeyRoute::None && kind != KeyRoute::Text;
        if (!keep && context_menu && !is_modifier_key(ke->key())) {
            context_menu.reset();
            notify();
        }
        ke->setAccepted(keep);
        return true;
    }
    return QWidget::event(e);
}

bool TerminalView::focusNextPrevChild(bool) {
    return false;
}  // Tab and Shift+Tab belong to the shell

void TerminalView::keyPressEvent(QKeyEvent* e) {
    if (is_modifier_key(e->key())) {
        e->ignore();
        return;
    }
    e->setAccepted(on_key_down(*e));
}

// Modifier keys pressed anywhere in a view's window: Ctrl over a resting pointer shows
// or hides the link under it. One filter on the application serves every view, so that
// an event costs one filter call however many views there are.
class ModifierKeyRelay : public QObject {
public:
    static ModifierKeyRelay* instance(bool create) {
        static QPointer<ModifierKeyRelay> relay;
        if (!relay && create && qApp) {
            relay = new ModifierKeyRelay(qApp);
            qApp->installEventFilter(relay);
        }
        return relay;
    }

    std::vector<TerminalView*> views;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const auto type = e->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (!is_modifier_key(ke->key()) || ke->isAutoRepeat()) return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        const Qt::KeyboardModifiers mods = modifiers_after(*ke);
        // By index: a view that went meanwhile has left the list.
        for (size_t i = 0; i < views.size(); ++i) {
            TerminalView* view = views[i];
            if (view->wants_modifier_keys() && view->window() == window) view->on_modifiers_changed(mods);
        }
        return false;
    }

private:
    using QObject::QObject;
};

void TerminalView::watch_modifier_keys(TerminalView* view) {
    if (auto* relay = ModifierKeyRelay::instance(true)) relay->views.push_back(view);
}

void TerminalView::unwatch_modifier_keys(TerminalView* view) {
    if (auto* relay = ModifierKeyRelay::instance(false)) std::erase(relay->views, view);
}

}  // namespace korvid
