// A small scene on the engine, driven end to end by the engine's own tests: one of each kind of
// object, and a button that plays a sound, opens a link, asks with an alert, writes a file and
// makes a request, so that the real runner's script, trace and screenshots can be checked.

#include <filesystem>

#include "engine/cli.hpp"
#include "engine/log.hpp"

using namespace engine;

namespace {

void buildScene(Engine& e) {
  Display& d = e.display();
  auto bg = d.newRect(nullptr, 256, 192, 900, 384);
  bg->setFillColor(0, 0, 1);
  auto box = d.newImageRect(nullptr, "Images/box.png", 64, 64);
  if (box) {
    box->x = 100;
    box->y = 100;
  }
  auto label = d.newText(nullptr, {.text = "Hello", .x = 256, .y = 40, .fontSize = 30});
  label->setFillColor(1, 1, 0);
  auto spinner = d.newRect(nullptr, 400, 300, 40, 40);
  spinner->setFillColor(1, 1, 1);
  e.transitions().to(spinner, {.time = 2000, .rotation = 360});

  auto button = d.newRect(nullptr, 256, 250, 100, 60);
  button->name = "button";
  button->setFillColor(0, 1, 0);
  auto beep = e.audio().loadSound("Audio/beep.wav");
  button->addTouchListener([&e, beep](TouchEvent& t) {
    if (t.phase != TouchPhase::ended) return true;
    e.audio().play(beep, 5, 0);
    e.native().openURL("https://www.example.com/more");
    e.native().openURL("javascript:alert(1)");  // refused
    e.native().showAlert("Hello", "Shall we?", {"Yes", "No"}, [&e](int index) {
      e.files().write("answer.txt", std::to_string(index));
    });
    e.net().request("http://127.0.0.1:1/none", [](const NetworkResponse& r) {
      log::print(r.isError ? "request failed as it should" : "request answered?");
    });
    return true;
  });
  e.input().addKeyListener("fader", [&e](KeyEvent& k) {
    if (k.keyName == "space" && k.phase == "down") e.audio().fade(5, 0, 300);
    return k.keyName == "space";
  });
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  if (auto rc = parseCommandLine(argc, argv, cl)) return *rc;
  return runCommandLine(cl, std::filesystem::current_path() / "resources", buildScene);
}
