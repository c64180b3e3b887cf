// The notices the engine gives the player by itself (a screen that cannot be opened, the outcome
// of a share), read from content/text/notices.json: they are the game's words, kept in content
// with the rest of its wording.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumi {

// Until the file is read (or when it cannot be), the notices hold only their slots.
struct EngineNotices {
  std::string sceneFailed = "{file}";     // {file}: the scene file that could not be read, as content names it
  std::string shareCopied;                // none said when empty
  std::string shareFailed = "{message}";  // {message}: the message itself, for the player to copy by hand
};

// Reads the file; nullopt with an error naming the file and the key at fault.
std::optional<EngineNotices> LoadEngineNotices(const std::filesystem::path& file, std::string& error);

// Puts `value` in every {name} of `text` in one pass: what it inserts is never read again.
std::string FillSlot(std::string_view text, std::string_view name, std::string_view value);

}  // namespace lumi
