// Run-time errors of the analysis code. Each carries its kind so the handler that owns it
// can choose its message, as the procedures' error handlers do.
#pragma once

#include <stdexcept>
#include <string>

namespace tavo {

enum class ErrorKind { subscript, overflow, division_by_zero, invalid_argument, file };

// `text` with each control byte other than tab, line feed and carriage return written as
// "\x" and two hex digits ("\x00" for a NUL): a message quoting a damaged value keeps all of
// it, since what() ends at the first NUL.
inline std::string escaped_control_bytes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 0x20 && c != 0x7F) || c == '\t' || c == '\n' || c == '\r') {
            out += ch;
            continue;
        }
        constexpr char kHex[] = "0123456789ABCDEF";
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0x0Fu];
    }
    return out;
}

class TavoError : public std::runtime_error {
public:
    TavoError(ErrorKind kind, const std::string& what)
        : std::runtime_error(escaped_control_bytes(what)), kind_(kind)
    {
    }
    ErrorKind kind() const noexcept { return kind_; }

private:
    ErrorKind kind_;
};

[[noreturn]] inline void raise_error(ErrorKind kind, const std::string& what)
{
    throw TavoError(kind, what);
}

}  // namespace tavo
