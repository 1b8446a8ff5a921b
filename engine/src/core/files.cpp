/*
 * Reads and writes files by name below a resource folder and a documents folder. pathFor turns a
 * name into a path and refuses one that leaves its folder. Writes go to a temporary file that is
 * then renamed over the target, either at once or later on the Writer's thread. A text that still
 * waits there is served from memory by exists and readText, while remove and rename first wait
 * until the queue is done, so callers see their own writes in order.
 */
#include "engine/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "engine/log.hpp"

namespace fs = std::filesystem;

namespace engine {

// Writes files one after another on its own thread, in the order they were handed over; of two
// writes of one file still waiting, only the later is made.
struct Files::Writer {
  // A job carries no text, only a serial to compare with the one in pending.
  struct Job {
    fs::path file;
    std::uint64_t serial = 0;
  };
  // Called on the writer's thread, without the lock, before each write.
  std::function<void()> beforeEach;
  mutable std::mutex m;
  std::condition_variable wake, idle;
  std::deque<Job> queue;
  // The newest text of each file waiting, and which job writes it.
  std::unordered_map<std::string, std::pair<std::uint64_t, std::string>> pending;
  std::uint64_t nextSerial = 1;
  // True while a job has left the queue but its file is not yet written; an empty queue alone
  // would make waitIdle return too early.
  bool busy = false;
  bool quit = false;
  // Declared last, so the mutex, the queue and the flags exist before the thread starts to use
  // them.
  std::thread thread;

  explicit Writer(std::function<void()> before) : beforeEach(std::move(before)), thread([this] { run(); }) {}
  ~Writer() {
    {
      std::lock_guard lock(m);
      // Set under the lock, so that the thread cannot miss it between testing its condition and
      // going to sleep.
      quit = true;
    }
    wake.notify_all();
    thread.join();  // after the queue is empty
  }

  void add(const fs::path& file, std::string_view data) {
    {
      std::lock_guard lock(m);
      const std::uint64_t serial = nextSerial++;
      pending[file.string()] = {serial, std::string(data)};
      queue.push_back(Job{file, serial});
    }
    wake.notify_one();
  }

  void waitIdle() {
    std::unique_lock lock(m);
    idle.wait(lock, [this] { return queue.empty() && !busy; });
  }

