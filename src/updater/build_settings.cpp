#include "updater/build_settings.h"

#include "core/version.h"

// KORVID_UPDATE_FEED_URL and KORVID_PRODUCT_PAGE_URL come from the CMake cache
// variables of the same names, for this file only.
#ifndef KORVID_UPDATE_FEED_URL
#define KORVID_UPDATE_FEED_URL ""
#endif
#ifndef KORVID_PRODUCT_PAGE_URL
#define KORVID_PRODUCT_PAGE_URL ""
#endif

namespace korvid::updater {

std::string own_version() {
    return kVersion;
}
std::string built_in_feed_url() {
    return KORVID_UPDATE_FEED_URL;
}
std::string product_page_url() {
    return KORVID_PRODUCT_PAGE_URL;
}

}  // namespace korvid::updater
