#include "voice/grammar_file_struct.h"

namespace voice {

std::string GrammarFileStruct::toString() const {
  std::string text = "#JSGF V1.0;";
  text += "grammar commands;";
  text += "public <command> = ";
  for (std::size_t i = 0; i < commands.size(); ++i) {
    text += "(";
    text += commands[i];
    text += ")";
    if (i + 1 < commands.size()) text += " | ";
  }
  text += ";";
  return text;
}

bool GrammarFileStruct::isReserved(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f || kReservedCharacters.find(c) != std::string_view::npos;
}

std::string GrammarFileStruct::problem() const {
  if (commands.empty()) return "it has no commands";
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string& command = commands[i];
    const std::string which = "command " + std::to_string(i + 1);
    if (command.find_first_not_of(' ') == std::string::npos) return which + " has no word";
    for (const char c : command) {
      if (!isReserved(c)) continue;
      const auto u = static_cast<unsigned char>(c);
      constexpr std::string_view kWhy = ", which is not part of a word in the grammar syntax";
      if (u < 0x20 || u == 0x7f) {
        // Not shown: the command would be printed with it.
        return which + " holds the control character " + std::to_string(u) + std::string(kWhy);
      }
      return which + " (\"" + command + "\") holds '" + std::string(1, c) + "'" + std::string(kWhy);
    }
  }
  return "";
}

bool GrammarFileStruct::replace(std::string_view from, std::string_view to) {
  if (from.empty()) return true;
  for (std::string& command : commands) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t hit = command.find(from); hit != std::string::npos;
         hit = command.find(from, at)) {
      out.append(command, at, hit - at);
      out += to;
      at = hit + from.size();
    }
    if (at == 0) continue;  // no occurrence
    out.append(command, at, std::string::npos);
    command = std::move(out);
  }
  return true;
}

}  // namespace voice
