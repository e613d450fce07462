#include "updater/feed.h"

namespace korvid::updater {

Result<Feed> parse_feed(std::string_view) {
    return Error("not built yet");
}
bool is_newer_version(std::string_view, std::string_view) {
    return false;
}
const FeedFile* choose_file(const std::vector<FeedFile>& files) {
    return files.empty() ? nullptr : &files[0];
}
std::string trim_base(std::string_view base) {
    return std::string(base);
}
std::string feed_address(std::string_view base, std::int64_t) {
    return std::string(base);
}
std::string file_address(std::string_view, std::string_view url) {
    return std::string(url);
}
std::string update_base_url() {
    return {};
}
UpdateCheckResult check_for_update(const std::string&, const CheckOptions&) {
    return Error("not built yet");
}

}  // namespace korvid::updater
