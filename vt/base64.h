#pragma once
// Base64 decoding of OSC 52 payloads.

#include <optional>
#include <string>
#include <string_view>

namespace vt {

// Standard alphabet; padding optional; nullopt on any other character.
std::optional<std::string> base64_decode(std::string_view in);

}  // namespace vt
