/*
 * Implements the tree of display objects: geometry, stacking order, touch delivery, removal and
 * text layout. A group owns its children through shared pointers, and each child points back with
 * a plain parent pointer, so inserting, detaching and removing have to change both sides together.
 * The last child is front-most. Positions, opacity and visibility are found by walking up the
 * parents, while a group's size and bounds are computed afresh from its children on each call.
 * Text objects instead cache their layout until a setter discards it.
 */
#include "engine/display.hpp"

#include <algorithm>

namespace engine {

const char* toString(TouchPhase p) {
  switch (p) {
    case TouchPhase::began: return "began";
    case TouchPhase::moved: return "moved";
    case TouchPhase::ended: return "ended";
    case TouchPhase::cancelled: return "cancelled";
  }
  return "?";
}

double DisplayObject::get(Prop p) const {
  switch (p) {
    case Prop::x: return x;
    case Prop::y: return y;
    case Prop::alpha: return alpha;
    case Prop::xScale: return xScale;
    case Prop::yScale: return yScale;
    case Prop::rotation: return rotation;
    case Prop::width: return width();
    case Prop::height: return height();
  }
  return 0;
}

void DisplayObject::set(Prop p, double v) {
  switch (p) {
    case Prop::x: x = v; break;
    case Prop::y: y = v; break;
    // Opacity is the one property limited here, so values outside 0 to 1 stop at the nearer end.
    case Prop::alpha: alpha = std::clamp(v, 0.0, 1.0); break;
    case Prop::xScale: xScale = v; break;
    case Prop::yScale: yScale = v; break;
    case Prop::rotation: rotation = v; break;
    case Prop::width: setWidth(v); break;
    case Prop::height: setHeight(v); break;
  }
}

void DisplayObject::markRemoved() {
  removed_ = true;
  touchListeners_.clear();
}

void DisplayObject::removeSelf() {
  if (removed_) return;
  auto keep = shared_from_this();  // the parent may hold the last reference
  // Detaching comes first, so the parent no longer lists the object by the time it is marked. For
  // a group, marking then takes down the whole subtree.
  if (parent_) parent_->detach(this);
  markRemoved();
}

void DisplayObject::toFront() {
  if (!parent_) return;
  auto& v = parent_->children_;
  auto it = std::find_if(v.begin(), v.end(), [&](const ObjectPtr& p) { return p.get() == this; });
  // The rotation keeps the order of the others: with children A, B, C, moving A to the front gives
  // B, C, A.
  if (it != v.end()) std::rotate(it, it + 1, v.end());
  // Pinned layers go back above the object just raised.
  parent_->raisePinned();
}

void DisplayObject::toBack() {
  if (!parent_) return;
  auto& v = parent_->children_;
  auto it = std::find_if(v.begin(), v.end(), [&](const ObjectPtr& p) { return p.get() == this; });
  // With children A, B, C, sending C to the back gives C, A, B.
  if (it != v.end()) std::rotate(v.begin(), it, it + 1);
}

// Returns true as soon as one listener claims the touch; those after it are not called.
bool DisplayObject::deliverTouch(TouchEvent& e) {
  if (touchListeners_.empty()) return false;
  auto listeners = touchListeners_;  // a listener may replace the listeners
  // A listener may drop the last reference to this object, which is still needed for the check
  // after the call.
  auto keep = shared_from_this();
  e.target = this;
  for (auto& fn : listeners) {
    if (fn && fn(e)) return true;
    // A listener that removes the object ends the delivery, even though the copied list has more
    // entries.
    if (removed_) break;
  }
  return false;
}

// Each parent's transform is multiplied on the left, from the innermost outwards. An object at x =
// 10 in an unrotated group at x = 100 with xScale 2 lands at 100 + 2 * 10 = 120, if the group does
// not centre its children.
Affine DisplayObject::localToContent() const {
  Affine m = Affine::make(x, y, rotation, xScale, yScale);
  for (const Group* p = parent_; p; p = p->parent_) {
    const Point off = p->childOffset();
    m = Affine::make(p->x, p->y, p->rotation, p->xScale, p->yScale) * Affine{1, 0, 0, 1, off.x, off.y} * m;
  }
  return m;
}

bool DisplayObject::isShown() const {
  if (removed_) return false;
  const DisplayObject* o = this;
  while (o) {
    if (!o->isVisible || o->alpha <= 0) return false;
    if (!o->parent_) return o->isStage_;  // only what hangs under the stage shows
    o = o->parent_;
  }
  return false;
}

double DisplayObject::effectiveAlpha() const {
  double a = alpha;
  // Opacities multiply: 0.5 inside a group of 0.5 gives 0.25.
  for (const Group* p = parent_; p; p = p->parent_) a *= p->alpha;
  return a;
}

bool DisplayObject::hitTest(Point content) const {
  // The point is brought into the object's own space, where the box is centred on 0, so rotation
  // and scale need no special care. A width of 100 accepts -50 to 50, edges included.
  const Point p = contentToLocal(content);
  const double w = width(), h = height();
  return std::abs(p.x) <= w / 2 && std::abs(p.y) <= h / 2;
}

std::optional<Box> DisplayObject::contentBounds() const {
  // Looks at this object's own visibility only; hidden parents are not considered.
  if (!isVisible || alpha <= 0) return std::nullopt;
  return localToContent().boundsOfCentered(width(), height());
}

// ---- Group ----

void Group::insert(const ObjectPtr& obj) { insert(children_.size(), obj); }

// Moves the object here, out of any earlier parent. Empty or removed objects, a removed group and
// the group itself are silently ignored.
void Group::insert(std::size_t index, const ObjectPtr& obj) {
  if (!obj || obj->removed_ || isRemoved() || obj.get() == this) return;
  // Refuse to make a group its own descendant.
  for (const Group* p = this; p; p = p->parent_)
    if (p == obj.get()) return;
  // obj may refer to the very list entry that detach erases, so a copy keeps the object alive.
  ObjectPtr keep = obj;
  if (obj->parent_) obj->parent_->detach(obj.get());
  // Limited only after detaching, since a move within one group shortens the list: inserting A at
  // 3 into A, B, C finds two children left and gives B, C, A.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->parent_ = this;
  raisePinned();
}

// Replaces the earlier set; layers are listed from bottom to top. They are held weakly, so pinning
// does not keep a layer alive.
void Group::pinOnTop(std::vector<ObjectPtr> layers) {
  pinned_.clear();
  for (auto& l : layers)
    if (l) pinned_.push_back(l);
  raisePinned();
}

void Group::raisePinned() {
  if (pinned_.empty()) return;
  // Bottom-most pinned layer first, so the last one ends on top.
  for (auto& w : pinned_) {
    auto p = w.lock();
    // Layers that are gone or sit in another group are passed over but stay listed, so one that
    // returns is raised again.
    if (!p || p->parent_ != this) continue;
    auto it = std::find(children_.begin(), children_.end(), p);
    if (it != children_.end()) std::rotate(it, it + 1, children_.end());
  }
}

// The caller must hold a reference of its own: erasing the entry may drop the last one, and obj is
// still written to afterwards.
void Group::detach(DisplayObject* obj) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const ObjectPtr& p) { return p.get() == obj; });
  if (it != children_.end()) children_.erase(it);
  obj->parent_ = nullptr;
}

