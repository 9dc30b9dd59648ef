// A load case whose solve gave up (an iteration limit, an entry the solver cannot take, a
// numerical failure, an optimum that failed its check) has no factor, yet its factor may lie
// below every other case's: on every road it is named critical before any factor (after a case
// unstable under its own weight), and its reason says that the bridge's factor is not decided.
// A locked case (no mechanism of its vehicle does work) and a case without live load are no
// such case: neither can have the lowest factor.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

inline constexpr std::string_view kUndecidedNote =
    " - the load factor of the bridge is not decided";

// The reason of a case whose solve gave up, with the note that the bridge's factor is not
// decided (once).
inline std::string undecided_text(std::string_view reason)
{
    std::string text(reason);
    if (!text.ends_with(kUndecidedNote)) text += kUndecidedNote;
    return text;
}

// Whether `message` is the reason of a case whose solve gave up.
inline bool factor_undecided(std::string_view message)
{
    return message.ends_with(kUndecidedNote);
}

}  // namespace tavo
