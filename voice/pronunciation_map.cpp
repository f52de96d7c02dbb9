#include "voice/pronunciation_map.h"

#include <algorithm>

namespace voice {

PronunciationDictionary::PronunciationDictionary(std::string text)
    : text_(std::make_unique<const std::string>(std::move(text))) {
  std::string_view all = *text_;
  while (!all.empty() && all.back() == '\n') all.remove_suffix(1);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = all.find('\n', start);
    const std::string_view line =
        all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
      lines_.push_back({line, line});
    } else {
      lines_.push_back({line.substr(0, blank), line.substr(blank + 1)});
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  byWord_.resize(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) byWord_[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(byWord_.begin(), byWord_.end(), [this](std::uint32_t a, std::uint32_t b) {
    return lines_[a].word < lines_[b].word;
  });
}

std::optional<std::string_view> PronunciationDictionary::find(std::string_view word) const {
  auto it = std::lower_bound(
      byWord_.begin(), byWord_.end(), word,
      [this](std::uint32_t line, std::string_view w) { return lines_[line].word < w; });
  if (it == byWord_.end() || lines_[*it].word != word) return std::nullopt;
  return lines_[*it].phones;
}

const std::string* PronunciationMap::find(std::string_view word) const {
  auto it = index_.find(word);
  return it == index_.end() ? nullptr : &entries_[it->second].phones;
}

bool PronunciationMap::insert(std::string word, std::string phones) {
  auto [it, added] = index_.try_emplace(word, entries_.size());
  if (!added) return false;
  entries_.push_back({std::move(word), std::move(phones)});
  return true;
}

void PronunciationMap::set(std::string word, std::string phones) {
  auto it = index_.find(word);
  if (it != index_.end()) {
    entries_[it->second].phones = std::move(phones);
    return;
  }
  insert(std::move(word), std::move(phones));
}

}  // namespace voice