std::optional<std::size_t> Group::indexOf(const DisplayObject* obj) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == obj) return i;
  return std::nullopt;
}

void Group::markRemoved() {
  DisplayObject::markRemoved();
  // The list is emptied before the children are marked, so nothing reached from the loop can alter
  // what it runs over.
  auto kids = std::move(children_);
  children_.clear();
  for (auto& c : kids) {
    c->parent_ = nullptr;
    c->markRemoved();
  }
}

// The box around the shown children in this group's own coordinates, before any centring offset.
// It is empty when nothing is shown.
std::optional<Box> Group::localBounds() const {
  std::optional<Box> box;
  for (const auto& c : children_) {
    if (!c->isVisible || c->alpha <= 0) continue;
    std::optional<Box> cb;
    if (c->kind() == ObjectKind::group) {
      auto* g = static_cast<const Group*>(c.get());
      auto inner = g->localBounds();
      // A group with nothing shown adds nothing, not even a point at its position.
      if (!inner) continue;
      const Point off = g->childOffset();
      const Affine m = Affine::make(g->x, g->y, g->rotation, g->xScale, g->yScale) * Affine{1, 0, 0, 1, off.x, off.y};
      // Starts inside out, so the first corner sets all four sides. All four corners are needed
      // because after a rotation any of them may be outermost.
      Box b{1e300, 1e300, -1e300, -1e300};
      for (Point p : {Point{inner->xMin, inner->yMin}, Point{inner->xMax, inner->yMin}, Point{inner->xMax, inner->yMax},
                      Point{inner->xMin, inner->yMax}})
        b.extend(m.apply(p));
      cb = b;
    } else {
      cb = Affine::make(c->x, c->y, c->rotation, c->xScale, c->yScale).boundsOfCentered(c->width(), c->height());
    }
    if (!box) box = cb;
    else box->extend(*cb);
  }
  return box;
}

Point Group::childOffset() const {
  // Shifts the children so that the centre of their box falls on the group's origin: a box from
  // (0, 0) to (100, 50) gives (-50, -25).
  if (!anchorChildren) return {};
  auto b = localBounds();
  if (!b) return {};
  const Point c = b->center();
  return {-c.x, -c.y};
}

