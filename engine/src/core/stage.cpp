#include "engine/stage.hpp"

#include <fstream>

#include "engine/files.hpp"
#include "engine/json.hpp"
#include "engine/log.hpp"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Fonts that a Debian system has when the resources have none.
const char* const kFallbackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

}  // namespace

// Reads the fixed start of a PNG: an 8-byte signature, the first chunk's length and type, then
// width at byte 16 and height at byte 20. Both are big-endian, so the bytes 0, 0, 1, 64 mean 320.
std::optional<std::pair<int, int>> pngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24];
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(sig, sig + 8, h) || std::string_view(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
    return std::nullopt;
  auto be32 = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
  return std::pair{be32(16), be32(20)};
}

Display::Display(Files& files, int pixelWidth, int pixelHeight)
    : files_(files), stage_(std::make_shared<Group>()), services_(std::make_shared<DisplayServices>()) {
  stage_->isStage_ = true;
  stage_->name = "stage";
  metrics_ = computeMetrics(pixelWidth, pixelHeight);
  services_->resolveFont = [this](const std::string& name) { return resolveFont(name); };
  // The first font that exists becomes the default; if there is none, resolveFont has no default
  // file to offer.
  for (const char* f : kFallbackFonts) {
    std::error_code ec;
    if (fs::is_regular_file(f, ec)) {
      defaultFont_ = f;
      break;
    }
  }
}

void Display::setScreenSize(int pixelWidth, int pixelHeight, SafeInsets insets) {
  // The content size is carried over from the current metrics; only the pixels and insets change.
  metrics_ = computeMetrics(pixelWidth, pixelHeight, metrics_.contentWidth, metrics_.contentHeight, insets);
}

std::shared_ptr<Group> Display::newGroup(Group* parent) { return attach(parent, std::make_shared<Group>()); }

std::optional<Display::ResolvedImage> Display::resolveImage(std::string_view path, BaseDir base) const {
  const std::string p(path);
  const auto dot = p.rfind('.');
  const auto slash = p.rfind('/');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  auto variant = [&](const char* suffix) {
    return hasExt ? p.substr(0, dot) + suffix + p.substr(dot) : p + suffix;
  };
  // The density the screen asks for, else the next lower one that exists.
  const std::string want = metrics_.imageSuffix;
  std::vector<std::pair<const char*, int>> order;
  if (want == "@4x") order = {{"@4x", 4}, {"@2x", 2}, {"", 1}};
  else if (want == "@2x") order = {{"@2x", 2}, {"", 1}};
  else order = {{"", 1}};
  for (auto [suffix, density] : order) {
    auto full = files_.pathFor(*suffix ? variant(suffix) : p, base);
    std::error_code ec;
    // The density belongs to the file that was found, not to the screen, so a plain file on a
    // "@4x" screen reports 1.
    if (full && fs::is_regular_file(*full, ec)) return ResolvedImage{*full, density};
  }
  return std::nullopt;
}

std::shared_ptr<Image> Display::newImageRect(Group* parent, std::string_view path, double w, double h, BaseDir base) {
  auto r = resolveImage(path, base);
  if (!r) {
    log::warn("picture not found: " + std::string(path) + " (its place is kept, drawn as nothing)");
    return attach(parent, std::make_shared<Image>(std::string(path), std::string(), 1, w, h));
  }
  return attach(parent, std::make_shared<Image>(std::string(path), r->file.string(), r->density, w, h));
}

std::shared_ptr<Image> Display::newImage(Group* parent, std::string_view path, BaseDir base) {
  auto r = resolveImage(path, base);
  if (!r) {
    log::warn("picture not found: " + std::string(path));
    return nullptr;
  }
  auto size = pngSize(r->file);
  if (!size) {
    log::warn("not a PNG picture: " + r->file.string());
    return nullptr;
  }
  // Pixels divided by density give content units: a "@2x" file 200 pixels wide is 100 units wide,
  // the same as its plain version at 100 pixels.
  const double w = size->first / static_cast<double>(r->density), h = size->second / static_cast<double>(r->density);
  return attach(parent, std::make_shared<Image>(std::string(path), r->file.string(), r->density, w, h));
}

std::shared_ptr<Text> Display::newText(Group* parent, const TextOptions& o) {
  auto t = std::make_shared<Text>(services_, o.text, o.font, o.fontSize, o.width, o.align);
  t->x = o.x;
  t->y = o.y;
  return attach(parent, t);
}

std::shared_ptr<Rect> Display::newRect(Group* parent, double x, double y, double w, double h) {
  auto r = std::make_shared<Rect>(w, h);
  r->x = x;
  r->y = y;
  return attach(parent, r);
}

void Display::loadFontMap() {
  // Cleared first, so a missing or broken file leaves the map empty, and font names are then tried
  // as files.
  fontMap_.clear();
  auto text = files_.readText("fontmap.json", BaseDir::resource);
  if (!text) return;
  auto j = decodeJson(*text);
  if (!j || !j->is_object()) {
    log::warn("fontmap.json is not a JSON object; using the default font");
    return;
  }
  for (auto& [name, file] : j->items())
    if (file.is_string()) fontMap_[name] = file.get<std::string>();
}

