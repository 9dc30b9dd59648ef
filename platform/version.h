// The program's version.
#pragma once

namespace tavo {

// Version shown in captions ("TAVO 1.5").
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 5;
// Revision number (the build shown under the version on the splash and in the report).
inline constexpr int kVersionRevision = 0;

}  // namespace tavo
