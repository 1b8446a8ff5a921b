// The real-time driver: a window, a renderer, SDL_mixer sound, real alerts and links. Each
// loop turn moves engine time on by the real time that passed (capped, so a stall does not
// fire a burst of frames) and draws what changed; a frame where nothing moved is neither drawn
// nor presented.
//
// The renderer: SDL's accelerated one where there is a graphics card; otherwise (no device,
// or OpenGL drawn in software by Mesa's llvmpipe) SDL's software renderer on the window's own
// surface, which sends only the changed parts to the screen and costs a fraction of OpenGL on
// the processor. SDL_RENDER_DRIVER (SDL's own setting) picks one by name.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>

#include "engine/audio.hpp"
#include "engine/driver.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "sdl/frame_log.hpp"
#include "sdl/keys.hpp"
#include "sdl/mixer_sink.hpp"
#include "sdl/picture_loader.hpp"
#include "sdl/renderer.hpp"
#include "sdl/video_av.hpp"

namespace engine {

namespace {

constexpr Micros kMaxStep = 50'000;  // a longer stall is not made up for
#ifdef __GLIBC__
// Giving the heap's free pages back: how often, and how much of a turn must be left for it.
constexpr double kTrimEverySeconds = 10;
constexpr double kTrimSlackMs = 8;
#endif

// The renderer belongs to the window, so it is destroyed first. Either pointer may be null when
// setup stops early.
struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~Window() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }
};

// Uses the renderer's output size, not the window's, because on a high-density screen the two
// differ. The engine is told only when the size has changed, and a zero size is ignored.
void syncScreenSize(Engine& e, SDL_Renderer* r) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(r, &w, &h) == 0 && w > 0 && h > 0) {
    const auto& m = e.display().metrics();
    if (m.pixelWidth != w || m.pixelHeight != h) e.setScreenSize(w, h);
  }
}

// Whether the machine has a graphics device for OpenGL to use at all.
bool hasGraphicsDevice() {
#ifdef __linux__
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().starts_with("card") || entry.path().filename().string().starts_with("renderD"))
      return true;
  return std::filesystem::exists("/dev/nvidia0", ec);
#else
  return true;
#endif
}

// Whether an OpenGL renderer draws in software after all (Mesa's llvmpipe or softpipe).
bool drawsGlInSoftware(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || !std::string_view(info.name).starts_with("opengl")) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString ? reinterpret_cast<const char*>(getString(0x1F01 /* GL_RENDERER */)) : nullptr;
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (std::strstr(name, soft)) return true;
  return false;
}

SDL_Renderer* makeRenderer(SDL_Window* window) {
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool software = asked && SDL_strcasecmp(asked, "software") == 0;
  if (!asked && !hasGraphicsDevice()) {
    log::print("no graphics device: drawing in software");
    software = true;
  }
  if (!software) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (r && !asked && drawsGlInSoftware(r)) {
      log::print("OpenGL draws in software here: drawing with SDL's software renderer instead");
      SDL_DestroyRenderer(r);
      r = nullptr;
    } else if (!r) {
      log::warn(std::string("no accelerated renderer, drawing in software: ") + SDL_GetError());
    }
    if (r) return r;
  }
  // Straight to the window's surface: SDL would otherwise put a texture on OpenGL in between.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// Blocks until the alert is answered and returns the 1-based button, or 0 when it could not be
// shown or was closed without a button (SDL then reports -1).
int showMessageBox(SDL_Window* parent, const Alert& a) {
  std::vector<SDL_MessageBoxButtonData> buttons;
  // SDL lists buttons right to left on some systems; ids carry the 1-based index.
  for (std::size_t i = 0; i < a.buttons.size(); ++i) {
    Uint32 flags = 0;
    // Return picks the first button and Escape the last: with two buttons they give 1 and 2, and a
    // lone button gets both.
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (i + 1 == a.buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back(SDL_MessageBoxButtonData{flags, static_cast<int>(i + 1), a.buttons[i].c_str()});
  }
  const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, parent, a.title.c_str(), a.message.c_str(),
                                static_cast<int>(buttons.size()), buttons.data(), nullptr};
  int hit = 0;
  if (SDL_ShowMessageBox(&data, &hit) != 0) {
    log::warn(std::string("cannot show an alert: ") + SDL_GetError());
    return 0;
  }
  return std::max(0, hit);
}

}  // namespace