// Tries the exact name in the font map, the name as a file, the name with ".ttf", and last any
// alias that differs only in underscores or that ending. A candidate whose file does not exist is
// passed over, so a stale map entry does not block the later steps.
std::string Display::resolveFont(const std::string& name) const {
  auto existing = [&](const std::string& file) -> std::string {
    if (file.empty()) return {};
    fs::path p(file);
    std::error_code ec;
    // Absolute paths are used as given; relative ones must stay inside the resource folder.
    if (p.is_absolute()) return fs::is_regular_file(p, ec) ? file : std::string();
    auto full = files_.pathFor(file, BaseDir::resource);
    return full && fs::is_regular_file(*full, ec) ? full->string() : std::string();
  };
  if (!name.empty()) {
    if (auto it = fontMap_.find(name); it != fontMap_.end())
      if (auto f = existing(it->second); !f.empty()) return f;
    if (auto f = existing(name); !f.empty()) return f;
    if (auto f = existing(name + ".ttf"); !f.empty()) return f;
    // Other spellings of the same font: "Bimbo JVE", "Bimbo_JVE" and "Bimbo_JVE.ttf".
    auto canon = [](std::string s) {
      if (s.size() > 4 && s.ends_with(".ttf")) s.resize(s.size() - 4);
      for (auto& c : s)
        if (c == '_') c = ' ';
      return s;
    };
    const std::string want = canon(name);
    for (const auto& [alias, file] : fontMap_)
      if (canon(alias) == want)
        if (auto f = existing(file); !f.empty()) return f;
    // Static, so each missing name is reported once per run, however many displays or texts ask
    // for it.
    static std::map<std::string, bool> warned;
    if (!warned[name]) {
      warned[name] = true;
      log::warn("font not found: \"" + name + "\"; using the default font");
    }
  }
  return defaultFont_;
}

std::vector<ObjectPtr> Display::touchCandidates(Point p) const {
  // Holds shared pointers, so the candidates stay alive while Input calls listeners that may
  // change the tree.
  std::vector<ObjectPtr> out;
  // Reverse drawing order: the topmost object first; inside a group its children come before
  // the group itself.
  auto visit = [&](auto&& self, const ObjectPtr& obj) -> void {
    // Returning before the children are visited drops the whole subtree of a hidden or fully
    // transparent group.
    if (!obj->isVisible || obj->alpha <= 0) return;
    if (obj->kind() == ObjectKind::group) {
      auto* g = static_cast<Group*>(obj.get());
      const auto& kids = g->children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) self(self, *it);
    }
    if (obj->hasTouchListener() && obj->hitTest(p)) out.push_back(obj);
  };
  visit(visit, stage_);
  return out;
}

// Skips hidden and fully transparent subtrees, as touchCandidates does. When several objects share
// a name, the topmost wins, and a child wins over its own group.
ObjectPtr Display::findByName(std::string_view name) const {
  ObjectPtr found;
  auto visit = [&](auto&& self, const ObjectPtr& obj) -> bool {
    if (!obj->isVisible || obj->alpha <= 0) return false;
    if (obj->kind() == ObjectKind::group) {
      const auto& kids = static_cast<Group*>(obj.get())->children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (self(self, *it)) return true;
    }
    if (obj->name == name) {
      found = obj;
      return true;
    }
    return false;
  };
  visit(visit, stage_);
  // Null when no visible object has the name.
  return found;
}

// Transforms and alpha build up on the way down: a group at alpha 0.5 with a child at 0.5 and an
// opaque fill gives 0.25. The items point at the objects without owning them, so the list must not
// outlive the tree it was made from.
std::vector<DrawItem> Display::drawList() const {
  std::vector<DrawItem> out;
  auto visit = [&](auto&& self, const DisplayObject* obj, const Affine& parentM, double parentAlpha) -> void {
    if (!obj->isVisible) return;
    const double a = parentAlpha * obj->alpha;
    if (a <= 0) return;
    const Affine m = parentM * Affine::make(obj->x, obj->y, obj->rotation, obj->xScale, obj->yScale);
    if (obj->kind() == ObjectKind::group) {
      auto* g = static_cast<const Group*>(obj);
      const Point off = g->childOffset();
      // The offset moves the children only and is applied inside the group's own transform, so it
      // turns and scales with the group.
      const Affine cm = m * Affine{1, 0, 0, 1, off.x, off.y};
      for (const auto& c : g->children()) self(self, c.get(), cm, a);
      // A group adds no item of its own, only those of its children.
      return;
    }
    Color c = obj->fillColor();
    c.a *= a;
    // The fill may be transparent although the object is not, so alpha is checked a second time.
    if (c.a <= 0) return;
    out.push_back(DrawItem{obj, m, c});
  };
  // The stage's own transform is the identity.
  for (const auto& c : stage_->children()) visit(visit, c.get(), Affine{}, stage_->alpha);
  return out;
}

void Display::setFocus(const ObjectPtr& obj, int touchId) {
  if (obj) focus_[touchId] = obj;
  else focus_.erase(touchId);
}

ObjectPtr Display::focus(int touchId) const {
  auto it = focus_.find(touchId);
  if (it == focus_.end()) return nullptr;
  auto p = it->second.lock();
  // An object that has been destroyed or removed no longer holds the focus, and the touch goes
  // back to the normal search by position.
  return p && !p->isRemoved() ? p : nullptr;
}

}  // namespace engine
