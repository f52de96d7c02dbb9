// Which component classes are a given class: the answers component lookups need, remembered per
// world for each pair (the class a component was made as, the class asked for), so that a lookup
// by type costs a table probe instead of a dynamic_cast per component per call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine {

class ComponentTypes {
 public:
  enum class Answer : std::uint8_t { Unknown, No, Yes };

  // The remembered answer for a component made as `made`, asked about `asked`.
  Answer find(const std::type_info* made, const std::type_info* asked) const {
    if (slots_.empty()) return Answer::Unknown;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(made, asked) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.made == nullptr) return Answer::Unknown;
      if (s.made == made && s.asked == asked) return s.answer;
    }
  }
  void remember(const std::type_info* made, const std::type_info* asked, bool yes);
  std::size_t size() const { return used_; }

 private:
  struct Slot {
    const std::type_info* made = nullptr;
    const std::type_info* asked = nullptr;
    Answer answer = Answer::Unknown;
  };

  static std::size_t hash(const std::type_info* made, const std::type_info* asked) {
    const auto a = reinterpret_cast<std::uintptr_t>(made);
    const auto b = reinterpret_cast<std::uintptr_t>(asked);
    const std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
  void grow();

  std::vector<Slot> slots_;  // open addressing, a power of two long, at most half full
  std::size_t used_ = 0;
};

}  // namespace engine