int runWindow(Engine& e, const RunOptions& opts) {
#ifdef __GLIBC__
  // Decoded pictures, textures and sounds are large buffers that come and go all game long:
  // kept out of the heap (glibc would otherwise raise this threshold as they are freed), they
  // go back to the system when freed instead of leaving the heap fragmented and growing.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  // The worker threads (pictures, sounds, saves, the video module) share one arena instead of
  // each keeping the memory it freed in its own.
  mallopt(M_ARENA_MAX, 2);
#endif
  // Nothing on the event thread waits for the disk: the sound banks' durations are read ahead
  // on a worker, long before the start-up stage loads them, and saved files are written and
  // synced on another.
  std::thread durations([dir = e.files().resourceDir()] { readSoundDurationsAhead(dir); });
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } joinDurations{durations};
  e.files().setWriteBehind(true);
  struct WriteNow {
    Files& files;
    ~WriteNow() { files.setWriteBehind(false); }  // everything saved is on disk when the window ends
  } writeNow{e.files()};
  // The first frame's pictures are decoded while SDL opens the window and its renderer.
  sdl::PictureLoader pictures;
  for (const DrawItem& item : e.display().drawList())
    if (item.object->kind() == ObjectKind::image) {
      const std::string& file = static_cast<const Image*>(item.object)->file();
      pictures.request(file, pictures.decodedBytes(file));
    }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    log::error(std::string("cannot open a window: ") + SDL_GetError());
    return 2;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");

  struct Quit {
    ~Quit() { SDL_Quit(); }
  } quitLast;  // after everything below is destroyed
  Window w;
  const auto& m0 = e.display().metrics();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w.window = SDL_CreateWindow(opts.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m0.pixelWidth,
                              m0.pixelHeight, flags);
  if (!w.window) {
    log::error(std::string("cannot open a window: ") + SDL_GetError());
    return 2;
  }
  w.renderer = makeRenderer(w.window);
  if (!w.renderer) {
    log::error(std::string("cannot draw: ") + SDL_GetError());
    return 2;
  }
  syncScreenSize(e, w.renderer);

  auto sink = std::make_unique<sdl::MixerSink>();
  if (sink->open()) e.audio().setSink(sink.get());

  double lastScripted = 0;
  const bool scripted = !opts.script.empty();
  if (scripted && !loadScript(e, opts.script, &lastScripted)) return 2;
  // A scripted run answers alerts from its script; otherwise they are real message boxes.
  if (!scripted) {
    e.native().alertPresenter = [&e, &w](const Alert& a) {
      const int index = showMessageBox(w.window, a);
      e.native().answerAlert(a.id, index);
    };
    e.native().urlOpener = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
  }
  e.native().cursorPresenter = [](bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); };
  if (!e.native().cursorVisible()) SDL_ShowCursor(SDL_DISABLE);

  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);

  sdl::Renderer renderer(w.renderer, sdl::FontCache::shared(), {.retained = true, .window = w.window});
  renderer.setPictureLoader(&pictures);
  const auto codes = sdl::keyCodesFor(e.system().platformName);
  auto shots = opts.screenshots;
  std::sort(shots.begin(), shots.end(), [](const Screenshot& a, const Screenshot& b) { return a.ms > b.ms; });

  sdl::FrameLog frameLog;
  std::thread videoModule;
  Join joinVideoModule{videoModule};
  if (frameLog.on()) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w.renderer, &info);
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(w.renderer, &pw, &ph);
    frameLog.window(info.name ? info.name : "", pw, ph);
  }
  std::int64_t loggedFrames = e.frameCount();

  bool mouseDown = false;
  bool quit = false;
  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
#ifdef __GLIBC__
  Uint64 lastTrim = SDL_GetPerformanceCounter();
