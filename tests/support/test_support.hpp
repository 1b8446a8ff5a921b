#pragma once
// Shared helpers of the engine and app tests: scratch folders, fixture files, a fresh engine.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.hpp"

namespace testing_support {

// A scratch folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A PNG of one colour (RGBA), creating folders as needed.
void writePng(const std::filesystem::path& file, int w, int h, unsigned rgba = 0xFFFFFFFF);
// A 16-bit mono WAV of a sine tone.
void writeWav(const std::filesystem::path& file, double seconds, int rate = 44100);
void writeText(const std::filesystem::path& file, const std::string& text);
std::string readText(const std::filesystem::path& file);

// An engine on scratch folders, with an in-memory trace and a fixed wall clock.
struct TestEngine {
  TempDir resources, documents;
  std::unique_ptr<engine::Engine> engine;
  engine::Engine* operator->() { return engine.get(); }
  engine::Engine& operator*() { return *engine; }
};
std::unique_ptr<TestEngine> makeTestEngine(int screenW = 1024, int screenH = 768, bool platformServices = false);

// The build's resource folder (generated content), for tests that use the real files.
std::filesystem::path builtResources();

// A copy of a resource folder made of links to its files, in which a test replaces or leaves
// out files without touching the build's own.
class ResourceCopy {
 public:
  explicit ResourceCopy(const std::filesystem::path& from = builtResources());
  const std::filesystem::path& path() const { return dir_.path(); }
  // Leaves out every file whose path inside the folder matches a shell pattern, in which "*"
  // also matches "/" ("Images/UI/dimBackdropWide*.png", "*.png"); returns how many.
  int remove(const std::string& pattern);
  // Puts a file of its own in the place of one (or where there was none).
  void replace(const std::string& relative, const std::string& content);

 private:
  TempDir dir_;
};

}  // namespace testing_support
