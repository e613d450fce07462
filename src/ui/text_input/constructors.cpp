// The text fields of the program, one constructor per place that makes one. A field
// whose text is stored holds no more than the store keeps, counted the way the store
// counts it, so what the user sees is what is saved.

#include "model/settings.h"
#include "model/store_data.h"
#include "ui/text_input/text_input.h"

namespace korvid {

TextInput* new_workspace_name_input(const std::string& name, QWidget* parent) {
    auto* input = new TextInput(name, QStringLiteral("Name"), false, true, parent);
    input->set_max_length(kMaxNameChars, LengthUnit::Characters);
    return input;
}

TextInput* new_pane_name_input(const std::string& name, std::size_t position, QWidget* parent) {
    auto* input = new TextInput(name, QStringLiteral("Terminal %1").arg(position), false, true, parent);
    input->set_max_length(kMaxNameChars, LengthUnit::Characters);
    return input;
}

TextInput* new_pane_note_input(const std::string& note, QWidget* parent) {
    auto* input = new TextInput(note, QStringLiteral("What are you working on? Where did you leave off?"),
                                true, false, parent);
    input->set_rows(4);
    input->set_max_length(kMaxNoteChars, LengthUnit::Characters);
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
    auto* input = new TextInput(value, settings_placeholder(id), false, false, parent);
    // The settings keep these texts up to a number of UTF-8 bytes.
    const std::size_t most = id == "shell"             ? Settings::kShellMaxBytes
                             : id == "start_directory" ? Settings::kStartDirectoryMaxBytes
                                                       : Settings::kCustomFontFamilyMaxBytes;
    input->set_max_length(most, LengthUnit::Bytes);
    return input;
}

}  // namespace korvid
