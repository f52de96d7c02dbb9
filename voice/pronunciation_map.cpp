/*
 * Looks up words in a dictionary held as one text, and keeps an ordered, editable list of words
 * with their phones. The dictionary constructor records where each line and its word lie, then
 * sorts line numbers by word for binary search; the views it hands out point into the stored text
 * and last as long as it does. The map keeps entries in a vector and their positions in a hash
 * index, so the two must grow together.
 */
#include "voice/pronunciation_map.h"

#include <algorithm>
#include <limits>

namespace voice {

PronunciationDictionary::PronunciationDictionary(std::string text)
    : text_(std::make_unique<const std::string>(std::move(text))) {
  std::string_view all = *text_;
  while (!all.empty() && all.back() == '\n') all.remove_suffix(1);
  // Offsets are 32 bits; a dictionary text of 4 GB is not a dictionary.
  if (all.size() > std::numeric_limits<std::uint32_t>::max()) {
    all = all.substr(0, std::numeric_limits<std::uint32_t>::max());
  }
  lines_.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = all.find('\n', start);
    const std::string_view line =
        all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::size_t blank = line.find(' ');
    // For "cat k a t\ndog" this stores {0, 3, 9} and {10, 3, 3}; phones() then gives "k a t" and
    // "dog".
    lines_.push_back(
        {static_cast<std::uint32_t>(start),
         static_cast<std::uint32_t>(blank == std::string_view::npos ? line.size() : blank),
         static_cast<std::uint32_t>(line.size())});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  byWord_.resize(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) byWord_[i] = static_cast<std::uint32_t>(i);
  // Stability keeps equal words in line order, so the lower bound in find() lands on the first
  // line of a repeated word.
  std::stable_sort(byWord_.begin(), byWord_.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return word(a) < word(b); });
}

std::string_view PronunciationDictionary::word(std::size_t line) const {
  const Line& l = lines_[line];
  return std::string_view(*text_).substr(l.begin, l.wordSize);
}

std::string_view PronunciationDictionary::phones(std::size_t line) const {
  const Line& l = lines_[line];
  const std::string_view whole = std::string_view(*text_).substr(l.begin, l.size);
  return l.wordSize == l.size ? whole : whole.substr(l.wordSize + 1);
}

std::optional<std::string_view> PronunciationDictionary::find(std::string_view w) const {
  auto it =
      std::lower_bound(byWord_.begin(), byWord_.end(), w,
                       [this](std::uint32_t line, std::string_view x) { return word(line) < x; });
  if (it == byWord_.end() || word(*it) != w) return std::nullopt;
  return phones(*it);
}

const std::string* PronunciationMap::find(std::string_view word) const {
  // The pointer returned goes stale when a later insertion makes the vector reallocate.
  auto it = index_.find(word);
  return it == index_.end() ? nullptr : &entries_[it->second].phones;
}

bool PronunciationMap::insert(std::string word, std::string phones) {
  // The key is a copy of the word, which leaves the original to be moved into the entry; the index
  // value is the position the entry is about to take.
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
