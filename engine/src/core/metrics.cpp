/*
 * Maps a pixel screen onto content units with one scale for both axes, centres the content, and
 * derives the visible and safe areas and the image suffix from that scale.
 */
#include "engine/metrics.hpp"

#include <algorithm>

namespace engine {

const char* suffixForScale(double scale) {
  if (scale >= 3.0) return "@4x";
  if (scale >= 1.5) return "@2x";
  return "";
}

ScreenMetrics computeMetrics(int pw, int ph, double cw, double ch, SafeInsets insets) {
  ScreenMetrics m;
  // Raised to at least 1 so that the ratio and the scale never divide by zero pixels; cw and ch
  // must be above zero already.
  m.pixelWidth = std::max(1, pw);
  m.pixelHeight = std::max(1, ph);
  m.contentWidth = cw;
  m.contentHeight = ch;
  const double longSide = std::max(m.pixelWidth, m.pixelHeight);
  const double shortSide = std::min(m.pixelWidth, m.pixelHeight);
  const double sx = m.pixelWidth / cw, sy = m.pixelHeight / ch;
  // Long screens take the smaller scale and show all the content with room to spare; squarer ones
  // take the larger and crop it. For 1080x1920 pixels and 320x480 content the ratio is 1.78 and
  // the scale min(3.375, 4) = 3.375, so the height is about 568.9 units and the top edge lies at
  // -44.4.
  m.fit = longSide / shortSide > 1.5;
  m.scale = m.fit ? std::min(sx, sy) : std::max(sx, sy);
  m.actualContentWidth = m.pixelWidth / m.scale;
  m.actualContentHeight = m.pixelHeight / m.scale;
  m.screenOriginX = (cw - m.actualContentWidth) / 2;
  m.screenOriginY = (ch - m.actualContentHeight) / 2;
  m.viewableContentWidth = std::min(cw, m.actualContentWidth);
  m.viewableContentHeight = std::min(ch, m.actualContentHeight);
  m.safeScreenOriginX = m.screenOriginX + insets.left / m.scale;
  m.safeScreenOriginY = m.screenOriginY + insets.top / m.scale;
  m.safeActualContentWidth = m.actualContentWidth - (insets.left + insets.right) / m.scale;
  m.safeActualContentHeight = m.actualContentHeight - (insets.top + insets.bottom) / m.scale;
  m.imageSuffix = suffixForScale(m.scale);
  return m;
}

}  // namespace engine