#endif
  int rc = 0;
  while (!quit) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      const auto& m = e.display().metrics();
      switch (ev.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) syncScreenSize(e, w.renderer);
          // Uncovered or resized: the screen needs the whole frame again.
          if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            renderer.invalidate();
          break;
        case SDL_RENDER_TARGETS_RESET: renderer.invalidate(); break;
        case SDL_RENDER_DEVICE_RESET: renderer.dropTextures(); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          const bool down = ev.type == SDL_KEYDOWN;
          const SDL_Keycode k = ev.key.keysym.sym;
          const bool alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
          // Full screen: F11 or Alt+Enter, kept by the window.
          if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
            if (down && !ev.key.repeat) {
              const bool full = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
              SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
            break;
          }
          if (ev.key.repeat) break;
          sdl::KeyInfo info = sdl::translateKey(k, codes);
          KeyEvent key;
          key.keyName = info.name;
          key.nativeKeyCode = info.nativeCode;
          key.phase = down ? "down" : "up";
          key.isShiftDown = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
          key.isCtrlDown = (ev.key.keysym.mod & KMOD_CTRL) != 0;
          key.isAltDown = alt;
          key.isCommandDown = (ev.key.keysym.mod & KMOD_GUI) != 0;
          key.descriptor = "Keyboard";
          e.input().key(key);
          break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
          sdl::KeyInfo info = sdl::translateButton(static_cast<SDL_GameControllerButton>(ev.cbutton.button));
          if (info.name.empty()) break;
          KeyEvent key;
          key.keyName = info.name;
          key.nativeKeyCode = info.nativeCode;
          key.phase = ev.type == SDL_CONTROLLERBUTTONDOWN ? "down" : "up";
          key.descriptor = "Gamepad";
          e.input().key(key);
          break;
        }
        case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(ev.cdevice.which); break;
        case SDL_MOUSEMOTION: {
          if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
          MouseEvent me;
          me.x = m.toContentX(ev.motion.x * 1.0);
          me.y = m.toContentY(ev.motion.y * 1.0);
          me.isPrimaryButtonDown = (ev.motion.state & SDL_BUTTON_LMASK) != 0;
          e.input().mouse(me);
          if (mouseDown) e.input().touch(TouchPhase::moved, me.x, me.y);
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
          const double x = m.toContentX(ev.button.x * 1.0), y = m.toContentY(ev.button.y * 1.0);
          const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
          if (down) {
            MouseEvent me;
            me.x = x;
            me.y = y;
            me.clickCount = ev.button.clicks;
            me.isPrimaryButtonDown = true;
            e.input().mouse(me);
          }
          mouseDown = down;
          e.input().touch(down ? TouchPhase::began : TouchPhase::ended, x, y);
          break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          const double x = m.toContentX(ev.tfinger.x * m.pixelWidth), y = m.toContentY(ev.tfinger.y * m.pixelHeight);
          const TouchPhase p = ev.type == SDL_FINGERDOWN ? TouchPhase::began
                               : ev.type == SDL_FINGERUP ? TouchPhase::ended
                                                         : TouchPhase::moved;
          e.input().touch(p, x, y, static_cast<int>(ev.tfinger.fingerId % 1000) + 1);
          break;
        }
        default: break;
      }
    }
    const Uint64 nowCount = SDL_GetPerformanceCounter();
    Micros step = static_cast<Micros>((nowCount - last) * 1e6 / freq);
    last = nowCount;
    step = std::clamp<Micros>(step, 0, kMaxStep);
    Micros target = e.now() + step;
    if (opts.runMs) target = std::min(target, msToMicros(*opts.runMs));
    // Screenshots are taken at their exact engine time.
    while (!shots.empty() && msToMicros(shots.back().ms) <= target) {
      e.advanceTo(msToMicros(shots.back().ms));
      if (!saveScreenshot(e, shots.back().file)) rc = 2;  // as a bad flag
      shots.pop_back();
    }
    e.advanceTo(target);
    if (e.native().exitRequested()) quit = true;
    if (opts.runMs && e.now() >= msToMicros(*opts.runMs)) quit = true;

    const double drawStart = frameLog.on() ? sdl::FrameLog::monotonicMs() : 0;
    const auto& damage = renderer.draw(e);
    renderer.present();
    if (frameLog.on() && e.frameCount() != loggedFrames) {
      frameLog.turn(e.getTimer(), e.frameCount() - loggedFrames, damage.any(), damage.pixels,
                    sdl::FrameLog::monotonicMs() - drawStart, renderer.lastStats().textureBytes,
                    renderer.lastStats().scaledBytes);
      loggedFrames = e.frameCount();
    }
    // Once the first frame shows, the video decoder loads on the side, ready for the first
    // promotion window.
    if (!videoModule.joinable()) videoModule = std::thread([] { sdl::loadVideoModule(); });
    // Without vsync, rest until the next frame is due.
    const Micros wait = nextFrameAfter(e.now()) - e.now();
    const Uint64 spent = SDL_GetPerformanceCounter() - nowCount;
    double left = wait / 1000.0 - spent * 1000.0 / freq;
#ifdef __GLIBC__
    // Now and then, in a turn with time to spare, the heap's free pages go back to the system
    // (glibc keeps those between blocks still in use); it takes a millisecond or two.
    if (left > kTrimSlackMs && nowCount - lastTrim > kTrimEverySeconds * freq) {
      lastTrim = nowCount;
      malloc_trim(0);
      left = wait / 1000.0 - (SDL_GetPerformanceCounter() - nowCount) * 1000.0 / freq;
    }
#endif
    if (left > 1) SDL_Delay(static_cast<Uint32>(left));
  }
  e.audio().setSink(nullptr);
  e.native().alertPresenter = nullptr;
  e.native().urlOpener = nullptr;
  e.native().cursorPresenter = nullptr;
  return rc;
}

}  // namespace engine
