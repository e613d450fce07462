#pragma once
// What the self-updater produces: the update a feed offers, the state of a
// check or install, and the cells its jobs share with the application.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "core/error.h"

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
    requires std::is_constructible_v<decltype(value), T> UpdateStatus(T v) : value(std::move(v)) {}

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

// The percent (0..=100) a running download has reached: written by the
// download job, read on the UI thread while the download runs.
using ProgressCell = std::shared_ptr<std::atomic<std::uint8_t>>;

// Set when the application ends, so that no transfer keeps it waiting.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// What a check found: nothing newer (an empty optional), an offered update,
// or an error.
using UpdateCheckResult = Result<std::optional<UpdateInfo>>;

}  // namespace korvid
