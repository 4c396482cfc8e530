#pragma once
#include <optional>
#include <string>
#include <utility>

namespace torvan {

namespace detail {
/// Reading the value of a failed result is a bug in the caller, never a data error: it logs the
/// failure's message and stops the program rather than read a value that is not there.
[[noreturn]] void ReadOfFailedResult(const std::string& error);
}  // namespace detail

/// A value, or the message saying why there is none. Used where files and data can be wrong.
template <class T>
class Result {
public:
    static Result Ok(T value) { return Result(std::move(value), {}); }
    static Result Fail(std::string message) { return Result(std::nullopt, std::move(message)); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    /// Only for a result that is ok(); asking a failed one stops the program with its message.
    const T& value() const {
        if (!value_) detail::ReadOfFailedResult(error_);
        return *value_;
    }
    T& value() {
        if (!value_) detail::ReadOfFailedResult(error_);
        return *value_;
    }
    const std::string& error() const { return error_; }

private:
    Result(std::optional<T> v, std::string e) : value_(std::move(v)), error_(std::move(e)) {}
    std::optional<T> value_;
    std::string error_;
};

}  // namespace torvan
