#pragma once
// Errors raised by game and engine code; the message is the text the caller sees and logs.
#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

class NullReferenceException : public Exception {
public:
    explicit NullReferenceException(const std::string& m = "Object reference not set to an instance of an object")
        : Exception(m) {}
};

class InvalidOperationException : public Exception {
public:
    using Exception::Exception;
};

class ArgumentException : public Exception {
public:
    using Exception::Exception;
};

class ArgumentNullException : public ArgumentException {
public:
    using ArgumentException::ArgumentException;
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    using ArgumentException::ArgumentException;
};

class KeyNotFoundException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace platform
