/*
 * Holds the fragment sources of five effects and registers them under fixed names. For each one,
 * surface wraps the source, putting the shared lighting function in front when asked;
 * registerEffectShaders then adds properties with their defaults, and add hands the result to the
 * library unless the name is taken. Uniform names in the sources and names in the property lists
 * have to agree, since they are matched as text.
 */
#include "exercises/demo/effect_shaders.h"

#include <string_view>
#include <utility>

#include "engine/core/world.h"
#include "engine/render/shader.h"
#include "engine/render/shader_library.h"

namespace {

using Property = engine::ShaderSource::Property;

// Light from above and a little behind, plus the ambient term.
constexpr std::string_view kLambert = R"(
float mindful_Lambert(vec3 normal) {
  vec3 n = dot(normal, normal) > 1e-12 ? normalize(normal) : vec3(0.0, 1.0, 0.0);
  return 0.45 + 0.55 * max(dot(n, normalize(vec3(0.3, 1.0, -0.4))), 0.0);
}
)";

// A discrete wave equation: the new height is half the sum of the four neighbours minus the height
// one pass earlier, times the damping. If only the left neighbour is 1 and all else 0, the texel
// becomes 0.5 * 0.985 = 0.4925. The current height moves to green for the next pass. At 6 drops
// per second a slot lasts a sixth of a second; blue remembers it, so later passes in the same slot
// add no drop. Drops land between 0.1 and 0.9 of the texture and fall to about 37% strength two
// texels from the centre.
constexpr std::string_view kRainRipples = R"(
uniform sampler2D _SelfTexture2D;
uniform float _DropsPerSecond;
uniform float _DropStrength;
uniform float _Damping;

float hash(float n) { return fract(sin(n * 12.9898) * 43758.5453); }

void main() {
  vec2 texel = 1.0 / vec2(textureSize(_SelfTexture2D, 0));
  vec4 c = texture(_SelfTexture2D, v_uv);
  float l = texture(_SelfTexture2D, v_uv - vec2(texel.x, 0.0)).r;
  float r = texture(_SelfTexture2D, v_uv + vec2(texel.x, 0.0)).r;
  float d = texture(_SelfTexture2D, v_uv - vec2(0.0, texel.y)).r;
  float u = texture(_SelfTexture2D, v_uv + vec2(0.0, texel.y)).r;
  float next = ((l + r + d + u) * 0.5 - c.g) * _Damping;
  // One drop per slot, put in by the first pass of the slot only.
  float slot = floor(mindful_Time.y * _DropsPerSecond);
  if (slot != c.b) {
    vec2 at = vec2(hash(slot * 1.7 + 0.3), hash(slot * 3.1 + 0.7)) * 0.8 + 0.1;
    float dist = length((v_uv - at) / texel);
    next += _DropStrength * exp(-dist * dist / 4.0);
  }
  o_color = vec4(next, c.r, slot, 1.0);
}
)";

constexpr std::string_view kRainPuddle = R"(
uniform sampler2D _MainTex;
void main() {
  vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
  float dx = texture(_MainTex, v_uv + vec2(texel.x, 0.0)).r -
             texture(_MainTex, v_uv - vec2(texel.x, 0.0)).r;
  float dy = texture(_MainTex, v_uv + vec2(0.0, texel.y)).r -
             texture(_MainTex, v_uv - vec2(0.0, texel.y)).r;
  float shade = clamp(0.5 + 4.0 * (dx + dy), 0.0, 1.0);
  vec3 water = mindful_MainColor.rgb * (0.6 + 0.8 * shade);
  o_color = vec4(water + vec3(pow(shade, 6.0)) * 0.6, 1.0);
}
)";

constexpr std::string_view kDepthEdges = R"(
uniform sampler2D _MainTex;
uniform sampler2D _CameraDepthNormalsTexture;
uniform mat4 _CameraMV;
uniform vec4 _EdgeColor;
uniform float _DepthThreshold;
uniform float _NormalThreshold;
uniform vec4 _SheenColor;

