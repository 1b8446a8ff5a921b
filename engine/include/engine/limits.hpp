#pragma once
// Limits on what the game takes from its documents folder and from the network.

#include <cstddef>

namespace engine {

// The largest document (saved settings, the promotion kit's settings) the game reads.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{8} << 20;  // 8 MiB
// The deepest nesting of arrays and objects a JSON document may have.
inline constexpr int kMaxDocumentDepth = 64;

}  // namespace engine
