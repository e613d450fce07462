#pragma once
// Values fixed when korvid is built.

#include <string>

namespace korvid::updater {

// The program's own version, "0.2.3" style.
std::string own_version();
// The feed's built-in base address; empty when the build gave none.
std::string built_in_feed_url();
// The product's web page, opened when an update is asked for outside an
// AppImage; empty when the build gave none.
std::string product_page_url();

}  // namespace korvid::updater
