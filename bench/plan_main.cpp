// zintara_plan: plays one road of the game in engine time and writes what the executable needs
// to replay it: the input script, the saved settings to start from, the plan (the flags of the
// run and the marked moments and stretches, in engine ms) and the trace the replay must give.
//
//   zintara_plan --road game|parents|rate|promo --out DIR [--resources DIR] [--screen WxH]
//                [--idle-title-ms N]

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/json.hpp"
#include "engine/log.hpp"
#include "road/road.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string roadName = "game";
  fs::path out;
  road::Setup setup;
  setup.resources = ZINTARA_RESOURCES_DIR;
  road::GameRoad game;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) {
      std::cerr << "zintara_plan: " << a << " needs a value\n";
      return 2;
    }
    ++i;
    if (a == "--road") roadName = v;
    else if (a == "--out") out = v;
    else if (a == "--resources") setup.resources = v;
    else if (a == "--screen") {
      if (std::sscanf(v, "%dx%d", &setup.width, &setup.height) != 2 || setup.width <= 0 || setup.height <= 0) {
        std::cerr << "zintara_plan: --screen needs WxH\n";
        return 2;
      }
    } else if (a == "--idle-title-ms") game.idleTitleMs = std::stod(v);
    else {
      std::cerr << "zintara_plan: unknown flag " << a << "\n";
      return 2;
    }
  }
  if (out.empty()) {
    std::cerr << "usage: zintara_plan --road game|parents|rate|promo --out DIR [--resources DIR] [--screen WxH]\n";
    return 2;
  }
  if (roadName == "rate") setup.savedData = road::kRateStart;
  else if (roadName == "promo") setup.savedData = road::kPromoStart;
  else if (roadName != "game" && roadName != "parents") {
    std::cerr << "zintara_plan: no road named " << roadName << "\n";
    return 2;
  }
  engine::log::setQuiet(true);
  road::Player p(setup);
  const bool ok = roadName == "game"      ? road::playGame(p, game)
                  : roadName == "parents" ? road::playParents(p)
                                          : road::showStartWindow(p);
  if (!ok) {
    std::cerr << "zintara_plan: the " << roadName << " road went astray at " << p.now() << " ms (state \""
              << p.g().currentState.get() << "\")\n";
    for (const auto& m : p.marks) std::cerr << "  " << m.name << " " << m.from << " .. " << m.to << "\n";
    std::cerr << p.script();
    return 1;
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  std::ofstream(out / "script.txt") << "# The " << roadName << " road, played by zintara_plan.\n" << p.script();
  std::ofstream(out / "savedData.txt") << setup.savedData;
  std::ofstream(out / "expected-trace.jsonl") << p.traceLines();
  engine::Json plan = engine::Json::object();
  plan["road"] = roadName;
  plan["epoch"] = setup.epoch;
  plan["screen"] = std::to_string(setup.width) + "x" + std::to_string(setup.height);
  plan["promoServer"] = setup.promoServer;
  plan["runMs"] = static_cast<long long>(p.now()) + 500;
  engine::Json marks = engine::Json::array();
  for (const auto& m : p.marks) marks.push_back({{"name", m.name}, {"from", m.from}, {"to", m.to}});
  plan["marks"] = marks;
  std::ofstream(out / "plan.json") << plan.dump(2) << "\n";
  return 0;
}
