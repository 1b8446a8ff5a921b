#pragma once
// The display: the stage, the factories of display objects, picture and font look-up, the
// screen metrics and hit-testing.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display.hpp"
#include "engine/metrics.hpp"

namespace engine {

class Files;

// One object to draw, in drawing order, with its full transform and effective colour.
struct DrawItem {
  const DisplayObject* object = nullptr;
  Affine transform;  // local (centred) to content
  Color color;       // fill or tint, with alpha = own fill alpha x effective alpha
};

class Display {
 public:
  Display(Files& files, int pixelWidth, int pixelHeight);

  Group& stage() { return *stage_; }
  const Group& stage() const { return *stage_; }
  const std::shared_ptr<Group>& stagePtr() const { return stage_; }

  // Factories. A null parent means the stage; the new object goes on top.
  std::shared_ptr<Group> newGroup(Group* parent = nullptr);
  // A picture drawn at an explicit content size, in the density the screen asks for
  // ("@2x"/"@4x" beside the plain file). A missing file gives a blank picture (and a log
  // line): it draws nothing but keeps its size, so its touches, its transitions and whatever
  // waits on them go on as if it were there.
  std::shared_ptr<Image> newImageRect(Group* parent, std::string_view path, double w, double h,
                                      BaseDir base = BaseDir::resource);
  // A picture at its natural size (pixels of the plain file = content units).
  std::shared_ptr<Image> newImage(Group* parent, std::string_view path, BaseDir base = BaseDir::resource);
  std::shared_ptr<Text> newText(Group* parent, const TextOptions& opts);
  std::shared_ptr<Rect> newRect(Group* parent, double x, double y, double w, double h);

  // Screen size in pixels; the content scaling follows it.
  void setScreenSize(int pixelWidth, int pixelHeight, SafeInsets insets = {});
  const ScreenMetrics& metrics() const { return metrics_; }

  // The file a picture name resolves to at the current density, and that density (1, 2, 4).
  struct ResolvedImage {
    std::filesystem::path file;
    int density = 1;
  };
  std::optional<ResolvedImage> resolveImage(std::string_view path, BaseDir base) const;

  // Fonts: the font map ("fontmap.json" in the resource folder) names the file of each font
  // name; a name that is missing from it is tried as a file name, with and without ".ttf",
  // then the map's other spellings of it, then the default font.
  void loadFontMap();
  void setFontAlias(const std::string& name, const std::string& file) { fontMap_[name] = file; }
  std::string resolveFont(const std::string& name) const;
  void setTextMeasurer(TextMeasurer* m) { services_->measurer = m; }
  TextMeasurer* textMeasurer() const { return services_->measurer; }

  // Touch candidates under a content point: shown objects with a touch listener, topmost first.
  std::vector<ObjectPtr> touchCandidates(Point p) const;
  // The topmost shown object whose name is exactly `name`.
  ObjectPtr findByName(std::string_view name) const;
  // Everything to draw, bottom first.
  std::vector<DrawItem> drawList() const;

  // Touch focus: while set, every touch of that id goes to the object.
  void setFocus(const ObjectPtr& obj, int touchId = 0);
  ObjectPtr focus(int touchId = 0) const;

  bool statusBarHidden = false;

 private:
  template <class T>
  std::shared_ptr<T> attach(Group* parent, std::shared_ptr<T> obj) {
    (parent ? parent : stage_.get())->insert(obj);
    return obj;
  }

  Files& files_;
  std::shared_ptr<Group> stage_;
  ScreenMetrics metrics_;
  std::shared_ptr<DisplayServices> services_;
  std::map<std::string, std::string> fontMap_;
  std::string defaultFont_;
  std::map<int, std::weak_ptr<DisplayObject>> focus_;
};

// Reads width and height from a PNG file's header.
std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& file);

}  // namespace engine
