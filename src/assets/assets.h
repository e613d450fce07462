#pragma once
// The images korvid carries inside its executable: fifteen interface icons and
// the three layers of the brand mark. Views ask for them by path; nothing is
// read from disk.

#include <QByteArray>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvid {

class Assets {
public:
    static constexpr std::size_t count = 18;

    // Every path served, icons first (in the order the views know them), then the brand images.
    static const std::array<std::string_view, count>& paths();

    // The file's bytes when path is exactly one of paths() (byte for byte, case-sensitive,
    // no leading slash); none otherwise. The bytes point into the executable's embedded
    // data and stay valid for the life of the program.
    static std::optional<QByteArray> load(std::string_view path);

    // The asset source offers no listing: always empty.
    static std::vector<std::string> list(std::string_view path);
};

// Makes sure the embedded resource table is linked in and registered. Idempotent.
void init_embedded_resources();

// The bytes of an embedded resource (":/" + name) without a copy, or none when missing.
std::optional<QByteArray> embedded_resource(std::string_view name);

}  // namespace korvid
