/*
 * Tests the include rules from two sides. Tables of a path with its text go to checkFile(), and a
 * small tree written to disk goes to checkTree(). A table row says only whether a violation is
 * expected, so both tables share one test body; the tree test also looks at the reported file,
 * line and message.
 */
#include "tools/include_check/include_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace include_check {
namespace {

struct Case {
  const char* file;
  const char* text;
  bool violates;
};

class IncludeRules : public ::testing::TestWithParam<Case> {};

TEST_P(IncludeRules, JudgesEachInclude) {
  const Case& c = GetParam();
  const auto found = checkFile(c.file, c.text);
  // Compares only whether something was found, not how much. The message is read only when there
  // is one, because front() on an empty result is undefined.
  EXPECT_EQ(!found.empty(), c.violates)
      << c.file << " with " << c.text << (found.empty() ? "" : ": " + found.front().message);
}

// Layers are finer than the top folders: engine/render may not include its own subfolder
// engine/render/gl. Rows are named by index, so a row put in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Layers, IncludeRules,
    ::testing::Values(
        // Downward and sideways-within-a-folder includes are fine.
        Case{"engine/core/world.cpp", "#include \"engine/core/object.h\"", false},
        Case{"engine/core/world.cpp", "#include \"engine/math/vector.h\"", false},
        Case{"engine/render/mesh.h", "#include \"engine/core/object.h\"", false},
        Case{"portal_experience/lvl.cpp", "  #  include \"voice/parlomir.h\"", false},
        Case{"app/main.cpp", "#include \"engine/physics/physics.h\"", false},
        // Upward includes fail, and so does physics seeing render.
        Case{"engine/math/vector.cpp", "#include \"engine/core/world.h\"", true},
        Case{"engine/core/world.cpp", "#include \"xr/runtime.h\"", true},
        Case{"engine/physics/mesh_collider.h", "#include \"engine/render/mesh.h\"", true},
        Case{"engine/render/renderer.cpp", "#include \"engine/render/gl/gl_device.h\"", true},
        Case{"portal/portal.cpp", "#include \"portal_experience/portal_manager.h\"", true},
        Case{"voice/parlomir.cpp", "#include \"scenes/build_list.h\"", true},
        // Tests and benchmarks may use every layer.
        Case{"tests/engine/core/world_test.cpp", "#include \"scenes/build_list.h\"", false},
        Case{"bench/core_bench.cpp", "#include \"app/player.h\"", false}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

// Here the including file's folder decides: SDL.h passes in engine/audio/sdl and fails in
// engine/audio. A row with two includes and false passes only if neither is reported.
INSTANTIATE_TEST_SUITE_P(
    BackEnds, IncludeRules,
    ::testing::Values(
        Case{"engine/physics/bullet/shapes.cpp", "#include <btBulletDynamicsCommon.h>", false},
        Case{"engine/physics/rigidbody.cpp", "#include <btBulletDynamicsCommon.h>", true},
        Case{"engine/render/gl/gl_context.cpp", "#include <SDL.h>\n#include <epoxy/egl.h>", false},
        Case{"engine/audio/sdl/sdl_audio.cpp", "#include <SDL.h>", false},
        Case{"engine/audio/audio.cpp", "#include <SDL.h>", true},
        Case{"app/display.cpp", "#include <SDL.h>", true},
        Case{"engine/render/renderer.cpp", "#include <GL/gl.h>", true},
        Case{"xr/runtime.cpp", "#include <EGL/egl.h>", true},
        Case{"native/speech_recognizer/recognizer.cpp", "#include <pocketsphinx.h>", false},
        Case{"voice/parlomir.cpp", "#include <pocketsphinx.h>", true},
        // A back end's tests mirror its folder; other tests do not see its headers.
        Case{"tests/engine/render/gl/gl_frame_test.cpp", "#include <SDL.h>", false},
        Case{"tests/voice/parlomir_test.cpp", "#include <sphinxbase/err.h>", true},
        // Standard and other libraries are no concern of these rules.
        Case{"engine/core/world.cpp", "#include <vector>\n#include <nlohmann/json.hpp>", false}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

// Neither collider.h nor object.h is created, so the check must work without the included files
// being there.
TEST(IncludeCheckTree, FindsAPlantedViolationWithItsLine) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "include_check_tree";
  // A run that stopped at the ASSERT below leaves its tree behind, and old files would change the
  // count.
  fs::remove_all(root);
  fs::create_directories(root / "engine/physics");
  fs::create_directories(root / "engine/render");
  fs::create_directories(root / "build/engine/physics");
  // Each temporary stream closes at the end of its statement, so the text is on disk before
  // checkTree() reads it.
  std::ofstream(root / "engine/render/mesh.h")
      << "#pragma once\n#include \"engine/core/object.h\"\n";
  std::ofstream(root / "engine/physics/collider.cpp")
      << "#include \"engine/physics/collider.h\"\n\n#include \"engine/render/mesh.h\"\n";
  // Build folders are generated code, not the tree's own.
  std::ofstream(root / "build/engine/physics/gen.cpp") << "#include \"engine/render/mesh.h\"\n";

  const auto found = checkTree(root);
  // Stops the test here, as found[0] must exist for the checks below.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].file, "engine/physics/collider.cpp");
  // Lines count from 1 and the blank line counts too.
  EXPECT_EQ(found[0].line, 3);
  EXPECT_NE(found[0].message.find("engine/render"), std::string::npos);

  // Without the offending file the rest of the tree must give no findings.
  fs::remove(root / "engine/physics/collider.cpp");
  EXPECT_TRUE(checkTree(root).empty());
  fs::remove_all(root);
}

}  // namespace
}  // namespace include_check
