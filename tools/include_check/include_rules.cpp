/*
 * Checks the include lines of a source tree against two tables, one of folder layers and one of
 * back-end libraries. checkTree gathers the files in a fixed order and passes each one's text to
 * checkFile, which parses it line by line. Angled includes are matched by prefix against the
 * back-end table, quoted ones by folder against the transitive closure of the layer table. The
 * tables and the closure are built on first use and live until the program ends, so the string
 * views taken from them stay valid.
 */
#include "tools/include_check/include_rules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace include_check {

// A nested folder with its own entry is a layer of its own: engine/render/gl may include
// engine/render, but not the other way round. Entry order has no effect on the checks.
const std::vector<FolderRule>& folderRules() {
  static const std::vector<FolderRule> rules = {
      {"engine/math", {}},
      {"engine/core", {"engine/math"}},
      {"engine/geometry", {"engine/core"}},
      {"engine/physics", {"engine/geometry"}},
      {"engine/audio", {"engine/core"}},
      {"engine/input", {"engine/core"}},
      {"engine/render", {"engine/geometry"}},
      {"engine/render/gl", {"engine/render"}},
      {"engine/animation", {"engine/render"}},
      {"engine/ui", {"engine/render", "engine/input", "engine/physics"}},
      {"native", {}},
      {"xr", {"engine/ui", "engine/animation", "engine/audio"}},
      {"android", {"engine/ui", "engine/animation", "engine/audio", "native"}},
      {"portal", {"xr"}},
      {"voice", {"xr", "android"}},
      {"portal_experience", {"portal", "voice"}},
      {"exercises", {"portal_experience"}},
      {"scenes", {"exercises", "engine/render/gl"}},
      {"app", {"scenes"}},
  };
  return rules;
}

// Header prefixes are plain string starts, so "SDL" matches both SDL.h and SDL2/SDL.h. The folders
// cover their subfolders too.
const std::vector<BackendRule>& backendRules() {
  static const std::vector<BackendRule> rules = {
      {"Bullet", {"btBullet", "Bullet", "LinearMath/"}, {"engine/physics/bullet"}},
      {"SDL", {"SDL"}, {"engine/audio/sdl", "engine/input/sdl", "engine/render/gl"}},
      {"EGL/GL", {"EGL/", "GL/", "GLES", "KHR/", "epoxy/"}, {"engine/render/gl"}},
      {"pocketsphinx", {"pocketsphinx", "sphinxbase/"}, {"native/speech_recognizer"}},
  };
  return rules;
}

namespace {

bool inFolder(std::string_view path, std::string_view folder) {
  // The slash test keeps engine/rendering/a.h out of engine/render. The size test comes first so
  // that the index is in range; a path equal to the folder is not inside it.
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The rule folder a path lies in: the longest one that contains it; empty when none does.
std::string_view folderOf(std::string_view path) {
  std::string_view best;
  for (const FolderRule& r : folderRules()) {
    // For engine/render/gl/a.h both engine/render (13 characters) and engine/render/gl (16) match,
    // and the longer wins in whatever order they are listed.
    if (inFolder(path, r.folder) && r.folder.size() > best.size()) best = r.folder;
  }
  return best;
}

// What each folder may include: itself, its direct rules and their closure.
const std::map<std::string_view, std::set<std::string_view>>& allowedIncludes() {
  static const auto table = [] {
    std::map<std::string_view, std::vector<std::string_view>> direct;
    for (const FolderRule& r : folderRules()) direct[r.folder] = r.mayInclude;
    std::map<std::string_view, std::set<std::string_view>> closure;
    for (const FolderRule& r : folderRules()) {
      std::set<std::string_view>& reach = closure[r.folder];
      // Starting from the folder itself puts it in its own set, which is what allows includes
      // within one folder.
      std::vector<std::string_view> todo{r.folder};
      while (!todo.empty()) {
        const std::string_view f = todo.back();
        todo.pop_back();
        // A folder already reached is not expanded again, so shared dependencies cost nothing and
        // a cycle in the rules would still end. For engine/physics the walk gives physics,
        // geometry, core and math.
        if (!reach.insert(f).second) continue;
        for (std::string_view d : direct[f]) todo.push_back(d);
      }
    }
    return closure;
  }();
  return table;
}

// The folder whose back-end headers a file may include: under tests/, the folder it mirrors.
std::string_view mirroredPath(std::string_view path) {
  constexpr std::string_view kTests = "tests/";
  return path.starts_with(kTests) ? path.substr(kTests.size()) : path;
}

// Owns its text, because the line it is cut from is overwritten by the next read.
struct Include {
  std::string target;
  bool angled = false;
};

// The target of an #include line, if the line is one.
bool parseInclude(std::string_view line, Include& out) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos || line[i] != '#') return false;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string_view::npos || line.substr(i, 7) != "include") return false;
  i = line.find_first_not_of(" \t", i + 7);
  // Also turns away #include_next, whose next character here is an underscore, and includes that
  // name a macro.
  if (i == std::string_view::npos || (line[i] != '"' && line[i] != '<')) return false;
  const char close = line[i] == '"' ? '"' : '>';
  const std::size_t end = line.find(close, i + 1);
  if (end == std::string_view::npos) return false;
  // For #include "a/b.h" the quotes stand at 9 and 15, giving 15 - 9 - 1 = 5 characters.
  out.target = std::string(line.substr(i + 1, end - i - 1));
  out.angled = close == '>';
  return true;
}

