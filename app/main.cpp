// mindful: the player program. Loads a scene of the build list and runs it.
#include <iostream>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/options.h"
#include "app/platform_setup.h"
#include "app/player.h"
#include "engine/core/world.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_pipeline.h"
#include "scenes/build_list.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = app::parseOptions(args, error);
  if (!options) {
    std::cerr << "mindful: " << error << "\n" << app::usage();
    return 2;
  }
  if (options->help) {
    std::cout << app::usage();
    return 0;
  }

  const engine::Platform platform =
      app::platformFor(*options, app::programDirectory(argc > 0 ? argv[0] : nullptr));
  if (!app::checkDataRoot(platform, *options, error)) {
    std::cerr << "mindful: " << error << "\n";
    return 2;
  }

  engine::World world(platform);
  scenes::registerBuildList(world.scenes());
  app::Player player(world);
  if (!player.selectScene(*options, error)) {
    std::cerr << "mindful: " << error << "\n";
    return 2;
  }
  // The renderer goes in before the scene is built, so the scene's textures live on it.
  std::unique_ptr<app::Display> display = app::Display::create(world, *options, error);
  if (!display && world.platform().drawing == engine::DrawingBackend::Gl) {
    std::cerr << "mindful: " << error << "\n";
    return 2;
  }
  if (!display) {
    // Nothing reads what the recording back end was handed, so frames need not order it.
    auto* null = dynamic_cast<engine::NullRenderBackend*>(
        &world.service<engine::RenderPipeline>().backend());
    if (null != nullptr) null->setRecordsRenderers(false);
  }
  if (!player.start(*options, &std::cout, error)) {
    std::cerr << "mindful: " << error << "\n";
    return 2;
  }
  std::string displayError;
  const app::RunSummary summary =
      player.run(*options, [&] { return !display || display->afterFrame(displayError); });
  if (display && displayError.empty()) display->finish(displayError);
  if (!displayError.empty()) {
    std::cerr << "mindful: " << displayError << "\n";
    return 1;
  }
  if (!player.finishTrace(error)) {
    std::cerr << "mindful: " << error << "\n";
    return 1;
  }
  app::printSummary(std::cout, world.scenes().sceneName(world.scenes().activeSceneIndex()),
                    summary);
  return 0;
}
