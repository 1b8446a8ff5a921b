/*
 * Confines file names to a resource folder and a documents folder, and replaces saved files in one
 * step. Reading, writing, removing and renaming all resolve their names through pathFor, which
 * yields nothing for a name that leaves its folder; changes are made in the documents folder only.
 * A write goes to a temporary file that is synced and then renamed over the target, and onWritten
 * is called only once that has succeeded. File errors come back as false or an empty optional.
 */
#include "engine/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "engine/log.hpp"

namespace fs = std::filesystem;

namespace engine {

Files::Files(fs::path resourceDir, fs::path documentsDir)
    : resources_(std::move(resourceDir)), documents_(std::move(documentsDir)) {
  std::error_code ec;
  if (!documents_.empty()) {
    fs::create_directories(documents_, ec);
    if (ec) log::warn("cannot create the documents folder " + documents_.string() + ": " + ec.message());
  }
}

// Works on the text of the path, so the file need not exist. With the root /d, "a/../b.txt" gives
// /d/b.txt, "../x" becomes /x and is refused, and "." is refused because it names the folder
// itself.
std::optional<fs::path> Files::pathFor(std::string_view name, BaseDir base) const {
  const fs::path& root = base == BaseDir::resource ? resources_ : documents_;
  fs::path rel(name);
  if (name.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  fs::path joined = (root / rel).lexically_normal();
  // The normalised path must still start with the folder.
  const fs::path normRoot = root.lexically_normal();
  auto r = normRoot.begin(), j = joined.begin();
  for (; r != normRoot.end(); ++r, ++j) {
    if (r->empty()) continue;  // trailing separator
    // Whole path components are compared, not characters, so /database does not pass as lying
    // inside /data.
    if (j == joined.end() || *r != *j) return std::nullopt;
  }
  bool named = false;  // something below the folder, not the folder itself
  for (auto it = j; it != joined.end(); ++it) {
    // A relative root can leave such parts behind: root ".." with the name "../x" normalises to
    // "../../x", which matches the root and is stopped only here.
    if (*it == "..") return std::nullopt;
    if (!it->empty() && *it != ".") named = true;
  }
  if (!named) return std::nullopt;
  return joined;
}

bool Files::exists(std::string_view name, BaseDir base) const {
  auto p = pathFor(name, base);
  std::error_code ec;
  // The error_code overload turns a lookup error into false instead of an exception.
  return p && fs::is_regular_file(*p, ec);
}

std::optional<std::string> Files::readText(std::string_view name, BaseDir base) const {
  auto p = pathFor(name, base);
  if (!p) return std::nullopt;
  std::ifstream in(*p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file sets the fail bit on ss, not on in, so it yields an empty string and not an
  // empty optional.
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool Files::write(std::string_view name, std::string_view data) {
  auto p = pathFor(name, BaseDir::documents);
  if (!p) {
    log::warn("refused to write outside the documents folder: " + std::string(name));
    return false;
  }
  if (!writeFileAtomically(*p, data)) return false;
  if (onWritten) onWritten(std::string(name));
  return true;
}

bool Files::remove(std::string_view name) {
  auto p = pathFor(name, BaseDir::documents);
  std::error_code ec;
  // Also false when there was nothing to remove, because fs::remove reports whether it deleted
  // something.
  return p && fs::remove(*p, ec);
}

bool Files::rename(std::string_view from, std::string_view to) {
  auto a = pathFor(from, BaseDir::documents), b = pathFor(to, BaseDir::documents);
  if (!a || !b) return false;
  std::error_code ec;
  // An existing file under the new name is replaced, as POSIX rename does.
  fs::rename(*a, *b, ec);
  if (ec) log::warn("cannot rename " + a->string() + ": " + ec.message());
  return !ec;
}

namespace {

// Loops because ::write may take fewer bytes than it is offered. A fault imitates a failing disk:
// with 10 bytes and failAfterBytes 4, the first pass writes 4 and the second returns false with
// EIO.
bool writeAll(int fd, std::string_view data, const WriteFault* fault) {
  std::size_t done = 0;
  while (done < data.size()) {
    std::size_t chunk = data.size() - done;
    if (fault) {
      if (done >= fault->failAfterBytes) {
        errno = EIO;
        return false;
      }
      chunk = std::min(chunk, fault->failAfterBytes - done);
    }
    ssize_t n = ::write(fd, data.data() + done, chunk);
    if (n < 0) {
      // The signal came before any byte was written, so the same chunk is simply tried again.
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// The temporary file sits in the target's own folder because a rename is atomic only within one
// filesystem. The folder must already exist. Until the rename succeeds the target is untouched.
bool writeFileAtomically(const fs::path& target, std::string_view data, const WriteFault* fault) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const fs::path tmp = dir / ("." + target.filename().string() + ".tmp-" + std::to_string(rng() % 1000000000ULL));
  auto fail = [&](const char* what) {
    // errno is copied first, since removing the temporary file can change it.
    const std::string reason = std::strerror(errno);
    std::error_code ec;
    fs::remove(tmp, ec);
    log::warn("could not write " + target.string() + " (" + what + ": " + reason + "); the old file is kept");
    return false;
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail("create");
  if (!writeAll(fd, data, fault)) {
    ::close(fd);
    return fail("write");
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  if (::fsync(fd) != 0) {
    ::close(fd);
    return fail("sync");
  }
  if (::close(fd) != 0) return fail("close");
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail("rename");
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open the folder does not fail the write, as the target already has its new
  // contents.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool isPlainBaseName(std::string_view name) {
  // The first character may not be a dot, which rules out "." and ".." as well as hidden files. As
  // the set below has no slash, an accepted name is a single path component.
  if (name.empty() || name.size() > 100 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '@' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace engine
