// Run-time errors of the analysis code. Each carries its kind so the handler that owns it
// can choose its message, as the procedures' error handlers do.
#pragma once

#include <stdexcept>
#include <string>

namespace tavo {

enum class ErrorKind { subscript, overflow, division_by_zero, invalid_argument, file };

class TavoError : public std::runtime_error {
public:
    TavoError(ErrorKind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    ErrorKind kind() const noexcept { return kind_; }

private:
    ErrorKind kind_;
};

[[noreturn]] inline void raise_error(ErrorKind kind, const std::string& what)
{
    throw TavoError(kind, what);
}

}  // namespace tavo
