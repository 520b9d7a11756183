#pragma once
// The framework's error types. Misuse of a framework class throws one of these
// with a fixed message; game code does not catch them.
#include <stdexcept>
#include <string>

namespace Tolvar::Core {

/// A bad argument. what() is the fixed message; the parameter is named apart.
class ArgumentException : public std::invalid_argument {
public:
    explicit ArgumentException(const std::string& message, std::string paramName = {})
        : std::invalid_argument(message), paramName_(std::move(paramName)) {}
    const std::string& ParamName() const noexcept { return paramName_; }
private:
    std::string paramName_;
};

/// An empty reference where one is required; what() names the parameter.
class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(const std::string& paramName)
        : ArgumentException("Value cannot be null. (Parameter '" + paramName + "')", paramName) {}
};

/// A call that is not valid in the object's current state.
class InvalidOperationException : public std::logic_error {
public:
    explicit InvalidOperationException(const std::string& message) : std::logic_error(message) {}
};

/// A value read as a type it does not hold.
class InvalidCastException : public std::logic_error {
public:
    explicit InvalidCastException(const std::string& message) : std::logic_error(message) {}
};

/// A lookup of a key that was never added.
class KeyNotFoundException : public std::out_of_range {
public:
    explicit KeyNotFoundException(const std::string& message) : std::out_of_range(message) {}
};

} // namespace Tolvar::Core
