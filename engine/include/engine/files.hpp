#pragma once
// Files in the resource folder (read-only content) and the documents folder (the app's own
// data). Names are relative to their folder and never reach outside it. Writing replaces a
// file atomically: a temporary file in the same folder is written, flushed and synced, then
// renamed over the old one; a failure leaves the old file as it was. Reading takes regular
// files only, and only up to a size limit, so a FIFO, a device or a huge file in the
// documents folder can neither block the game nor fill its memory.
//
// A window hands its writes to a worker thread (setWriteBehind): syncing a file to disk can take
// tens of milliseconds, which the event thread would show as a stalled frame. Reads and checks
// of a file still being written see its new text, removing and renaming wait for the writes
// before them, and everything is on disk by the time the writer is switched off or the Files
// object ends.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/display.hpp"  // BaseDir
#include "engine/limits.hpp"

namespace engine {

class Files {
 public:
  Files(std::filesystem::path resourceDir, std::filesystem::path documentsDir);
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  const std::filesystem::path& resourceDir() const { return resources_; }
  const std::filesystem::path& documentsDir() const { return documents_; }

  // The full path of a name inside a folder, or nothing when the name would lead outside it
  // (absolute paths, "..").
  std::optional<std::filesystem::path> pathFor(std::string_view name, BaseDir base) const;
  bool exists(std::string_view name, BaseDir base) const;
  // The whole text of a regular file of at most `maxBytes`; nothing (with a log line) for a
  // FIFO, a device, a folder or a larger file, and nothing (silently) for a missing one.
  std::optional<std::string> readText(std::string_view name, BaseDir base,
                                      std::size_t maxBytes = kMaxDocumentBytes) const;

  // Removes what interrupted writes and downloads of an earlier run left in the documents
  // folder (".name.tmp-N", ".name.part-N"; nothing else). Returns how many were removed.
  int removeStaleTemporaries();

  // Writes a file of the documents folder atomically. Returns false (and logs) on failure; with
  // the writer on a worker, a refused name returns false and a failure to write is logged.
  bool write(std::string_view name, std::string_view data);
  // On: write() hands the file to a worker thread and returns at once. Off (the default): it
  // writes before it returns; switching off waits for the writes handed over. `beforeEach`
  // runs on the worker before each write (tests hold the worker with it).
  void setWriteBehind(bool on, std::function<void()> beforeEach = {});
  // Waits until every write handed to the worker is on disk.
  void flush();
  bool remove(std::string_view name);
  // Moves a documents file over another, atomically.
  bool rename(std::string_view from, std::string_view to);

  // Called after every file the app writes, with its name (the trace's "save" events).
  std::function<void(const std::string&)> onWritten;

 private:
  struct Writer;
  // The text of a documents file still waiting for the worker, if any.
  std::optional<std::string> pendingText(const std::filesystem::path& file) const;

  std::filesystem::path resources_, documents_;
  std::unique_ptr<Writer> writer_;
};

// The whole text of a regular file of at most `maxBytes`, opened without blocking; nothing
// for a missing file, and nothing with a log line for a FIFO, a device, a folder or a larger
// file. (`Files::readText` reads its folders' files this way; the runner its input scripts.)
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

// Failure injection for tests: the write fails once this many bytes have been written.
struct WriteFault {
  std::size_t failAfterBytes = 0;
};
bool writeFileAtomically(const std::filesystem::path& target, std::string_view data,
                         const WriteFault* fault = nullptr);

// The hidden name a file has while it is written (".name.tmp-N") or downloaded
// (".name.part-N"), N random; and whether a name is one of those.
enum class TemporaryKind { write, download };
std::string temporaryFileName(std::string_view name, TemporaryKind kind);
bool isTemporaryFileName(std::string_view name);

// A plain file name: letters, digits and "_ . @ -", at most 100 characters, no leading dot.
bool isPlainBaseName(std::string_view name);

}  // namespace engine
