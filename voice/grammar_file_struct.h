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
  // Every occurrence of `from` in every command becomes `to`; an empty `from` changes nothing.
  bool replace(std::string_view from, std::string_view to);
};

}  // namespace voice
