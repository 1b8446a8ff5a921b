#pragma once
// Limits on what the game takes from its documents folder, the network, its command line and
// its input scripts.

#include <cstddef>

namespace engine {

// The largest document (saved settings, the promotion kit's settings) the game reads.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{8} << 20;  // 8 MiB
// The deepest nesting of arrays and objects a JSON document may have.
inline constexpr int kMaxDocumentDepth = 64;

// The latest engine time, in ms, that a command line or a script may name (about 31 years):
// far more than any run needs, far less than engine time can hold.
inline constexpr double kMaxEngineMs = 1e12;

}  // namespace engine
