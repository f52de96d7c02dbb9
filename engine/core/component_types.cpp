/*
 * Fills a linear-probing hash table of type pairs, doubling it before it gets more than half full,
 * so a probe always meets an empty slot and ends.
 */
#include "engine/core/component_types.h"

namespace engine {

void ComponentTypes::remember(const std::type_info* made, const std::type_info* asked, bool yes) {
  // With 64 slots, the 33rd pair gives 66 > 64 and doubles the table.
  if ((used_ + 1) * 2 > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash(made, asked) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.made == nullptr) {
      s = {made, asked, yes ? Answer::Yes : Answer::No};
      ++used_;
      return;
    }
    if (s.made == made && s.asked == asked) {
      s.answer = yes ? Answer::Yes : Answer::No;
      return;
    }
  }
}

void ComponentTypes::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  // Reset because remember counts each entry again as it is put back.
  used_ = 0;
  for (const Slot& s : old) {
    if (s.made != nullptr) remember(s.made, s.asked, s.answer == Answer::Yes);
  }
}

}  // namespace engine
