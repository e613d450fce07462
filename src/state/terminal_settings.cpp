/*
 * Translates the stored terminal settings and the theme into what a terminal view takes. A
 * configuration is built afresh from both, with the font family and the cursor byte worked out by
 * their own functions, and is then moved into a running view. The option-as-meta and
 * copy-on-select flags are not part of that configuration, so they are passed beside it.
 */
#include "state/terminal_settings.h"

#include "assets/fonts.h"
#include "model/text_limits.h"
#include "terminal-view/widgets/view.h"

namespace korvid {

std::string terminal_font_family(const TerminalSettings& terminal) {
    switch (terminal.font) {
        case FontChoice::GeistMono:
            return std::string(kBundledFontFamily);
        case FontChoice::Custom: {
            std::string family = trim_unicode(terminal.custom_font_family);
            // The test comes after the trim, so a family typed as blanks alone falls back as well.
            return family.empty() ? kSystemMonospaceFamily : family;
        }
        case FontChoice::System:
            break;
    }
    return kSystemMonospaceFamily;
}

std::uint8_t cursor_shape_byte(CursorStyle style) {
    switch (style) {
        case CursorStyle::Block:
            return 0;
        case CursorStyle::Underline:
            return 1;
        case CursorStyle::Bar:
            return 2;
    }
    // Reached just by a value outside the enumerators, which then counts as a block.
    return 0;
}

TerminalConfig terminal_config_from_settings(const TerminalSettings& terminal, const Theme& theme) {
    TerminalConfig config;
    config.font_family = terminal_font_family(terminal);
    config.cols = 80;
    config.rows = 24;
    config.scrollback = terminal.scrollback;
    config.padding = {8.0f, 8.0f, 8.0f, 8.0f};
    config.palette = theme.terminal_palette();
    config.font_size = float(terminal.font_size);
    config.line_height = float(terminal.line_height);
    config.cursor_blink = terminal.cursor_blink;
    config.cursor_shape = cursor_shape_byte(terminal.cursor_style);
    return config;
}

void reconfigure_terminal_view(TerminalView& view, TerminalConfig config, bool option_as_meta,
                               bool copy_on_select) {
    view.apply_config(std::move(config));
    view.option_as_meta = option_as_meta;
    view.copy_on_select = copy_on_select;
}

}  // namespace korvid
