// A named grammar of spoken commands and its JSGF text. The recognizer registers each grammar
// as a search under its name; the host switches to it by that name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace voice {

struct GrammarFileStruct {
  std::string name;
  // Phrases: words separated by single blanks.
  std::vector<std::string> commands;

  // One line: "#JSGF V1.0;grammar commands;public <command> = (a) | (b);". The grammar is
  // always called "commands" in the text, whatever `name` holds.
  std::string toString() const;
  // Why toString() would not say what the commands say, or "" when it would: no commands, a
  // command without a word, or a character that the grammar syntax reads as an operator or a
  // separator (`kReservedCharacters`, control characters). The recognizer is not handed such a
  // grammar: an operator in a command can make its grammar builder run away.
  std::string problem() const;
  // ; = | * + < > ( ) [ ] { } / \ and the double quote.
  static constexpr std::string_view kReservedCharacters = ";=|*+<>()[]{}/\\\"";
  static bool isReserved(char c);
  // Every occurrence of `from` in every command becomes `to`; an empty `from` changes nothing.
  bool replace(std::string_view from, std::string_view to);
};

}  // namespace voice
