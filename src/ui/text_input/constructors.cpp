// The text fields of the program, one constructor per place that makes one.

#include "ui/text_input/text_input.h"

namespace korvid {

TextInput* new_workspace_name_input(const std::string& name, QWidget* parent) {
    return new TextInput(name, QStringLiteral("Name"), false, true, parent);
}

TextInput* new_pane_name_input(const std::string& name, std::size_t position, QWidget* parent) {
    return new TextInput(name, QStringLiteral("Terminal %1").arg(position), false, true, parent);
}

TextInput* new_pane_note_input(const std::string& note, QWidget* parent) {
    auto* input = new TextInput(note, QStringLiteral("What are you working on? Where did you leave off?"),
                                true, false, parent);
    input->set_rows(4);
    return input;
}

TextInput* new_process_filter_input(QWidget* parent) {
    return new TextInput(std::string(), QStringLiteral("Filter by name"), false, false, parent);
}

QString settings_placeholder(const std::string& id) {
    if (id == "shell") return QStringLiteral("Login shell");
    if (id == "start_directory") return QStringLiteral("Home folder");
    return QStringLiteral("Font name");
}

TextInput* new_settings_text_input(const std::string& id, const std::string& value, QWidget* parent) {
    return new TextInput(value, settings_placeholder(id), false, false, parent);
}

}  // namespace korvid
