/*
 * Maps a failed use of the save folder to a kind and a Korean message carrying the path.
 * StoreError picks both by the system's error code; StoreInUseError takes no code, since its cause
 * is already known.
 */
#include "app/start_error.h"

namespace lumi {

StartError StoreError(std::error_code ec, const std::filesystem::path& where, const std::string& detail) {
  const std::string at = where.string();
  StartError e;
  // Comparing with an error_condition rather than a raw number lets a platform's own code match
  // the portable errc it corresponds to.
  auto is = [&](std::errc c) { return ec == std::make_error_condition(c); };
  if (is(std::errc::read_only_file_system)) {
    e.kind = StartFault::StoreReadOnly;
    e.message = "저장 폴더가 읽기 전용 파일 시스템에 있어 결과를 저장할 수 없어요: " + at +
                "\n쓰기를 허용하거나, --data-dir 옵션으로 쓸 수 있는 폴더를 정해 주세요.";
  } else if (is(std::errc::permission_denied) || is(std::errc::operation_not_permitted)) {
    e.kind = StartFault::StoreDenied;
    e.message = "저장 폴더에 쓸 권한이 없어요: " + at +
                "\n폴더의 권한을 확인하거나, --data-dir 옵션으로 쓸 수 있는 폴더를 정해 주세요.";
  } else if (is(std::errc::no_space_on_device) || is(std::errc::file_too_large)) {
    e.kind = StartFault::StoreFull;
    e.message = "저장 공간이 가득 찼어요: " + at + "\n필요 없는 파일을 지워 공간을 비운 뒤 다시 시작해 주세요.";
  } else if (is(std::errc::is_a_directory)) {
    e.kind = StartFault::StoreBlocked;
    e.message = "저장 파일 자리에 같은 이름의 폴더가 있어요: " + at +
                "\n그 폴더를 다른 곳으로 옮기거나 이름을 바꾼 뒤 다시 시작해 주세요.";
  } else if (is(std::errc::not_a_directory)) {
    e.kind = StartFault::StoreBlocked;
    e.message = "저장 폴더로 가는 길에 폴더가 아닌 파일이 있어요: " + at +
                "\n그 파일을 옮기거나, --data-dir 옵션으로 다른 폴더를 정해 주세요.";
  } else if (is(std::errc::too_many_symbolic_link_levels)) {
    e.kind = StartFault::StoreBlocked;
    e.message = "저장 폴더의 심볼릭 링크가 끝없이 서로를 가리켜요: " + at +
                "\n링크를 바로잡거나, --data-dir 옵션으로 다른 폴더를 정해 주세요.";
  } else {
    // Reached by any other code, and by an empty `ec`, which matches none of the conditions above.
    e.kind = StartFault::Store;
    e.message = "저장 폴더를 쓸 수 없어요: " + at + "\n--data-dir 옵션으로 다른 폴더를 정해 다시 시작해 주세요.";
  }
  std::string why = detail;
  if (ec) {
    std::string sys = ec.message();
    // The system's words are added only if `detail` does not hold them already: "open" and
    // "Permission denied" give " (open: Permission denied)". With neither detail nor code, no
    // parentheses appear.
    if (why.find(sys) == std::string::npos) why += (why.empty() ? "" : ": ") + sys;
  }
  if (!why.empty()) e.message += " (" + why + ")";
  return e;
}

StartError StoreInUseError(const std::filesystem::path& dir) {
  return {StartFault::StoreInUse, "루미셀이 이미 실행 중입니다. 같은 저장 폴더를 쓰는 게임은 하나만 열 수 있어요. (" +
                                      dir.string() + ")\n먼저 연 게임을 닫은 뒤 다시 시작해 주세요."};
}

}  // namespace lumi
