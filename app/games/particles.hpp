#pragma once
// Bursts of small pictures that fly out and fall (the stars of a popped balloon).

#include <memory>
#include <string>
#include <vector>

#include "engine/display.hpp"

namespace engine {
class Engine;
}

namespace zintara {

class Random;

class Particles {
 public:
  struct Particle {
    std::shared_ptr<engine::Image> image;
    double particleXSpeed = 0, particleYSpeed = 0;
    std::string particleType;
    double initX = 0, initY = 0;
    int particleGroup = 0;
  };

  Particles(engine::Engine& e, Random& random) : e_(e), random_(random) {}

  // Adds a burst of `count` pictures at (x, y) with speeds drawn from the ranges, tinted
  // (r, g, b), into the group, and starts the per-frame update if it is not running.
  void newEmitter(engine::Group& group, const std::string& type, const std::string& image, double width, double height,
                  int count, double x, double y, double xSpeedMin, double xSpeedMax, double ySpeedMin,
                  double ySpeedMax, double r, double g, double b);
  void updateParticles();

  const std::vector<Particle>& particles() const { return list_; }
  int bursts() const { return burst_; }
  bool running() const { return running_; }

 private:
  engine::Engine& e_;
  Random& random_;
  std::vector<Particle> list_;
  int burst_ = 0;
  bool running_ = false;
};

}  // namespace zintara
