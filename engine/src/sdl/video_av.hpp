#pragma once
// Video decoding with libavformat / libavcodec / libswscale.

#include <memory>
#include <string>

#include "engine/native.hpp"

namespace engine::sdl {

// Opens a video file; on failure returns null and says why in `error`.
std::unique_ptr<VideoSource> openVideo(const std::string& file, std::string& error);

}  // namespace engine::sdl