void main() {
  vec2 texel = 1.0 / vec2(textureSize(_CameraDepthNormalsTexture, 0));
  vec4 src = texture(_MainTex, v_uv);
  vec4 c = texture(_CameraDepthNormalsTexture, v_uv);
  vec4 l = texture(_CameraDepthNormalsTexture, v_uv - vec2(texel.x, 0.0));
  vec4 r = texture(_CameraDepthNormalsTexture, v_uv + vec2(texel.x, 0.0));
  vec4 d = texture(_CameraDepthNormalsTexture, v_uv - vec2(0.0, texel.y));
  vec4 u = texture(_CameraDepthNormalsTexture, v_uv + vec2(0.0, texel.y));
  // Inverse depth runs linearly across a flat surface, so only its kinks are edges.
  float ic = 1.0 / max(c.w, 1e-3);
  float kink = abs(1.0 / max(l.w, 1e-3) + 1.0 / max(r.w, 1e-3) - 2.0 * ic) +
               abs(1.0 / max(d.w, 1e-3) + 1.0 / max(u.w, 1e-3) - 2.0 * ic);
  float depthEdge = step(_DepthThreshold, kink / ic);
  float turn = max(max(1.0 - dot(c.xyz, l.xyz), 1.0 - dot(c.xyz, r.xyz)),
                   max(1.0 - dot(c.xyz, d.xyz), 1.0 - dot(c.xyz, u.xyz)));
  float normalEdge = step(_NormalThreshold, turn) * step(0.5, dot(c.xyz, c.xyz));
  float edge = max(depthEdge, normalEdge) * _EdgeColor.a;
  vec3 worldNormal = mat3(_CameraMV) * c.xyz;
  vec3 color = src.rgb + _SheenColor.rgb * max(worldNormal.y, 0.0);
  o_color = vec4(mix(color, _EdgeColor.rgb, edge), src.a);
}
)";

// Maps world x and z into the paint texture, whose view is twice the orthographic size wide: with
// size 5, a point 5 units from the centre lands on coordinate 1, and anything beyond stays bare
// paper. The taps are the point itself and four around it at 0.15 world units. Colour is their
// mean but cover is their maximum, so one painted tap is enough to bleed outwards. Noise shifts
// the cover by up to 0.1 either way to roughen the edge. Dividing the paint by its brightest
// channel keeps the hue and leaves its strength to the wash.
constexpr std::string_view kWatercolorGround = R"(
uniform sampler2D _GlobalEffectRT;
uniform float _OrthographicCamSize;
uniform vec4 _Position;

float hash2(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 s = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash2(i), hash2(i + vec2(1, 0)), s.x),
             mix(hash2(i + vec2(0, 1)), hash2(i + vec2(1, 1)), s.x), s.y);
}

void main() {
  vec3 paper = mindful_MainColor.rgb * mindful_Lambert(v_worldNormal);
  float size = max(_OrthographicCamSize, 1e-3);
  vec2 uv = (v_worldPos.xz - _Position.xz) / (2.0 * size) + 0.5;
  vec3 paint = vec3(0.0);
  float cover = 0.0;
  if (all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)))) {
    // A few taps around the point: the colours bleed into the paper.
    vec2 spread = vec2(0.15) / (2.0 * size);
    for (int i = 0; i < 5; ++i) {
      float a = float(i) * 1.2566;
      vec2 tap = uv + spread * vec2(cos(a), sin(a)) * (i == 0 ? 0.0 : 1.0);
      vec3 s = texture(_GlobalEffectRT, tap).rgb;
      paint += s;
      cover = max(cover, max(s.r, max(s.g, s.b)));
    }
    paint /= 5.0;
  }
  float grain = noise(v_worldPos.xz * 9.0);
  float wash = smoothstep(0.05, 0.45, cover + (grain - 0.5) * 0.2);
  vec3 tinted = paper * mix(vec3(1.0), paint / max(max(paint.r, max(paint.g, paint.b)), 1e-3), 0.8);
  o_color = vec4(mix(paper, tinted, wash), 1.0);
}
)";

