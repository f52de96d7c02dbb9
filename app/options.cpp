/*
 * Turns the argument list into an Options value, or into one message about the first thing wrong.
 * parseOptions walks the arguments once, letting its value helper consume the argument after an
 * option and parseNumber check the numeric ones. Rules that involve two options are tested after
 * the walk, so the order on the command line does not matter. Repeating an option replaces its
 * earlier value, except --at, which adds to the list.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>

namespace app {

namespace {

template <class T>
bool parseNumber(const std::string& text, T& out) {
  // The number must fill the whole text: "72x" parses as 72 but stops at the x, so it is refused.
  // Empty text and leading spaces fail too.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// Kept by hand in step with parseOptions and the defaults in Options, such as the 72 for --fps.
// main prints it to standard output for --help and to standard error after a bad command line.
std::string usage() {
  return "usage: mindful [SCENE] [--frames N | --seconds S] [--fps F] [--realtime]\n"
         "               [--room FILE] [--user FILE] [--mic FILE] [--trace FILE] [--data DIR]\n"
         "               [--window | --snapshots DIR [--every SECONDS] [--at T1,T2,...]]\n"
         "\n"
         "  SCENE          a scene of the build list, by name or index (default: the first)\n"
         "  --frames N     run N frames\n"
         "  --seconds S    run S seconds of game time\n"
         "  --fps F        simulated frame rate (default 72)\n"
         "  --realtime     pace frames by the wall clock instead of running as fast as possible\n"
         "  --room FILE    the room the simulated headset scanned (JSON; default: a 4 x 5 m room)\n"
         "  --user FILE    the user's head and hand timeline (JSON; default: the scene's own)\n"
         "  --mic FILE     a WAV file played into the microphone\n"
         "  --trace FILE   write a per-frame CSV of what the scene tracks\n"
         "  --data DIR     the data folder with rooms/, users/ and StreamingAssets/ (default:\n"
         "                 ../share/mindful beside the program)\n"
         "  --window       show the user's view in a window; keyboard and mouse move the head and\n"
         "                 hands (WASD, mouse, Q/E raise a hand, 1/2 pinch)\n"
         "  --snapshots DIR  write PNG snapshots of the left and right eye into DIR (headless)\n"
         "  --every S      a snapshot every S seconds of game time\n"
         "  --at T1,T2     snapshots at these game times\n"
         "  --help         show this text\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps the loop's own index, so the walk does not see the value again as an argument. The
    // value is taken whatever it starts with, which lets `--seconds -1` reach the range check
    // instead of being called an unknown option.
    auto value = [&](const char* name) -> const std::string* {
      if (i + 1 >= args.size()) {
        error = std::string("option ") + name + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--help" || a == "-h") {
      // Parsing goes on, so a mistake later in the line is still reported instead of the help.
      o.help = true;
    } else if (a == "--frames") {
      const std::string* v = value("--frames");
      long n = 0;
      if (!v) return std::nullopt;
      // Zero is allowed: Player::run then stops before its first step.
      if (!parseNumber(*v, n) || n < 0) {
        error = "--frames expects a whole number of frames, got '" + *v + "'";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--seconds") {
      const std::string* v = value("--seconds");
      double s = 0;
      if (!v) return std::nullopt;
      if (!parseNumber(*v, s) || s < 0) {
        error = "--seconds expects a number of seconds, got '" + *v + "'";
        return std::nullopt;
      }
      o.seconds = s;
    } else if (a == "--fps") {
      const std::string* v = value("--fps");
      double f = 0;
      if (!v) return std::nullopt;
      // Zero must be refused because the frame time is worked out as 1 / fps. 1000 itself is
      // accepted.
      if (!parseNumber(*v, f) || f <= 0 || f > 1000) {
        error = "--fps expects a frame rate between 0 and 1000, got '" + *v + "'";
        return std::nullopt;
      }
      o.fps = f;
    } else if (a == "--realtime") {
      o.realtime = true;
    } else if (a == "--room" || a == "--user" || a == "--mic" || a == "--trace" || a == "--data") {
      const std::string* v = value(a.c_str());
      if (!v) return std::nullopt;
      // The trace is the fall-through case. An option added to the condition above needs its own
      // arm here, or its value lands in o.trace.
      std::string& field = a == "--room"   ? o.room
                           : a == "--user" ? o.user
                           : a == "--mic"  ? o.mic
                           : a == "--data" ? o.data
                                           : o.trace;
      field = *v;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--snapshots") {
      const std::string* v = value("--snapshots");
      if (!v) return std::nullopt;
      o.snapshots = *v;
    } else if (a == "--every") {
      const std::string* v = value("--every");
      double s = 0;
      if (!v) return std::nullopt;
      // Zero already means "no interval" in Options, and Display steps its next due time by this
      // amount, so it has to be positive.
      if (!parseNumber(*v, s) || s <= 0) {
        error = "--every expects a positive number of seconds, got '" + *v + "'";
        return std::nullopt;
      }
      o.snapshotEvery = s;
    } else if (a == "--at") {
      const std::string* v = value("--at");
      if (!v) return std::nullopt;
      std::size_t begin = 0;
      // For "1,2.5" the pieces are [0,1) and [2,5), then begin is 6 and the loop ends. With `<=`
      // an empty last piece is still parsed, so "1," and an empty value are refused.
      while (begin <= v->size()) {
        // find gives npos, the largest size_t, when no comma is left; min turns that into the end
        // of the text.
        const std::size_t end = std::min(v->find(',', begin), v->size());
        double t = 0;
        if (!parseNumber(v->substr(begin, end - begin), t) || t < 0) {
          error = "--at expects game times separated by commas, got '" + *v + "'";
          return std::nullopt;
        }
        o.snapshotTimes.push_back(t);
        begin = end + 1;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" does not get here: it is taken as a scene name.
      error = "unknown option '" + a + "'";
      return std::nullopt;
    } else if (o.scene.empty()) {
      o.scene = a;
    } else {
      error = "only one scene can be given (got '" + o.scene + "' and '" + a + "')";
      return std::nullopt;
    }
  }
  if (o.window && !o.snapshots.empty()) {
    error = "give either --window or --snapshots, not both";
    return std::nullopt;
  }
  if ((o.snapshotEvery > 0 || !o.snapshotTimes.empty()) && o.snapshots.empty()) {
    error = "--every and --at need --snapshots DIR";
    return std::nullopt;
  }
  // Tests whether each was given, not its value, so `--frames 0 --seconds 5` is refused as well.
  if (o.frames && o.seconds) {
    error = "give either --frames or --seconds, not both";
    return std::nullopt;
  }
  return o;
}

}  // namespace app
