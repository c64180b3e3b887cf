// The services each platform supplies to the engine: the network check, the calendar, the save
// folder with its lock, and the preference store's backend. Each folder of platform/ implements
// all of them (posix: Linux and the other POSIX desktops; web: the browser build), and the build
// links the one it is for; the engine holds no conditionals for them.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "app/start_error.h"

namespace lumi {

struct LocalDate {
  int year = 2020, month = 1, day = 1;
};

enum class Reachability { NotReachable = 0, ViaCarrierDataNetwork = 1, ViaLocalAreaNetwork = 2 };

class StoreBackend;
struct StoreOpening;

// A real check of this machine's interfaces: reachable when one that is up and not a loopback
// has an address (a page sees none: its front-end asks the browser instead).
Reachability CheckInterfaces();
// The local calendar date.
LocalDate SystemToday();

// Where the player's saves live by default: $XDG_DATA_HOME/lumicel, else ~/.local/share/lumicel.
std::filesystem::path DefaultDataDir();

// The lock that keeps a second copy of the game away from a save folder.
class DataDirLock {
 public:
  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  // False when another running copy holds the folder, or the folder cannot be made or written
  // (`error` then tells why, as the system says it).
  bool Acquire(const std::filesystem::path& dir, StartError& error);

 private:
  int handle_ = -1;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The preference store's entries kept in `dir` the platform's way (creating what is needed);
// null with `error` when no store can be had. A damaged store is put aside and a fresh one
// started, which `opening.notice` then tells.
std::unique_ptr<StoreBackend> OpenStoreBackend(const std::filesystem::path& dir, StoreOpening& opening,
                                               StartError& error);

}  // namespace lumi
