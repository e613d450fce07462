#pragma once
// What the application holds of the self-updater: the state of checks and
// installs, and the update the last check offered.

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace korvid {

struct UpdateInfo {
    std::string version;  // the feed's version text
    std::string notes;    // release notes
    std::string url;      // absolute download address
    std::string sha512;   // expected digest, standard padded Base64
    bool operator==(const UpdateInfo&) const = default;
};

struct UpdateStatus {
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Checking {
        bool operator==(const Checking&) const = default;
    };
    struct UpToDate {
        bool operator==(const UpToDate&) const = default;
    };
    struct Available {
        std::string version;
        std::string notes;
        bool operator==(const Available&) const = default;
    };
    struct Downloading {
        std::uint8_t percent = 0;  // 0..=100
        bool operator==(const Downloading&) const = default;
    };
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };

    std::variant<Idle, Checking, UpToDate, Available, Downloading, Failed> value;

    UpdateStatus() = default;
    template <class T>
        requires std::is_constructible_v<decltype(value), T>
    UpdateStatus(T v) : value(std::move(v)) {}

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&value);
    }
    bool operator==(const UpdateStatus&) const = default;
};

}  // namespace korvid
