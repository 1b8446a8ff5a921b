/*
 * Fetches a JSON settings document from the promotion server, downloads the files it names one
 * after another, and leaves the entry for the build's store in `settings`. `init` starts the run,
 * and network callbacks and timers carry it from step to step until `vantlecompleteFileSynch`
 * closes it. `open_` marks a run in progress, so whatever arrives after the close is dropped. When
 * the run fails, the document saved earlier is used, or else the built-in one. The banner code
 * then picks an option by weight and asks for its picture.
 */
#include "screens/vantle.hpp"

#include <cmath>

#include "build_settings.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/net.hpp"
#include "start/app.hpp"

namespace zintara {

using engine::Json;

namespace {

// Files the app keeps for itself: a document may not name them for a download.
const char* const kOwnFiles[] = {"savedData.txt", Vantle::kSavedFile};

// The name becomes a file in the app's documents folder, so it must be a plain base name and not
// one of the app's own files. A document naming "savedData.txt" would otherwise have its download
// replace the saved data.
bool plainDownloadName(const Json& name) {
  if (!name.is_string()) return false;
  const std::string n = name.get<std::string>();
  if (!engine::isPlainBaseName(n)) return false;
  for (const char* own : kOwnFiles)
    if (n == own) return false;
  return true;
}

bool finiteNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// The kit's own 10 s time-out ends a slow synchronisation; a request may run a little longer
// than that, and its late answer then changes nothing.
engine::RequestOptions kitRequest() {
  engine::RequestOptions o;
  o.connectTimeoutMs = 5000;
  o.totalTimeoutMs = 15000;
  // 8 << 20 is 8,388,608 bytes. The limit holds for the settings document and for each downloaded
  // file alike.
  o.maxBytes = 8u << 20;
  return o;
}

}  // namespace

// Accepts https with at least one character after the 8 of the scheme, and plain http just for the
// device itself.
bool Vantle::acceptableServer(const std::string& address) {
  if (address.rfind("https://", 0) == 0 && address.size() > 8) return true;
  for (const char* loop : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
    const std::string l = loop;
    if (address.rfind(l, 0) == 0 && (address.size() == l.size() || address[l.size()] == ':' || address[l.size()] == '/'))
      return true;
  }
  return false;
}

// Returns a copy of the store's entry with the unusable banner options taken out, or nothing when
// a required part is missing or has the wrong type. `synchFiles` and `requestFile` rely on this
// check and read "fileName" without testing it again.
std::optional<Json> Vantle::usableEntry(const Json& document, const std::string& store) {
  // `contains` has to come first: on a const document, `[]` with a missing key is undefined
  // behaviour.
  if (!document.is_object() || !document.contains(store)) return std::nullopt;
  const Json& entry = document[store];
  if (!entry.is_object() || !entry.contains("files") || !entry["files"].is_array()) return std::nullopt;
  for (const Json& f : entry["files"])
    if (!f.is_object() || !f.contains("fileName") || !plainDownloadName(f["fileName"])) return std::nullopt;
  if (!entry.contains("links")) return std::nullopt;
  const Json& links = entry["links"];
  if (!links.is_object() || !links.contains("rateThisAppURL") || !links["rateThisAppURL"].is_string() ||
      !links.contains("privacyPolicy") || !links["privacyPolicy"].is_string())
    return std::nullopt;
  if (!entry.contains("mainmenuPromo") || !entry["mainmenuPromo"].is_array()) return std::nullopt;
  // A banner picture must have a plain name, or the document is not used at all; an option
  // without finite numbers, a path or text link and tracking fields is passed over. At least
  // one option must be left.
  Json kept = Json::array();
  for (const Json& o : entry["mainmenuPromo"]) {
    if (!o.is_object()) continue;
    if (o.contains("fileName") && !plainDownloadName(o["fileName"])) return std::nullopt;
    if (!o.contains("fileName") || !o.contains("path") || !o["path"].is_string()) continue;
    bool usable = true;
    for (const char* k : {"width", "height", "x", "y"}) usable = usable && o.contains(k) && finiteNumber(o[k]);
    // A missing or null weighting is accepted, because `selectWeightedOption` gives such an option
    // a share.
    if (o.contains("weighting") && !o["weighting"].is_null() && !finiteNumber(o["weighting"])) usable = false;
    for (const char* k : {"promoURL", "trackingID"})
      if (o.contains(k) && !o[k].is_string()) usable = false;
    if (usable) kept.push_back(o);
  }
  if (kept.empty()) return std::nullopt;
  Json usable = entry;
  usable["mainmenuPromo"] = std::move(kept);
  return usable;
}

// Closing slashes are cut because the paths added to the address begin with one.
std::string Vantle::serverAddress() const {
  std::string s = app_.options.promoServer.empty() ? std::string(build::kPromoServer) : app_.options.promoServer;
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

void Vantle::debug(const std::string& line) const {
  if (debug_) app_.print("vantle: " + line);
}

// Works once; later calls return at once and their callback is not kept. An empty key or "none"
// skips the network and goes straight to the saved or built-in settings. `minimum` is the least
// time in milliseconds before the callback runs, and a value that is not finite counts as 0.
void Vantle::init(const std::string& key, std::function<void()> callback, double minimum) {
  if (ran_) return;
  ran_ = true;
  debug_ = app_.e.system().environment == "simulator";
  minTime = std::isfinite(minimum) ? minimum : 0;
  initializeCallback = std::move(callback);
  startTime = app_.e.getTimer();
  if (key.empty()) {
    app_.e.native().showAlert("WARNING", "No Key Set for Vantle!", {"OK"}, [](int) {});
    vantlecompleteFileSynch(false);
  } else {
    key_ = key;
    if (key == "none") vantlecompleteFileSynch(false);
    else requestSettings();
  }
  // The timer is set even if the run has already ended; `open_` then makes it do nothing.
  app_.e.timers().after(
      kTimeoutMs,
      [this] {
        if (open_) {
          debug("no answer in time");
          vantlecompleteFileSynch(false);
        }
      },
      "vantleTimeOut");
}

void Vantle::requestSettings() {
  const std::string server = serverAddress();
  if (!acceptableServer(server)) {
    engine::log::warn("the promotion server must be an https address: " + server);
    vantlecompleteFileSynch(false);
    return;
  }
  const std::string url = server + "/zq/settings/" + engine::urlEncode(key_) + ".js";
  debug("fetching " + url);
  app_.e.net().request(url, [this](const engine::NetworkResponse& r) { settingsAnswered(r); }, kitRequest());
}

void Vantle::settingsAnswered(const engine::NetworkResponse& r) {
  // The time-out may have closed the run before this answer came, and the settings chosen then
  // must stay.
  if (!open_) return;
  if (r.isError) {
    debug("settings request failed: " + r.errorMessage);
    vantlecompleteFileSynch(false);
    return;
  }
  if (r.phase != "ended") return;
  // Positions count from 1, so `synchFiles` reads `files[position_ - 1]`.
  position_ = 1;
  // Checked before anything copies or re-encodes it (both are recursive).
  engine::JsonFault fault;
  auto doc = engine::decodeJson(r.response, &fault);
  if (!doc || !usableEntry(*doc, app_.version.appStore)) {
    if (doc) debug("the settings document cannot be used");
    else engine::log::warn("the promotion settings document is " + engine::describe(fault) + "; it is not used");
    vantlecompleteFileSynch(false);
    return;
  }
  // The whole document is kept, with the entries of other stores, and is saved in that form.
  document_ = std::move(*doc);
  synchFiles();
}

// Goes on from `position_` to the first file that must be fetched, asks for that one and returns.
// With three files, the first already stored and the second for another density, it requests the
// third; once that is stored, the position is 4 and the run ends well.
void Vantle::synchFiles() {
  if (!open_) return;
  const std::string suffix = app_.e.display().metrics().imageSuffix;
  const Json& files = document_[app_.version.appStore]["files"];
  while (position_ <= files.size()) {
    const Json& f = files[position_ - 1];
    const std::string name = f["fileName"].get<std::string>();
    // The type is tested as a `Json` first, since `value` with a string default throws when the
    // field holds something else.
    const std::string type = f.value("type", Json("")).is_string() ? f.value("type", std::string()) : std::string();
    const std::string fileSuffix =
        f.contains("suffix") && f["suffix"].is_string() ? f["suffix"].get<std::string>() : std::string();
    // A stored file is not fetched again, so a changed picture reaches existing devices only under
    // a new name.
    if (app_.e.files().exists(name, engine::BaseDir::documents)) {
      ++position_;
      continue;
    }
    if (type == "image" && fileSuffix != suffix) {
      debug("skipping " + name + " (another density)");
      ++position_;
      continue;
    }
    requestFile(f);
    return;
  }
  vantlecompleteFileSynch(true);
}

// One failed download ends the whole run as failed. Files stored before it remain, and the next
// launch skips them.
void Vantle::requestFile(const Json& file) {
  const std::string name = file["fileName"].get<std::string>();
  const std::string url = serverAddress() + "/zq/files/" + engine::urlEncode(name);
  debug("downloading " + url);
  app_.e.net().download(
      url, name,
      [this, name](const engine::NetworkResponse& r) {
        // A download can also finish after the time-out; without this test it would set the closed
        // run going again.
        if (!open_) return;
        if (r.isError) {
          app_.print("vantle: download of " + name + " failed: " + r.errorMessage);
          vantlecompleteFileSynch(false);
          return;
        }
        if (r.phase != "ended") return;
        if (r.status != 200) {
          debug("download of " + name + " answered " + std::to_string(r.status));
          vantlecompleteFileSynch(false);
          return;
        }
        // Stored: go on with the next file after a fresh timer. Not stored: the time-out ends it.
        if (app_.e.files().exists(name, engine::BaseDir::documents)) {
          ++position_;
          app_.e.timers().after(1, [this] { synchFiles(); }, "synchFiles");
        }
      },
      kitRequest());
}

// A value of -1 asks for a draw and is replaced by a random number. This happens before the
// document is saved, so the device keeps its draw whenever the saved settings are used.
void Vantle::randomizeTestGroups(Json& document) {
  Json& entry = document[app_.version.appStore];
  if (!entry.is_object() || !entry.contains("testGroups") || !entry["testGroups"].is_object()) return;
  for (auto& [name, value] : entry["testGroups"].items())
    if (value.is_number() && value.get<double>() == -1) value = app_.random.next();
}

// The first call decides the outcome and later ones do nothing. On failure the saved document is
// tried before the built-in one; if neither has a usable entry, `settings` is left alone, but the
// callback still runs.
void Vantle::vantlecompleteFileSynch(bool succeeded) {
  if (!open_) return;
  open_ = false;
  const std::string& store = app_.version.appStore;
  if (succeeded) {
    randomizeTestGroups(document_);
    app_.e.files().write(kSavedFile, engine::encodeJson(document_));
    settings = usableEntry(document_, store);
    debug("synchronised");
  } else {
    document_ = Json::object();
    std::optional<Json> saved;
    if (auto text = app_.e.files().readText(kSavedFile, engine::BaseDir::documents)) saved = engine::decodeJson(*text);
    if (saved && usableEntry(*saved, store)) {
      settings = usableEntry(*saved, store);
      debug("using the saved settings");
    } else {
      std::optional<Json> builtIn;
      if (auto text = app_.e.files().readText(kDefaultsFile, engine::BaseDir::resource)) builtIn = engine::decodeJson(*text);
      if (builtIn && usableEntry(*builtIn, store)) {
        randomizeTestGroups(*builtIn);
        // Saving the built-in document makes it the saved one for the next failed run, which keeps
        // the test group values drawn here.
        app_.e.files().write(kSavedFile, engine::encodeJson(*builtIn));
        settings = usableEntry(*builtIn, store);
        debug("using the built-in settings");
      } else {
        engine::log::warn(std::string("no usable promotion settings (") + kDefaultsFile + " has no entry for \"" + store +
                          "\"); promotion shows nothing");
      }
    }
  }
  const double elapsed = app_.e.getTimer() - startTime;
  // The callback is moved out and the member cleared before the call, so it runs once even if it
  // leads back here.
  auto callback = std::move(initializeCallback);
  initializeCallback = nullptr;
  if (!callback) return;
  // With a minimum of 2000 and 600 ms gone, the callback comes 1400 ms later. When the minimum has
  // already passed, it runs inside this call, possibly before `init` returns.
  if (minTime < elapsed) callback();
  else app_.e.timers().after(minTime - elapsed, std::move(callback), "initializeCallback");
}

Json* Vantle::selectWeightedOption(Json& options) {
  if (!options.is_array() || options.empty()) return nullptr;
  const std::size_t n = options.size();
  if (n == 1) return &options[0];
  double sum = 0;
  for (Json& o : options) {
    if (!o.is_object()) continue;
    if (!o.contains("weighting") || !finiteNumber(o["weighting"]) || o["weighting"].get<double>() <= 0)
      o["weighting"] = 1.0 / n;
    sum += o["weighting"].get<double>();
  }
  for (Json& o : options) {
    if (!o.is_object()) continue;
    if (sum <= 0) o["weighting"] = 1.0 / n;
    else if (sum != 1) o["weighting"] = o["weighting"].get<double>() / sum;
  }
  app_.reseed();
  const double r = app_.random.next();
  double running = 0;
  for (Json& o : options) {
    if (!o.is_object()) continue;
    running += o["weighting"].get<double>();
    if (running > r) return &o;
  }
  // Rounding can leave the running sum a little under 1, so a draw close to 1 may pass every
  // option; the last one is then taken.
  return &options[n - 1];
}

// The path "<vantle>" stands for a downloaded file in the documents folder; any other path is put
// before the name and looked up in the app's resources. Without a usable size or picture the
// result is an empty group, so the caller can place and name it without a special case.
engine::ObjectPtr Vantle::getImage(const std::string& fileName, const std::string& path, double width, double height) {
  engine::Display& d = app_.e.display();
  std::shared_ptr<engine::Image> img;
  if (std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0) {
    // A banner whose picture is missing is left out whole: nothing shows and nothing can be
    // touched there (the engine would keep a blank picture's place).
    const bool documents = path == "<vantle>";
    const std::string file = documents ? fileName : path + fileName;
    const auto base = documents ? engine::BaseDir::documents : engine::BaseDir::resource;
    if ((!documents || engine::isPlainBaseName(fileName)) && d.resolveImage(file, base))
      img = d.newImageRect(nullptr, file, width, height, base);
  }
  if (img) return img;
  return d.newGroup();
}

}  // namespace zintara
