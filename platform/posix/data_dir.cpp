// The save folder, its lock and temporary folders on a POSIX system.
#include "app/platform_services.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lumi {

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset. With only HOME=/home/u the result is
// /home/u/.local/share/lumicel; nothing is created here.
fs::path DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "lumicel";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "lumicel";
  return fs::current_path() / "lumicel-data";
}

// Closing the descriptor lets go of the lock; the lock file itself stays in the folder.
DataDirLock::~DataDirLock() {
  if (handle_ >= 0) close(handle_);
}

bool DataDirLock::Acquire(const fs::path& dir, StartError& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {  // the folder's own reason, not the missing lock file's that follows from it
    error = StoreError(ec, dir);
    return false;
  }
  fs::path file = dir / "lumicel.lock";
  // Close-on-exec matters because a program started from here would otherwise inherit the
  // descriptor and could keep the lock held.
  handle_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (handle_ < 0) {
    error = StoreError(std::error_code(errno, std::generic_category()), dir);
    return false;
  }
  // Does not wait for another holder. The handle goes back to -1 so that the destructor does not
  // close it twice.
  if (flock(handle_, LOCK_EX | LOCK_NB) != 0) {
    close(handle_);
    handle_ = -1;
    error = StoreInUseError(dir);
    return false;
  }
  return true;
}

// mkdtemp replaces the X's in the string itself; on failure path_ stays empty and the destructor
// removes nothing.
TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "lumicel-XXXXXX").string();
  if (mkdtemp(tmpl.data())) path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace lumi