// The lighting factor runs from 0.45 facing away to 1.0 facing the light, so the tint is never
// black through shading alone.
constexpr std::string_view kTint = R"(
uniform vec4 _Tint;
void main() { o_color = vec4(_Tint.rgb * mindful_Lambert(v_worldNormal), 1.0); }
)";

// A name already present is left as it is, so materials that use that shader keep it.
void add(engine::World& world, std::string_view name, engine::ShaderSource source) {
  if (world.service<engine::Shaders>().find(name) != nullptr) return;
  engine::ShaderLibrary::registerShader(world, name, std::move(source));
}

// Sources that call mindful_Lambert must pass lit = true: GLSL needs the function defined ahead of
// its use, so it goes in front of the fragment.
engine::ShaderSource surface(std::string_view fragment, bool lit = false) {
  engine::ShaderSource s;
  s.fragment = lit ? std::string(kLambert) + std::string(fragment) : std::string(fragment);
  return s;
}

}  // namespace

void registerEffectShaders(engine::World& world) {
  engine::ShaderSource ripples = surface(kRainRipples);
  // Damping has to stay below 1 for ripples to die out; the drop rate sets the slot length, not
  // the number of passes.
  ripples.properties = {
      Property::texture("_SelfTexture2D"), Property::floatValue("_DropsPerSecond", 6),
      Property::floatValue("_DropStrength", 1.0f), Property::floatValue("_Damping", 0.985f)};
  add(world, "Mindful/Effects/RainRipples", std::move(ripples));

  engine::ShaderSource puddle = surface(kRainPuddle);
  puddle.properties = {Property::texture("_MainTex"),
                       Property::color("_Color", {0.2f, 0.3f, 0.4f, 1})};
  add(world, "Mindful/Effects/RainPuddle", std::move(puddle));

  engine::ShaderSource edges = surface(kDepthEdges);
  // An edge alpha of 1 draws full ink, and lower values blend it with the image; the sheen's alpha
  // is not read.
  edges.properties = {Property::texture("_MainTex"),
                      Property::texture("_CameraDepthNormalsTexture"),
                      Property::matrix("_CameraMV"),
                      Property::color("_EdgeColor", {0.05f, 0.05f, 0.1f, 1}),
                      Property::floatValue("_DepthThreshold", 0.05f),
                      Property::floatValue("_NormalThreshold", 0.3f),
                      Property::color("_SheenColor", {0.04f, 0.06f, 0.1f, 0})};
  // An image pass has to cover every pixel, so neither facing nor the depth buffer may reject it,
  // and it leaves stored depth alone.
  edges.state.cull = engine::CullMode::Off;
  edges.state.zWrite = false;
  edges.state.zTest = engine::CompareFunction::Always;
  add(world, "Mindful/Effects/DepthEdges", std::move(edges));

  // Lit, because the paper colour is shaded before the paint goes on; the default size of 5 covers
  // a square 10 world units wide.
  engine::ShaderSource ground = surface(kWatercolorGround, true);
  ground.properties = {
      Property::color("_Color", {0.93f, 0.9f, 0.82f, 1}), Property::texture("_GlobalEffectRT"),
      Property::floatValue("_OrthographicCamSize", 5), Property::vector("_Position")};
  add(world, "Mindful/Effects/WatercolorGround", std::move(ground));

  // White by default, so an object whose "_Tint" is not set shows plain shading.
  engine::ShaderSource tint = surface(kTint, true);
  tint.properties = {Property::color("_Tint", {1, 1, 1, 1})};
  add(world, "Mindful/Effects/Tint", std::move(tint));
}
