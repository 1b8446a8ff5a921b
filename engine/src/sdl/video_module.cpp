/*
 * Loads the video decoder module at most once per process and forwards requests to its entry
 * point. Both public functions go through the same once_flag, so an openVideo() call made during a
 * background load waits for it to finish.
 */
#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/log.hpp"
#include "sdl/video_av.hpp"

namespace engine::sdl {

namespace {

using OpenFn = VideoSource* (*)(const std::string&, std::string&);

// After load(), a null open means failure, and error says why.
struct Module {
  std::once_flag once;
  OpenFn open = nullptr;
  std::string error;
};

Module& module() {
  static Module m;
  return m;
}

void load(Module& m) {
  // Beside the executable (a build or an installed game), else where the build made it.
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::vector<std::string> tried;
  if (!ec) tried.push_back((exe.parent_path() / "libzintara_video.so").string());
  tried.push_back(ZINTARA_VIDEO_MODULE);
  for (const auto& path : tried) {
    if (!std::filesystem::exists(path, ec)) continue;
    // RTLD_NOW makes missing symbols fail here instead of during playback. The handle stays open
    // because m.open points into the module.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      m.error = dlerror();
      continue;
    }
    m.open = reinterpret_cast<OpenFn>(dlsym(h, "zintaraOpenVideo"));
    if (m.open) return;
    m.error = "no entry point in " + path;
  }
  if (m.error.empty()) m.error = "the video module libzintara_video.so is missing";
  log::warn("video cannot be played: " + m.error);
}

}  // namespace

bool loadVideoModule() {
  Module& m = module();
  // A failed load is final: later calls return false without searching again.
  std::call_once(m.once, [&] { load(m); });
  return m.open != nullptr;
}

std::unique_ptr<VideoSource> openVideo(const std::string& file, std::string& error) {
  if (!loadVideoModule()) {
    error = "The video could not be opened: " + module().error;
    return nullptr;
  }
  return std::unique_ptr<VideoSource>(module().open(file, error));
}

}  // namespace engine::sdl
