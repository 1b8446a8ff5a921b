/*
 * Throws out bursts of tinted pictures and drops them frame by frame. newEmitter() makes one
 * burst, gives its pictures a shared number and hooks the update into the frame loop if it is not
 * there yet. updateParticles() moves them, removes a whole burst at a time and unhooks itself once
 * the list is empty, until the next burst hooks it again.
 */
#include "games/particles.hpp"

#include "engine/engine.hpp"
#include "start/app.hpp"

namespace zintara {

void Particles::newEmitter(engine::Group& group, const std::string& type, const std::string& image, double width,
                           double height, int count, double x, double y, double xSpeedMin, double xSpeedMax,
                           double ySpeedMin, double ySpeedMax, double r, double g, double b) {
  burst_ += 1;
  for (int i = 0; i < count; ++i) {
    auto img = e_.display().newImageRect(&group, image, width, height);
    if (!img) continue;
    img->x = x;
    img->y = y;
    img->rotation = random_.next() * 360;
    Particle p;
    p.image = img;
    p.particleXSpeed = xSpeedMin + (xSpeedMax - xSpeedMin) * random_.next();
    p.particleYSpeed = ySpeedMin + (ySpeedMax - ySpeedMin) * random_.next();
    p.particleType = type;
    p.initX = x;
    p.initY = y;
    p.particleGroup = burst_;
    img->setFillColor(r, g, b);
    list_.push_back(std::move(p));
    group.toFront();
  }
  if (!running_ && !list_.empty()) {
    running_ = true;
    e_.addFrameListener("updateParticles", [this](const engine::FrameEvent&) { updateParticles(); });
  }
}

void Particles::updateParticles() {
  // Burst numbers start at 1, so 0 can stand for none.
  int fallen = 0;
  for (auto& p : list_) {
    if (p.particleType != "fireworks") continue;
    // Speed gains 0.5 a frame, so a star sent off at -10 rises for about 20 frames before it
    // falls.
    p.particleYSpeed += 0.5;
    p.image->x += p.particleXSpeed;
    p.image->y += p.particleYSpeed;
    p.image->rotation += 3;
    if (p.image->y > 5000) fallen = p.particleGroup;
  }
  // A burst goes whole as soon as one of its stars has fallen far enough.
  if (fallen) {
    for (auto& p : list_)
      if (p.particleGroup == fallen) p.image->removeSelf();
    std::erase_if(list_, [&](const Particle& p) { return p.particleGroup == fallen; });
  }
  if (list_.empty()) {
    running_ = false;
    e_.removeFrameListener("updateParticles");
  }
}

}  // namespace zintara
