#pragma once
// Video decoding with libavformat / libavcodec / libswscale.
//
// The decoder lives in a module of its own (libzintara_video.so beside the executable), loaded
// the first time it is needed: libav and the codec libraries it brings take longer to load
// than the rest of the game together, and only the promotion window plays a video. A window
// run loads it in the background after its first frame.

#include <memory>
#include <string>

#include "engine/native.hpp"

namespace engine::sdl {

// Opens a video file; on failure returns null and says why in `error`.
std::unique_ptr<VideoSource> openVideo(const std::string& file, std::string& error);
// Loads the decoder module now (any thread); false when it cannot be found or loaded.
bool loadVideoModule();

}  // namespace engine::sdl