std::string join(const std::set<std::string_view>& names) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

}  // namespace

std::vector<Violation> checkFile(std::string_view relativePath, std::string_view text) {
  std::vector<Violation> found;
  // Taken from the unstripped path, so a file under tests/ gets no layer, while its mirrored path
  // still counts for the back-end rules.
  const std::string_view folder = folderOf(relativePath);
  const std::string_view mirrored = mirroredPath(relativePath);
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  Include inc;
  while (std::getline(lines, line)) {
    // Counted before the parse, so that skipped lines count too and reported numbers start at 1.
    ++number;
    if (!parseInclude(line, inc)) continue;
    auto report = [&](std::string message) {
      found.push_back({std::string(relativePath), number, std::move(message)});
    };
    if (inc.angled) {
      for (const BackendRule& b : backendRules()) {
        const bool isBackend =
            std::any_of(b.headerPrefixes.begin(), b.headerPrefixes.end(),
                        [&](std::string_view p) { return inc.target.starts_with(p); });
        if (!isBackend) continue;
        const bool allowed = std::any_of(b.folders.begin(), b.folders.end(),
                                         [&](std::string_view f) { return inFolder(mirrored, f); });
        if (!allowed) {
          std::string where;
          for (std::string_view f : b.folders)
            where += (where.empty() ? "" : ", ") + std::string(f);
          report("includes the " + std::string(b.library) + " header <" + inc.target +
                 ">, which only " + where + " may include");
        }
      }
      continue;
    }
    if (folder.empty()) continue;  // tests, benchmarks and tools may use every layer
    const std::string_view target = folderOf(inc.target);
    // A target outside the listed folders, such as a bare file name, has no layer to compare.
    if (target.empty()) continue;
    // The lookup cannot throw: the folder came from the same rules that gave the table its keys.
    const auto& allowed = allowedIncludes().at(folder);
    // For example, engine/audio reaches just itself, core and math, so including an engine/input
    // header is reported.
    if (!allowed.contains(target)) {
      report(std::string(folder) + " includes \"" + inc.target + "\" of " + std::string(target) +
             ", which the layout places beside or above it (it may include " + join(allowed) + ")");
    }
  }
  return found;
}

std::vector<Violation> checkTree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<Violation> all;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      // Must happen before the iterator advances, or it would descend into the folder. The root's
      // own name is not tested, since the iteration starts with its children.
      if (name.starts_with(".") || name.starts_with("build")) it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext == ".h" || ext == ".cpp") files.push_back(it->path());
  }
  // Directory iteration has no specified order; sorting makes the report repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The rules are written with forward slashes and relative to the root, so the path must be
    // too.
    const std::string relative = fs::relative(file, root).generic_string();
    for (Violation& v : checkFile(relative, text.str())) all.push_back(std::move(v));
  }
  return all;
}

}  // namespace include_check
