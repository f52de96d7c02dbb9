// Costs of the user interface: laying out text and building its glyph quads (per glyph), a
// canvas rebuilt each frame, text drawn by the GL back end on the headless context (per glyph,
// over the frame without it), and one frame of the pointer among 1,000 colliders. Allocations
// made inside the timed loops are counted: the per-frame paths should make none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/fonts.h"
#include "engine/render/gl/gl_render_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_geometry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counting replacements of the global allocation functions. GCC inlines them into callers and
// then takes the malloc/free pair for a mismatch with the operators it knows.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 72.0f;

const std::string kParagraph =
    "Breathe in slowly through the nose, hold the air for a moment, then let it go. "
    "The portal above you grows with every breath; the chakras light one by one. "
    "PHASE: coherent STEP: 3 SHINE: 35% DIST:0.20 - the sphere follows your palms. ";

const std::string kRichParagraph =
    "<color=green>recognized [ram]</color> <b>LAM</b> VAM <color=#ff8000>RAM</color> YAM HAM "
    "<size=24>OM</size> <color=blue>keyword [om] waiting...</color> breathe in, breathe out. ";

int visibleGlyphs(TextLayout& layout, const std::string& text, const TextStyle& style,
                  const Rect& rect) {
  return layout.layout(text, style, rect, 0.0f, nullptr).glyphCount;
}