double Group::width() const {
  auto b = localBounds();
  return b ? b->width() : 0;
}

double Group::height() const {
  auto b = localBounds();
  return b ? b->height() : 0;
}

// Only shown children count, so a point in a gap between them misses the group.
bool Group::hitTest(Point content) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    const auto& c = *it;
    if (!c->isVisible || c->alpha <= 0) continue;
    if (c->hitTest(content)) return true;
  }
  return false;
}

std::optional<Box> Group::contentBounds() const {
  if (!isVisible || alpha <= 0) return std::nullopt;
  std::optional<Box> box;
  for (const auto& c : children_) {
    // Taken child by child in content coordinates, which can be tighter for rotated groups than
    // turning one common box.
    auto cb = c->contentBounds();
    if (!cb) continue;
    if (!box) box = cb;
    else box->extend(*cb);
  }
  return box;
}

// ---- Text ----

Text::Text(std::shared_ptr<DisplayServices> services, std::string text, std::string font, double size,
           double wrapWidth, TextAlign align)
    : DisplayObject(ObjectKind::text), services_(std::move(services)), text_(std::move(text)),
      font_(std::move(font)), size_(size), wrap_(wrapWidth), align_(align) {}

void Text::setText(std::string t) {
  // Setting the same text again keeps the cached layout, so callers may do so at each frame
  // cheaply.
  if (t == text_) return;
  text_ = std::move(t);
  layout_.reset();
}

void Text::setSize(double s) {
  if (s == size_) return;
  size_ = s;
  layout_.reset();
}

void Text::setFont(std::string f) {
  if (f == font_) return;
  font_ = std::move(f);
  // The resolved file belongs to the old name, so it is dropped along with the layout.
  fontFile_.reset();
  layout_.reset();
}

const std::string& Text::fontFile() const {
  // Looked up once per font name. Without a resolver the name becomes empty, which makes the
  // layout fall back on estimated widths.
  if (!fontFile_) fontFile_ = services_ && services_->resolveFont ? services_->resolveFont(font_) : std::string();
  return *fontFile_;
}

const TextLayout& Text::layout() const {
  if (!layout_) layout_ = layoutText(services_ ? services_->measurer : nullptr, fontFile(), size_, text_, wrap_);
  return *layout_;
}

namespace {

// Used when no measurer or font is available: a typical proportional face.
double estimateWidth(double size, std::string_view s) {
  std::size_t glyphs = 0;
  // Continuation bytes of UTF-8 are not counted, so a two-byte letter counts as one. Five letters
  // at size 20 give 0.55 * 20 * 5 = 55.
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++glyphs;
  return 0.55 * size * static_cast<double>(glyphs);
}

}  // namespace

TextLayout layoutText(TextMeasurer* m, const std::string& fontFile, double size, const std::string& text,
                      double wrapWidth) {
  auto measure = [&](std::string_view s) {
    return (m && !fontFile.empty()) ? m->lineWidth(fontFile, size, s) : estimateWidth(size, s);
  };
  TextLayout out;
  out.lineHeight = (m && !fontFile.empty()) ? m->lineHeight(fontFile, size) : size * 1.2;

  std::vector<std::string> paragraphs;
  {
    std::size_t start = 0;
    // Empty pieces are kept: "a\n\nb" makes three paragraphs, and an empty text still makes one,
    // so it is one line high.
    while (true) {
      auto nl = text.find('\n', start);
      paragraphs.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  for (const auto& para : paragraphs) {
    if (wrapWidth <= 0) {
      out.lines.push_back({para, measure(para)});
      continue;
    }
    // Greedy wrap on spaces; a word longer than the width stands on a line of its own.
    std::string line;
    std::size_t pos = 0;
    bool any = false;
    while (pos <= para.size()) {
      auto sp = para.find(' ', pos);
      std::string word = para.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
      std::string candidate = line.empty() ? word : line + " " + word;
      // An empty line takes its word unmeasured, which lets an overlong word through. At an
      // estimated 11 per letter and a width of 60, "one two" would need 77, so it breaks into
      // "one" and "two".
      if (!line.empty() && measure(candidate) > wrapWidth) {
        out.lines.push_back({line, measure(line)});
        line = word;
      } else {
        line = std::move(candidate);
      }
      any = true;
      // The last word ends the loop here; the line still being built is added after it.
      if (sp == std::string::npos) break;
      pos = sp + 1;
    }
    if (any) out.lines.push_back({line, measure(line)});
  }
  double widest = 0;
  for (const auto& l : out.lines) widest = std::max(widest, l.width);
  // Wrapped text reports the wrap width even when its lines are shorter or an overlong word sticks
  // out.
  out.width = wrapWidth > 0 ? wrapWidth : widest;
  out.height = out.lineHeight * static_cast<double>(out.lines.size());
  return out;
}

}  // namespace engine
