/*
 * Writes a command list as one line of JSGF text and rewrites words inside the commands.
 */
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

// The search resumes behind each match in the old text, so `to` may itself contain `from` without
// being replaced again.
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
    // `from` is not empty here, so even a match at index 0 leaves `at` above zero.
    if (at == 0) continue;  // no occurrence
    out.append(command, at, std::string::npos);
    command = std::move(out);
  }
  return true;
}

}  // namespace voice
