// Where the player's saves live, and the lock that keeps a second copy of the game away from them.
#pragma once
#include <filesystem>
#include <string>

#include "app/start_error.h"

namespace lumi {

// $XDG_DATA_HOME/lumicel, else ~/.local/share/lumicel.
std::filesystem::path DefaultDataDir();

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
  int fd_ = -1;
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

}  // namespace lumi
