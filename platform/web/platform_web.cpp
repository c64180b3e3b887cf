// The platform services in a page: no interfaces to look at (the web front-end asks the browser
// whether it is online), the calendar of the page's clock, and a save folder in the module's own
// file system that no other copy can reach, so it needs no lock.
#include <stdlib.h>

#include <ctime>

#include "app/platform_services.h"

namespace lumi {

namespace fs = std::filesystem;

Reachability CheckInterfaces() { return Reachability::NotReachable; }

LocalDate SystemToday() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

fs::path DefaultDataDir() { return "/lumicel"; }

DataDirLock::~DataDirLock() = default;

bool DataDirLock::Acquire(const fs::path& dir, StartError& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = StoreError(ec, dir);
    return false;
  }
  return true;
}

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "lumicel-XXXXXX").string();
  if (mkdtemp(tmpl.data())) path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace lumi
