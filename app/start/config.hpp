#pragma once
// The engine configuration the game is made for.

namespace zintara::config {

// Upright, the content area is 384 wide and 512 high; the game runs in landscape, so every
// position is in a 512 x 384 area.
inline constexpr double kContentWidth = 512;
inline constexpr double kContentHeight = 384;
inline constexpr int kFps = 60;
inline constexpr bool kAntiAliasing = true;
// Pictures: "@2x" from a scale of 1.5, "@4x" from 3.
inline constexpr double kScale2x = 1.5, kScale4x = 3.0;
inline constexpr const char* kAppVersion = "1.5.0";
inline constexpr const char* kBuildMode = "release";

}  // namespace zintara::config
