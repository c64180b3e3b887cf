// Writes the fuzzer's seed corpus into a directory: stored texts of a few lists,
// and the record bytes behind them without the zero tail.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "codec/answer_list_codec.h"
#include "codec/base64.h"

namespace {

// Creates or truncates the file. A failed open already marks the stream, which makes the write do
// nothing and the result false, so one test covers both steps. A size of zero leaves an empty
// file.
bool Write(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: answer_list_seeds DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  // The lists range from none at all to nine sentences, with one entry of 200 bytes and one mixing
  // punctuation with characters outside ASCII.
  const std::vector<std::vector<std::string>> lists = {
      {},
      {"평상시 말투에서도 귀여움이 느껴지는 남자"},
      {"a", "b", "c", "d", "e"},
      {std::string(200, 'x'), "(괄호) ~!!! ^^ ♥"},
      {"평상시 말투에서도 귀여움이 느껴지는 남자", "왠지 외국어를 잘 구사할 것 같은 남자",
       "언제든 나를 지켜줄 수 있을 것 같은 든든한 남자", "같이 거리를 걸을때 내 손을 꼭 잡고 걷는 남자",
       "말투에서도 다정하고 예의가 느껴지는 남자", "나의 건강을 위해 함께 운동을 하자고 하는 남자",
       "말투에서도 애교가 묻어 날것 같은 여자", "엄마 미소를 지으며 나를 바라봐 주는 여자",
       "변화를 무서워하지 않고 변화를 즐기는 여자"},
  };
  int n = 0;
  for (const auto& list : lists) {
    const std::string text = lumi::answers::Encode(list);
    // Text that does not decode gives an empty records file instead of stopping the run. Only
    // zeros at the end are cut: 5 0 7 0 0 becomes 5 0 7.
    std::vector<std::uint8_t> records = lumi::base64::Decode(text).value_or(std::vector<std::uint8_t>{});
    while (!records.empty() && records.back() == 0) records.pop_back();
    // Both files of a list share its number, as in text0 and records0.
    if (!Write(dir + "/text" + std::to_string(n), text.data(), text.size()) ||
        !Write(dir + "/records" + std::to_string(n), records.data(), records.size())) {
      std::cerr << "answer_list_seeds: cannot write into " << dir << "\n";
      return 1;
    }
    ++n;
  }
  return 0;
}
