#include "core/error.h"

#include <cstring>

namespace korvid {

Error Error::context(std::string message) const& {
    Error copy = *this;
    return std::move(copy).context(std::move(message));
}

Error Error::context(std::string message) && {
    Error out(std::move(message));
    out.causes_.reserve(causes_.size() + 1);
    out.causes_.push_back(std::move(message_));
    for (auto& c : causes_) out.causes_.push_back(std::move(c));
    return out;
}

std::string Error::format_chain() const {
    std::string out = message_;
    for (const auto& c : causes_) {
        out += ": ";
        out += c;
    }
    return out;
}

Error errno_error(const std::string& what, int err) {
    return Error(std::strerror(err)).context(what);
}

}  // namespace korvid
