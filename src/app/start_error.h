// Why the game could not start: a kind that the front-ends decide by, and the message the player
// reads (in Korean: the cause and what to do, then the system's own words in parentheses).
#pragma once
#include <filesystem>
#include <string>
#include <system_error>

namespace lumi {

enum class StartFault {
  None,
  Content,        // the content folders lack a file the game needs, or hold a damaged one
  Font,           // the window's fonts are missing or damaged
  NoWindow,       // no window can be opened here (the terminal serves instead)
  StoreInUse,     // another running copy of the game holds the save folder
  StoreReadOnly,  // the save folder is on a read-only file system
  StoreDenied,    // no permission to write in the save folder
  StoreFull,      // the storage is full
  StoreBlocked,   // the path cannot be a save folder: a folder named as the file, a file on the
                  // way, a loop of symbolic links
  Store,          // any other failure of the save folder or its file
};

struct StartError {
  StartFault kind = StartFault::None;
  std::string message;

  bool IsStore() const { return kind >= StartFault::StoreInUse; }
};

// The title of the message box and the first word of a printed start-up error.
constexpr const char* kStartErrorTitle = "루미셀을 시작할 수 없어요";

// The error for a save folder or file that cannot be used: `ec` is the system's reason, `where`
// the path it concerns, `detail` the words of the layer that failed (may be empty).
StartError StoreError(std::error_code ec, const std::filesystem::path& where, const std::string& detail = "");
// Another copy of the game holds `dir`.
StartError StoreInUseError(const std::filesystem::path& dir);

}  // namespace lumi
