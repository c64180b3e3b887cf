// A bounded list of things that happened since it was last taken (for the headless dump).
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace lumi {

template <typename T>
class Recorder {
 public:
  explicit Recorder(std::size_t limit = 5000) : limit_(limit) {}
  void Add(T v) {
    if (items_.size() < limit_) items_.push_back(std::move(v));
    else ++dropped_;
  }
  // Returns what was recorded and how much was dropped, and starts afresh.
  std::pair<std::vector<T>, std::size_t> Take() {
    auto out = std::make_pair(std::move(items_), dropped_);
    items_.clear();
    dropped_ = 0;
    return out;
  }
  const std::vector<T>& Items() const { return items_; }

 private:
  std::vector<T> items_;
  std::size_t limit_;
  std::size_t dropped_ = 0;
};

}  // namespace lumi