void perGlyph(benchmark::State& state, double glyphs) {
  state.counters["per_glyph"] =
      benchmark::Counter(glyphs * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void allocationsPerFrame(benchmark::State& state, long before) {
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

// Laying out a paragraph and building its quads, every glyph already in the atlas.
void textLayout(benchmark::State& state, const std::string& text, bool rich, bool wrap) {
  World world;
  Fonts& fonts = world.service<Fonts>();
  TextStyle style;
  style.font = fonts.defaultFont();
  style.boldFont = fonts.boldFont();
  style.size = 18.0f;
  style.richText = rich;
  style.wrap = wrap;
  if (style.font == nullptr) {
    state.SkipWithError("the DejaVu fonts are not installed");
    return;
  }
  const Rect rect{0, 0, 600, 400};
  TextLayout layout;
  UiGeometry geometry;
  const int glyphs = visibleGlyphs(layout, text, style, rect);
  geometry.clear();
  layout.layout(text, style, rect, 0.0f, &geometry);  // glyphs rendered, capacity reserved
  const long before = allocations.load();
  for (auto _ : state) {
    geometry.clear();
    layout.layout(text, style, rect, 0.0f, &geometry);
    benchmark::DoNotOptimize(geometry.vertices().data());
  }
  allocationsPerFrame(state, before);
  perGlyph(state, glyphs);
  state.counters["glyphs"] = glyphs;
}

void BM_TextLayoutPlain(benchmark::State& state) { textLayout(state, kParagraph, false, false); }
void BM_TextLayoutWrapped(benchmark::State& state) { textLayout(state, kParagraph, true, true); }
void BM_TextLayoutRichText(benchmark::State& state) {
  textLayout(state, kRichParagraph, true, true);
}

// A panel of twelve texts rebuilt each frame, their strings changed every frame or left alone.
void canvasRebuild(benchmark::State& state, bool changing) {
  World world;
  SceneObject& panel = world.createObject("Panel");
  panel.transform().setLocalScale(Vector3::one() * 0.002f);
  panel.addComponent<RectTransform>().setSizeDelta({800, 600});
  panel.addComponent<Canvas>().setRenderMode(RenderMode::WorldSpace);
  std::vector<UiText*> texts;
  for (int i = 0; i < 12; ++i) {
    SceneObject& o = world.createObject("Line", &panel.transform());
    auto& r = o.addComponent<RectTransform>();
    r.setSizeDelta({780, 40});
    r.setAnchoredPosition({0, 280.0f - 45.0f * static_cast<float>(i)});
    auto& t = o.addComponent<UiText>();
    t.setFontSize(20);
    t.setText("DIST:" + std::to_string(i) + ".00 the sphere follows the palms");
    texts.push_back(&t);
  }
  UiSystem& ui = world.service<UiSystem>();
  ui.render();
  int glyphs = 0;
  for (UiText* t : texts) glyphs += t->metrics().glyphCount;
  // Two strings per text, swapped each frame: no formatting inside the loop.
  std::vector<std::string> a, b;
  for (UiText* t : texts) {
    a.push_back(t->text());
    b.push_back(t->text() + "!");
  }
  std::size_t frame = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    if (changing) {
      for (std::size_t i = 0; i < texts.size(); ++i) texts[i]->setText(frame % 2 ? a[i] : b[i]);
    }
    ui.render();
    ++frame;
  }
  // Assigning a string copies it; that is the caller's, not the layout's.
  if (!changing) allocationsPerFrame(state, before);
  perGlyph(state, glyphs);
  state.counters["glyphs"] = glyphs;
}

void BM_CanvasRebuildUnchangedText(benchmark::State& state) { canvasRebuild(state, false); }
void BM_CanvasRebuildTextChangedEveryFrame(benchmark::State& state) { canvasRebuild(state, true); }

// A screen canvas full of text drawn over a 512 x 512 screen by llvmpipe.
void BM_TextGpuFrame(benchmark::State& state) {
  World world;
  std::string error;
  auto renderer = GlRenderer::createHeadless(world, error, 512, 512);
  if (!renderer) {
    state.SkipWithError(("no headless OpenGL context: " + error).c_str());
    return;
  }
  SceneObject& head = world.createObject("Head");
  auto& camera = head.addComponent<Camera>();
  camera.setClearFlags(CameraClearFlags::SolidColor);
  SceneObject& hud = world.createObject("Hud");
  hud.addComponent<Canvas>();
  SceneObject& o = world.createObject("Text", &hud.transform());
  o.addComponent<RectTransform>().stretch();
  auto& text = o.addComponent<UiText>();
  text.setFontSize(14);
  std::string page;
  for (int i = 0; i < 16; ++i) page += kParagraph;
  text.setText(page);
  const auto frameTime = [&](int frames) {
    world.step(kFrame);
    renderer->finish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
      world.step(kFrame);
      renderer->finish();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
  };
  o.setActive(false);
  const double without = frameTime(30);
  o.setActive(true);
  world.step(kFrame);
  const int glyphs = text.metrics().glyphCount;
  for (auto _ : state) {
    world.step(kFrame);
    renderer->finish();
  }
  const double with = frameTime(30);
  state.counters["glyphs"] = glyphs;
  state.counters["frame_without_text_ms"] = without * 1e3;
  state.counters["gpu_ns_per_glyph"] = (with - without) / glyphs * 1e9;
  state.SetLabel(renderer->rendererName());
}

// The gaze sweeping over a block of 1,000 boxes (one in ten taking events) with a world-space
// panel of 20 buttons in front; the mouse pointing too when asked.
void pointerFrame(benchmark::State& state, bool mouse) {
  World world;
  SceneObject& head = world.createObject("Head");
  head.setTag("MainCamera");
  head.addComponent<Camera>();
  int n = 0;
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) {
      for (int z = 0; z < 10; ++z) {
        SceneObject& o = world.createObject("Box");
        o.transform().setPosition({(static_cast<float>(x) - 4.5f) * 1.5f,
                                   (static_cast<float>(y) - 4.5f) * 1.5f,
                                   6.0f + 1.5f * static_cast<float>(z)});
        o.addComponent<BoxCollider>().setSize(Vector3::one() * 0.8f);
        if (n++ % 10 == 0) o.addComponent<PointerEvents>().onEnter.addListener([] {});
      }
    }
  }
  SceneObject& panel = world.createObject("Panel");
  panel.transform().setPosition({0, 0, 3});
  panel.transform().setLocalScale(Vector3::one() * 0.005f);
  panel.addComponent<RectTransform>().setSizeDelta({400, 300});
  panel.addComponent<Canvas>().setRenderMode(RenderMode::WorldSpace);
  for (int i = 0; i < 20; ++i) {
    SceneObject& b = world.createObject("Button", &panel.transform());
    auto& r = b.addComponent<RectTransform>();
    r.setSizeDelta({60, 40});
    r.setAnchoredPosition(
        {-150.0f + 75.0f * static_cast<float>(i % 5), -110.0f + 70.0f * static_cast<float>(i / 5)});
    b.addComponent<UiImage>();
    b.addComponent<PointerEvents>();
  }
  Pointer& pointer = world.service<Pointer>();
  pointer.setMouseEnabled(mouse);
  world.service<Input>().feed().setMousePosition({300, 200});
  world.step(kFrame);
  world.service<Physics>().syncTransforms();
  int frame = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    // A slow figure of eight over the block.
    const float t = static_cast<float>(frame++ % 720) / 720.0f * 6.2831853f;
    head.transform().setRotation(
        Quaternion::euler(12.0f * std::sin(2 * t), 25.0f * std::sin(t), 0));
    pointer.sampleInput();
  }
  allocationsPerFrame(state, before);
  state.counters["colliders"] = n;
}

void BM_PointerGaze1000Colliders(benchmark::State& state) { pointerFrame(state, false); }
void BM_PointerGazeAndMouse1000Colliders(benchmark::State& state) { pointerFrame(state, true); }

BENCHMARK(BM_TextLayoutPlain);
BENCHMARK(BM_TextLayoutWrapped);
BENCHMARK(BM_TextLayoutRichText);
BENCHMARK(BM_CanvasRebuildUnchangedText);
BENCHMARK(BM_CanvasRebuildTextChangedEveryFrame);
BENCHMARK(BM_TextGpuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointerGaze1000Colliders)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerGazeAndMouse1000Colliders)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
