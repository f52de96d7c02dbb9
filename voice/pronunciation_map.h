// Words and their phones: a whole pronunciation dictionary as read from its text, and the map
// of words in the order they were added that is handed to a recognizer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace voice {

// Dictionary text: one entry per LF-separated line, the word before the first blank and the
// rest of the line as its phones; a line without a blank maps the word to itself. Trailing LFs
// are dropped; a word met again keeps its first line. Entries are offsets into the text, which a
// dictionary of a hundred thousand lines makes worth it (twelve bytes a line, sized once).
class PronunciationDictionary {
 public:
  explicit PronunciationDictionary(std::string text);

  std::size_t size() const { return lines_.size(); }
  // Entries in line order.
  std::string_view word(std::size_t line) const;
  std::string_view phones(std::size_t line) const;
  std::optional<std::string_view> find(std::string_view word) const;
  bool contains(std::string_view w) const { return find(w).has_value(); }

 private:
  // A line without a blank has a word as long as the line, and that word is its phones.
  struct Line {
    std::uint32_t begin;
    std::uint32_t wordSize;
    std::uint32_t size;
  };
  std::unique_ptr<const std::string> text_;  // not moved when the dictionary is
  std::vector<Line> lines_;
  std::vector<std::uint32_t> byWord_;  // line numbers sorted by word, first lines first
};

class PronunciationMap {
 public:
  struct Entry {
    std::string word;
    std::string phones;
  };

  bool contains(std::string_view word) const { return find(word) != nullptr; }
  const std::string* find(std::string_view word) const;
  // Appends; false, leaving the entry alone, when the word is already there.
  bool insert(std::string word, std::string phones);
  // Appends, or replaces the phones of the word where it stands.
  void set(std::string word, std::string phones);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const Entry& at(std::size_t i) const { return entries_[i]; }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

}  // namespace voice
