#pragma once
// The display list: a tree of groups, images, texts and rectangles under one stage.
// Every object is anchored at its centre; a group's position is the origin of its children.
// Later children draw on top; a group's alpha multiplies its children's.
//
// Objects are held by shared_ptr. Removing an object takes it (and its children) out of the
// tree for good; it is safe to keep and even to change a removed object, it just never shows
// again and its transitions stop without completing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events.hpp"
#include "engine/geometry.hpp"
#include "engine/metrics.hpp"

namespace engine {

struct Color {
  double r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

enum class ObjectKind { group, image, text, rect };

// Properties that transitions can animate.
enum class Prop { x, y, alpha, xScale, yScale, rotation, width, height };

enum class BaseDir { resource, documents };

enum class TextAlign { left, center, right };

class Group;
class Display;
struct DisplayServices;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  using TouchListener = std::function<bool(TouchEvent&)>;

  virtual ~DisplayObject() = default;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  ObjectKind kind() const { return kind_; }

  double x = 0, y = 0;
  double alpha = 1;
  double rotation = 0;  // degrees, clockwise
  double xScale = 1, yScale = 1;
  bool isVisible = true;
  std::string name;  // the object's role, e.g. "play" or "CARD 3"
  std::string id;    // a further tag the app may give it

  // Size in content units before scaling. Images and rectangles take a new size; a text's
  // size follows its words; a group's is the box of its children.
  virtual double width() const { return 0; }
  virtual double height() const { return 0; }
  virtual void setWidth(double) {}
  virtual void setHeight(double) {}

  double get(Prop p) const;
  void set(Prop p, double v);

  // Fill colour: the colour of a text or rectangle, the tint of an image (multiplied).
  void setFillColor(double r, double g, double b, double a = 1) { fill_ = Color{r, g, b, a}; }
  const Color& fillColor() const { return fill_; }

  Group* parent() const { return parent_; }
  bool isRemoved() const { return removed_; }
  // Takes the object out of the tree for good, with its children.
  void removeSelf();
  void toFront();
  void toBack();

  // Touch listeners are called topmost object first; one that returns true claims the touch.
  void addTouchListener(TouchListener fn) { touchListeners_.push_back(std::move(fn)); }
  void clearTouchListeners() { touchListeners_.clear(); }
  bool hasTouchListener() const { return !touchListeners_.empty(); }
  bool deliverTouch(TouchEvent& e);

  // Transform from this object's local space to content space.
  Affine localToContent() const;
  Point contentToLocal(Point p) const { return localToContent().inverse().apply(p); }
  // Shown: in the tree, visible and with alpha above 0 all the way up to the stage.
  bool isShown() const;
  double effectiveAlpha() const;
  // Whether the content point lies on a visible part of the object (a group: on one of its
  // shown children).
  virtual bool hitTest(Point content) const;
  // Box in content units of the shown parts of the object, if any.
  virtual std::optional<Box> contentBounds() const;

 protected:
  explicit DisplayObject(ObjectKind k) : kind_(k) {}
  virtual void markRemoved();

 private:
  friend class Group;
  friend class Display;
  ObjectKind kind_;
  bool isStage_ = false;
  Color fill_;
  Group* parent_ = nullptr;
  bool removed_ = false;
  std::vector<TouchListener> touchListeners_;
};

using ObjectPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
 public:
  Group() : DisplayObject(ObjectKind::group) {}

  // Adds the object on top of this group's children, keeping its local position; an object
  // that has a parent is moved. Removed objects are refused.
  void insert(const ObjectPtr& obj);
  // Adds at a position (0 = bottom); positions past the end mean on top.
  void insert(std::size_t index, const ObjectPtr& obj);
  std::size_t numChildren() const { return children_.size(); }
  // Child by position, 0 at the bottom; null past the end.
  ObjectPtr child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<ObjectPtr>& children() const { return children_; }
  std::optional<std::size_t> indexOf(const DisplayObject* obj) const;

  // When set, the children are shifted so that the centre of their box sits on the group's
  // origin (so the group is anchored at the centre of its contents).
  bool anchorChildren = false;
  // Offset applied to the children (non-zero only with anchorChildren).
  Point childOffset() const;

