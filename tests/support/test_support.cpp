/*
 * Gives tests throwaway directories, small generated files and an engine set up to run on them.
 * The writers create missing parent directories first, so a test can name a nested path straight
 * away. A resource copy is a tree of real directories holding links to the source files, so a test
 * can drop or replace files in it while the source tree stays as it was.
 */
#include "test_support.hpp"

#include <fnmatch.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
  static std::mt19937_64 rng{std::random_device{}()};
  path_ = fs::temp_directory_path() / ("zintara-test-" + std::to_string(rng()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // The error code overload keeps a failed cleanup from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// The colour is packed with red in the high byte and alpha in the low one: 0xFF0000FF is opaque
// red.
void writePng(const fs::path& file, int w, int h, unsigned rgba) {
  fs::create_directories(file.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_FillRect(s, nullptr, rgba);
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
}

void writeWav(const fs::path& file, double seconds, int rate) {
  fs::create_directories(file.parent_path());
  const std::uint32_t n = static_cast<std::uint32_t>(seconds * rate);
  std::vector<std::int16_t> pcm(n);
  for (std::uint32_t i = 0; i < n; ++i) pcm[i] = static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate));
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8 leading bytes: 8000 mono 16-bit samples give 16000 data
  // bytes and 16036 here.
  u32(36 + n * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(n * 2);
  out.write(reinterpret_cast<char*>(pcm.data()), n * 2);
}

void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::unique_ptr<TestEngine> makeTestEngine(int screenW, int screenH, bool platformServices) {
  auto t = std::make_unique<TestEngine>();
  engine::EngineConfig c;
  c.resourceDir = t->resources.path();
  c.documentsDir = t->documents.path();
  c.screenWidth = screenW;
  c.screenHeight = screenH;
  c.epoch = 1767225600;
  c.captureTrace = true;
  c.system.environment = "simulator";
  t->engine = platformServices ? engine::makeEngine(c) : std::make_unique<engine::Engine>(c);
  return t;
}

fs::path builtResources() { return ZINTARA_TEST_RESOURCES; }

ResourceCopy::ResourceCopy(const fs::path& from) {
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = it->path().lexically_relative(from);
    // The walk meets a directory before its contents, so each link's parent already exists.
    if (it->is_directory()) fs::create_directories(dir_ / rel.string());
    else fs::create_symlink(fs::absolute(it->path()), dir_ / rel.string());
  }
}

// Matches are gathered first and deleted afterwards, so the tree doesn't change under the
// iterator. With no flags, `*` also matches slashes: `*.png` takes in `a/b.png`. Returns the
// number of matches, 0 if none.
int ResourceCopy::remove(const std::string& pattern) {
  std::vector<fs::path> gone;
  for (auto it = fs::recursive_directory_iterator(dir_.path()); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory()) continue;
    const std::string rel = it->path().lexically_relative(dir_.path()).string();
    if (fnmatch(pattern.c_str(), rel.c_str(), 0) == 0) gone.push_back(it->path());
  }
  for (const auto& p : gone) fs::remove(p);
  return static_cast<int>(gone.size());
}

void ResourceCopy::replace(const std::string& relative, const std::string& content) {
  // The link has to go first, or the write would follow it and overwrite the source file.
  fs::remove(dir_ / relative);
  writeText(dir_ / relative, content);
}

}  // namespace testing_support
