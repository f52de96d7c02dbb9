#include "exercises/exercise_shaders.h"

#include <string>

#include "engine/core/world.h"
#include "engine/render/shader.h"
#include "engine/render/shader_library.h"

namespace exercises {

namespace {

using engine::ShaderSource;
using Property = engine::ShaderSource::Property;

// Helpers for the fragment stages, which follow the standard vertex stage's inputs (the world
// position and normal, uv and colour; the standard stage also skins).
constexpr const char* kHelpers = R"(
// 0 facing the eye, 1 at the silhouette.
float rim() {
  vec3 n = dot(v_worldNormal, v_worldNormal) > 1e-10 ? normalize(v_worldNormal) : vec3(0.0);
  vec3 toEye = normalize(mindful_WorldSpaceCameraPos - v_worldPos);
  return 1.0 - abs(dot(n, toEye));
}
)";

// A hand shaded from its wrist (uv.y 0, "_ColorBottom") to its finger tips (uv.y 1,
// "_ColorTop"), lit from the eye, with a bright rim ("_OutlineColor", "_OutlineOpacity"); the
// whole faded by "_Opacity".
constexpr const char* kHandFragment = R"(
uniform vec4 _ColorTop;
uniform vec4 _ColorBottom;
uniform vec4 _OutlineColor;
uniform float _OutlineOpacity;
uniform float _Opacity;
void main() {
  float r = rim();
  vec3 body = mix(_ColorBottom.rgb, _ColorTop.rgb, clamp(v_uv.y, 0.0, 1.0)) * mindful_MainColor.rgb;
  body *= 0.55 + 0.45 * (1.0 - r);
  float outline = smoothstep(0.55, 0.95, r) * clamp(_OutlineOpacity, 0.0, 1.0);
  vec3 c = mix(body, _OutlineColor.rgb, outline);
  o_color = vec4(c, clamp(_Opacity, 0.0, 1.0) * mindful_MainColor.a);
}
)";

// Light added over what is behind: "_BaseColor" times its alpha, "_Opacity" and "_Gain" (the
// colour itself cannot pass 1 on the way to the blend), brighter toward the silhouette by
// "_Rim" (0: flat).
constexpr const char* kGlowFragment = R"(
uniform vec4 _BaseColor;
uniform float _Opacity;
uniform float _Gain;
uniform float _Rim;
void main() {
  float glow = mix(1.0, 0.3 + 1.4 * rim(), clamp(_Rim, 0.0, 1.0));
  o_color = vec4(_BaseColor.rgb, clamp(_BaseColor.a * _Opacity * _Gain * glow, 0.0, 1.0));
}
)";

// A flat sheet of "_BaseColor" over what is behind.
constexpr const char* kVeilFragment = R"(
uniform vec4 _BaseColor;
void main() { o_color = vec4(_BaseColor.rgb, clamp(_BaseColor.a, 0.0, 1.0)); }
)";

// The tunnel wall seen from inside: its base colour in the ambient light, its emission, and
// streaks of light along it ("_StreakColor") that rush past as one flies; uv.x runs around the
// wall, uv.y along it.
constexpr const char* kTunnelFragment = R"(
uniform vec4 _BaseColor;
uniform vec4 _EmissionColor;
uniform vec4 _StreakColor;
uniform float _Streaks;
float hash(float n) { return fract(sin(n * 127.1) * 43758.5453); }
void main() {
  float lanes = max(_Streaks, 1.0);
  float lane = floor(v_uv.x * lanes);
  float across = abs(fract(v_uv.x * lanes) - 0.5) * 2.0;
  float phase = hash(lane);
  float along = fract(v_uv.y * (0.5 + phase) + phase * 7.0 - mindful_Time.y * 0.4 * (0.5 + phase));
  float streak = smoothstep(0.55, 1.0, along) * pow(1.0 - across, 6.0);
  float rings = pow(0.5 + 0.5 * cos(v_uv.y * 6.2831853), 24.0);
  vec3 light = _StreakColor.rgb * (streak * 1.6 + rings * 0.35 + 0.04);
  vec3 base = _BaseColor.rgb * max(mindful_AmbientLight.rgb, vec3(0.0));
  o_color = vec4(base + _EmissionColor.rgb + light, 1.0);
}
)";

engine::RenderStateHints blended(engine::BlendMode blend, engine::CullMode cull) {
  engine::RenderStateHints s;
  s.blend = blend;
  s.zWrite = false;
  s.cull = cull;
  return s;
}

ShaderSource skinned(const char* fragment, std::vector<Property> properties, int queue,
                     engine::RenderStateHints state) {
  ShaderSource s;
  s.fragment = std::string(kHelpers) + fragment;
  s.properties = std::move(properties);
  s.renderQueue = queue;
  s.state = state;
  return s;
}

void add(engine::World& world, const char* name, ShaderSource source) {
  if (world.service<engine::Shaders>().find(name) != nullptr) return;
  engine::ShaderLibrary::registerShader(world, name, std::move(source));
}

}  // namespace

void registerShaders(engine::World& world) {
  namespace queue = engine::renderQueue;
  add(world, kHandShader,
      skinned(kHandFragment,
              {Property::color("_Color"), Property::color("_ColorTop"),
               Property::color("_ColorBottom"), Property::color("_OutlineColor"),
               Property::floatValue("_OutlineOpacity", 0), Property::floatValue("_Opacity", 1)},
              queue::kTransparent, blended(engine::BlendMode::Alpha, engine::CullMode::Back)));
  add(world, kGlowShader,
      skinned(kGlowFragment,
              {Property::color("_BaseColor"), Property::floatValue("_Opacity", 1),
               Property::floatValue("_Gain", 1), Property::floatValue("_Rim", 0)},
              queue::kTransparent, blended(engine::BlendMode::Additive, engine::CullMode::Back)));
  add(world, kVeilShader,
      skinned(kVeilFragment, {Property::color("_BaseColor")}, queue::kTransparent,
              blended(engine::BlendMode::Alpha, engine::CullMode::Off)));
  engine::RenderStateHints onTop = blended(engine::BlendMode::Alpha, engine::CullMode::Off);
  onTop.zTest = engine::CompareFunction::Always;
  add(world, kWhiteOutShader,
      skinned(kVeilFragment, {Property::color("_BaseColor")}, queue::kOverlay, onTop));
  engine::RenderStateHints wall;
  wall.cull = engine::CullMode::Off;
  add(world, kTunnelShader,
      skinned(kTunnelFragment,
              {Property::color("_BaseColor", {0, 0, 0, 1}),
               Property::color("_EmissionColor", {0, 0, 0, 1}), Property::color("_StreakColor"),
               Property::floatValue("_Streaks", 48)},
              queue::kGeometry, wall));
}

}  // namespace exercises
