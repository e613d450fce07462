#pragma once
// Errors as values: a message plus the chain of causes that led to it.
// format() gives the message alone; format_chain() gives "message: cause: cause",
// the form used for one-line diagnostics on standard error.

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace korvid {

class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}

    // Wraps this error as the cause of a new, higher-level message.
    Error context(std::string message) const&;
    Error context(std::string message) &&;

    const std::string& message() const { return message_; }
    const std::vector<std::string>& causes() const { return causes_; }

    std::string format() const { return message_; }
    std::string format_chain() const;

private:
    std::string message_;
    std::vector<std::string> causes_;  // outermost cause first
};

// Builds an error from errno and what was being attempted: "open /x: No such file or directory".
Error errno_error(const std::string& what, int err);

// Result<T>: a value or an Error.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const Error& error() const { return std::get<1>(v_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    std::variant<T, Error> v_;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace korvid
