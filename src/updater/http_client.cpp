#include "updater/http_client.h"

namespace korvid::updater {

std::optional<HttpFailure> http_get(const std::string&, const HttpOptions&,
                                    const std::function<Status(const HttpResponse&)>&,
                                    const std::function<Status(std::string_view)>&) {
    return HttpFailure{HttpFailure::Stage::Request, Error("not built yet")};
}

Status check_transport(const std::string&) {
    return Error("not built yet");
}

bool is_loopback_host(std::string_view) {
    return false;
}

}  // namespace korvid::updater