  void run() {
    std::unique_lock lock(m);
    while (true) {
      if (queue.empty()) idle.notify_all();
      wake.wait(lock, [this] { return quit || !queue.empty(); });
      // Quitting counts only once the queue is empty, so destroying the Writer still makes the
      // writes that wait.
      if (queue.empty()) return;  // quit, with nothing left to write
      const Job job = std::move(queue.front());
      queue.pop_front();
      auto it = pending.find(job.file.string());
      // Two adds of one file with serials 1 and 2 leave pending at 2: job 1 is dropped here and
      // job 2 writes the newer text.
      if (it == pending.end() || it->second.first != job.serial) continue;  // a later write replaces it
      // Copied rather than moved out, because pendingText must still find the text while it is
      // being written.
      const std::string data = it->second.second;
      busy = true;
      // The lock is let go during the slow disk write, so add and pendingText need not wait for
      // it.
      lock.unlock();
      if (beforeEach) beforeEach();
      writeFileAtomically(job.file, data);  // a failure is logged and keeps the old file
      lock.lock();
      busy = false;
      // Unless it was handed over again meanwhile, the file on disk now holds its newest text.
      it = pending.find(job.file.string());
      // A higher serial means that newer text came in while the lock was open. It has to stay for
      // its own job.
      if (it != pending.end() && it->second.first == job.serial) pending.erase(it);
    }
  }
};

Files::Files(fs::path resourceDir, fs::path documentsDir)
    : resources_(std::move(resourceDir)), documents_(std::move(documentsDir)) {
  std::error_code ec;
  if (!documents_.empty()) {
    fs::create_directories(documents_, ec);
    if (ec) log::warn("cannot create the documents folder " + documents_.string() + ": " + ec.message());
  }
}

Files::~Files() = default;  // the writer finishes its queue first

void Files::setWriteBehind(bool on, std::function<void()> beforeEach) {
  // This joins the old thread before a new one starts, so two writers do not work on the same
  // files at once.
  writer_.reset();  // the writes handed over so far are made
  if (on) writer_ = std::make_unique<Writer>(std::move(beforeEach));
}

void Files::flush() {
  if (writer_) writer_->waitIdle();
}

// The key is the path as a string, the same as in Writer::add. Both get it normalised from
// pathFor, so "a/./b" and "a/b" find the same entry.
std::optional<std::string> Files::pendingText(const fs::path& file) const {
  if (!writer_) return std::nullopt;
  std::lock_guard lock(writer_->m);
  auto it = writer_->pending.find(file.string());
  if (it == writer_->pending.end()) return std::nullopt;
  return it->second.second;
}

std::optional<fs::path> Files::pathFor(std::string_view name, BaseDir base) const {
  const fs::path& root = base == BaseDir::resource ? resources_ : documents_;
  fs::path rel(name);
  // Joining an absolute path to the root would replace the root, so such names are refused before
  // that.
  if (name.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  // With the root "/docs", "a/../b" becomes "/docs/b" and passes, while "../x" becomes "/x" and
  // fails below. This works on the text of the path alone and does not look at links on the disk.
  fs::path joined = (root / rel).lexically_normal();
  // The normalised path must still start with the folder.
  const fs::path normRoot = root.lexically_normal();
  // Whole components are compared, not characters, so "/docs2/x" does not count as lying in
  // "/docs".
  auto r = normRoot.begin(), j = joined.begin();
  for (; r != normRoot.end(); ++r, ++j) {
    if (r->empty()) continue;  // trailing separator
    if (j == joined.end() || *r != *j) return std::nullopt;
  }
  bool named = false;  // something below the folder, not the folder itself
  for (auto it = j; it != joined.end(); ++it) {
    // A ".." can survive when the root is relative: the root ".." with the name "../x" gives
    // "../../x", whose first part matches the root.
    if (*it == "..") return std::nullopt;
    if (!it->empty() && *it != ".") named = true;
  }
  if (!named) return std::nullopt;
  return joined;
}

bool Files::exists(std::string_view name, BaseDir base) const {
  auto p = pathFor(name, base);
  if (!p) return false;
  if (base == BaseDir::documents && pendingText(*p)) return true;
  std::error_code ec;
  return fs::is_regular_file(*p, ec);
}

std::optional<std::string> Files::readText(std::string_view name, BaseDir base, std::size_t maxBytes) const {
  auto p = pathFor(name, base);
  if (!p) return std::nullopt;
  if (base == BaseDir::documents) {
    if (auto text = pendingText(*p)) {
      // The limit holds for waiting text too, so the answer does not depend on whether the write
      // has been made yet.
      if (text->size() <= maxBytes) return text;
      log::warn(p->string() + " is larger than " + std::to_string(maxBytes) + " bytes; it is not read");
      return std::nullopt;
    }
  }
  return readRegularFile(*p, maxBytes);
}

namespace {

// Returns true when the file is refused, after logging why. readRegularFile asks twice, once for
// the path and once for the open descriptor.
bool refuseUnlessRegular(const fs::path& file, const struct stat& st) {
  if (S_ISREG(st.st_mode)) return false;
  const char* kind = S_ISDIR(st.st_mode)                        ? "a folder"
                     : S_ISFIFO(st.st_mode)                     ? "a FIFO"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                     : S_ISSOCK(st.st_mode)                     ? "a socket"
                                                                : "not a regular file";
  log::warn(file.string() + " is " + kind + ", not a regular file; it is not read");
  return true;
}

}  // namespace

std::optional<std::string> readRegularFile(const fs::path& file, std::size_t maxBytes) {
  struct stat st {};
  // A device is never even opened (opening some has effects of its own).
  if (::stat(file.c_str(), &st) != 0) {
    // A file that does not exist is an ordinary answer and gives no warning.
    if (errno != ENOENT && errno != ENOTDIR) log::warn("cannot read " + file.string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  if (refuseUnlessRegular(file, st)) return std::nullopt;
  // Opened without blocking, so that a FIFO swapped in since the check returns at once; the
  // descriptor itself is then checked again.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) log::warn("cannot read " + file.string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  // Closes the descriptor on each way out of the function below this point.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) {
    log::warn("cannot read " + file.string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  if (refuseUnlessRegular(file, st)) return std::nullopt;
  auto tooLarge = [&] {
    log::warn(file.string() + " is larger than " + std::to_string(maxBytes) + " bytes; it is not read");
    return std::nullopt;
  };
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();
  // The size may change while it is read: never read past the limit.
  std::string text;
  // The spare byte lets the read that finds the end happen without growing: a file of 100 bytes
  // fills 100 of 101, and the next read returns 0.
  text.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  while (true) {
    if (got == text.size()) {
      // The buffer holds at most one byte more than the limit, so if it is full at that size the
      // file is too large.
      if (text.size() > maxBytes) return tooLarge();
      text.resize(std::min(maxBytes + 1, text.size() * 2 + 4096));
    }
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      log::warn("cannot read " + file.string() + ": " + std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > maxBytes) return tooLarge();
  text.resize(got);
  return text;
}

// Looks in the documents folder itself, not in folders below it, and returns how many files it
// removed.
int Files::removeStaleTemporaries() {
  if (documents_.empty()) return 0;
  flush();  // (the writer's own temporary files are not stale)
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(documents_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Kept apart from ec, so that trouble with one entry does not end the loop.
    std::error_code sec;
    // Only regular files of our own naming: a link or a folder of that name is not ours.
    if (!isTemporaryFileName(name) || !it->is_regular_file(sec) || it->is_symlink(sec)) continue;
    if (fs::remove(it->path(), sec)) {
      log::warn("removed " + name + ", left by an interrupted write");
      ++removed;
    }
  }
  return removed;
}

bool Files::write(std::string_view name, std::string_view data) {
  auto p = pathFor(name, BaseDir::documents);
  if (!p) {
    log::warn("refused to write outside the documents folder: " + std::string(name));
    return false;
  }
  // With a writer, true means that the text was handed over, not that it is on the disk. onWritten
  // is then called before the file is written, on the caller's thread.
  if (writer_) writer_->add(*p, data);
  else if (!writeFileAtomically(*p, data)) return false;
  if (onWritten) onWritten(std::string(name));
  return true;
}

bool Files::remove(std::string_view name) {
  auto p = pathFor(name, BaseDir::documents);
  // A write still waiting would otherwise bring the file back after its removal.
  flush();
  std::error_code ec;
  return p && fs::remove(*p, ec);
}

bool Files::rename(std::string_view from, std::string_view to) {
  auto a = pathFor(from, BaseDir::documents), b = pathFor(to, BaseDir::documents);
  if (!a || !b) return false;
  // Waiting texts must be on the disk first: otherwise the old content would be moved, and the
  // late write would create the old name again.
  flush();
  std::error_code ec;
  fs::rename(*a, *b, ec);
  if (ec) log::warn("cannot rename " + a->string() + ": " + ec.message());
  return !ec;
}

namespace {

// write may take fewer bytes than asked, hence the loop. A fault ends it with EIO: with
// failAfterBytes at 5 and 8 bytes of data, five are written and the next round fails. Data of 5
// bytes or fewer goes through.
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
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool writeFileAtomically(const fs::path& target, std::string_view data, const WriteFault* fault) {
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // The temporary file lies in the target's own folder, because rename cannot move a file to
  // another file system.
  const fs::path tmp = dir / temporaryFileName(target.filename().string(), TemporaryKind::write);
  auto fail = [&](const char* what) {
    // The reason is read first, since removing the temporary file may change errno.
    const std::string reason = std::strerror(errno);
    std::error_code ec;
    fs::remove(tmp, ec);
    log::warn("could not write " + target.string() + " (" + what + ": " + reason + "); the old file is kept");
    return false;
  };
  // O_EXCL refuses a name that already exists, links included. The file replaces the target, so
  // the mode given here counts, not that of the old file.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail("create");
  if (!writeAll(fd, data, fault)) {
    ::close(fd);
    return fail("write");
  }
  // The content must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (::fsync(fd) != 0) {
    ::close(fd);
    return fail("sync");
  }
  if (::close(fd) != 0) return fail("close");
  // Replaces the target in one step, so a reader finds either the old content or the new, not a
  // mixture.
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail("rename");
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The target is already replaced at this point, so failing to sync the folder does not change
  // the result.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

namespace {
// temporaryFileName picks a mark by position, so the first must stay the one for
// TemporaryKind::write. isTemporaryFileName tries both.
constexpr std::string_view kTemporaryMarks[] = {".tmp-", ".part-"};
}

std::string temporaryFileName(std::string_view name, TemporaryKind kind) {
  // One generator for each thread, since the writer's thread and its callers may both ask for
  // names.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  // "save.json" becomes something like ".save.json.tmp-48213". isTemporaryFileName recognises
  // leftovers by this pattern, so the two must change together.
  return "." + std::string(name) + std::string(kTemporaryMarks[kind == TemporaryKind::write ? 0 : 1]) +
         std::to_string(rng() % 1000000000ULL);
}

bool isTemporaryFileName(std::string_view name) {
  if (name.size() < 2 || name.front() != '.') return false;
  for (std::string_view mark : kTemporaryMarks) {
    const auto at = name.rfind(mark);
    // At least one character must stand between the leading dot and the mark: ".x.tmp-1" is
    // accepted, "..tmp-1" is not.
    if (at == std::string_view::npos || at < 2) continue;
    const std::string_view digits = name.substr(at + mark.size());
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) return true;
  }
  return false;
}

// Slashes are not in the allowed set, so a name that passes cannot lead into another folder.
// Refusing a leading dot also shuts out names made by temporaryFileName.
bool isPlainBaseName(std::string_view name) {
  if (name.empty() || name.size() > 100 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '@' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace engine