  // Children that stay above all the others, in this order from the bottom up, whatever is
  // added or raised later (top layers such as a parental gate or a pointer).
  void pinOnTop(std::vector<ObjectPtr> layers);
  // Puts the pinned children back on top (done after every insert and raise).
  void raisePinned();

  double width() const override;
  double height() const override;
  bool hitTest(Point content) const override;
  std::optional<Box> contentBounds() const override;
  // Box of the children in this group's own space (before its transform).
  std::optional<Box> localBounds() const;

 protected:
  void markRemoved() override;

 private:
  friend class DisplayObject;
  void detach(DisplayObject* obj);
  std::vector<ObjectPtr> children_;
  std::vector<std::weak_ptr<DisplayObject>> pinned_;
};

class Image : public DisplayObject {
 public:
  Image(std::string requested, std::string file, int density, double w, double h)
      : DisplayObject(ObjectKind::image), requested_(std::move(requested)), file_(std::move(file)),
        density_(density), w_(w), h_(h) {}

  double width() const override { return w_; }
  double height() const override { return h_; }
  void setWidth(double w) override { w_ = w; }
  void setHeight(double h) override { h_ = h; }

  // The path the app asked for ("Images/UI/logo.png") and the file actually used; no file for
  // a picture that was not found, which draws nothing.
  const std::string& requestedPath() const { return requested_; }
  const std::string& file() const { return file_; }
  bool isBlank() const { return file_.empty(); }
  int density() const { return density_; }

 private:
  std::string requested_, file_;
  int density_;
  double w_, h_;
};

class Rect : public DisplayObject {
 public:
  Rect(double w, double h) : DisplayObject(ObjectKind::rect), w_(w), h_(h) {}
  double width() const override { return w_; }
  double height() const override { return h_; }
  void setWidth(double w) override { w_ = w; }
  void setHeight(double h) override { h_ = h; }

 private:
  double w_, h_;
};

// One laid-out line of a text.
struct TextLine {
  std::string text;
  double width = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;
  double width = 0;       // the box width (the wrap width for wrapped text)
  double height = 0;      // lines x line height
  double lineHeight = 0;
};

class Text : public DisplayObject {
 public:
  Text(std::shared_ptr<DisplayServices> services, std::string text, std::string font, double size,
       double wrapWidth, TextAlign align);

  const std::string& text() const { return text_; }
  void setText(std::string t);
  double size() const { return size_; }
  void setSize(double s);
  const std::string& font() const { return font_; }
  void setFont(std::string f);
  // The font file the name resolved to (empty when no font could be found).
  const std::string& fontFile() const;
  double wrapWidth() const { return wrap_; }
  TextAlign align() const { return align_; }

  double width() const override { return layout().width; }
  double height() const override { return layout().height; }
  const TextLayout& layout() const;

 private:
  std::shared_ptr<DisplayServices> services_;
  std::string text_, font_;
  double size_, wrap_;
  TextAlign align_;
  mutable std::optional<TextLayout> layout_;
  mutable std::optional<std::string> fontFile_;
};

struct TextOptions {
  std::string text;
  double x = 0, y = 0;
  double width = 0;  // 0: one line; else wrapped to this width
  std::string font;  // a font name from the font map, or empty for the default font
  double fontSize = 14;
  TextAlign align = TextAlign::center;
};

// Measures text. The SDL layer implements it with SDL_ttf; without fonts an estimate is used.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Width in content units of one line at `size` (size = font pixel height in content units).
  virtual double lineWidth(const std::string& fontFile, double size, std::string_view utf8) = 0;
  virtual double lineHeight(const std::string& fontFile, double size) = 0;
};

// Services that texts and images need after they are made.
struct DisplayServices {
  TextMeasurer* measurer = nullptr;
  std::function<std::string(const std::string& fontName)> resolveFont;
};

// Lays text out in lines, wrapping on spaces when wrapWidth > 0 (and always on "\n").
TextLayout layoutText(TextMeasurer* m, const std::string& fontFile, double size, const std::string& text,
                      double wrapWidth);

}  // namespace engine
