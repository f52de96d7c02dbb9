// GLSL 330 for every built-in shader. Uniforms named like material properties ("_Color",
// "_MainTex", "_MainTex_ST") are filled from the material, then the globals, then the shader's
// defaults; "mindful_" uniforms are the back end's own (matrices, eye, viewport, lights).
#include "engine/render/gl/gl_programs.h"
#include "engine/render/gl/gl_skinning.h"

namespace engine {

namespace {

// Follows the skinning prelude, which has the version and the vertex inputs.
constexpr std::string_view kVertexStandardUniforms = R"(
uniform mat4 mindful_ObjectToWorld;
uniform mat4 mindful_WorldToObject;
uniform mat4 mindful_MatrixVP;
)";

// Needs the skinning prelude and kVertexStandardUniforms in front of it: they declare the a_
// inputs, skin() and the matrices. A row vector times a matrix multiplies by the transpose. With x
// scaled by 2, normal (1, 1, 0) becomes (0.5, 1, 0), still perpendicular to the tangent (1, -1,
// 0), which becomes (2, -1, 0). The result is not unit length; the lighting functions normalize
// it. v_directLight is written when kVertexLight, which defines the macro, precedes this text.
constexpr std::string_view kVertexStandard = R"(
out vec3 v_worldPos;
out vec3 v_worldNormal;
out vec2 v_uv;
out vec4 v_color;

void main() {
  vec3 position = a_position;
  vec3 normal = a_normal;
  skin(position, normal);
  vec4 world = mindful_ObjectToWorld * vec4(position, 1.0);
  v_worldPos = world.xyz;
  // Normals go through the inverse transpose so non-uniform scale keeps them perpendicular.
  v_worldNormal = (vec4(normal, 0.0) * mindful_WorldToObject).xyz;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = mindful_MatrixVP * world;
#ifdef MINDFUL_VERTEX_LIGHT
  v_directLight = mindful_VertexLight(v_worldPos, v_worldNormal);
#endif
}
)";

// Put before the standard vertex stage, the light that does not change across a flat face:
// ambient and the directional lights, which are the first mindful_DirectionalLightCount lights.
constexpr std::string_view kVertexLight = R"(
#define MINDFUL_VERTEX_LIGHT
uniform vec3 mindful_WorldSpaceCameraPos;
uniform vec4 mindful_AmbientLight;
uniform int mindful_DirectionalLightCount;
uniform vec4 mindful_LightPosition[8];
uniform vec4 mindful_LightColor[8];

out vec3 v_directLight;

vec3 mindful_VertexLight(vec3 worldPos, vec3 worldNormal) {
  vec3 n = dot(worldNormal, worldNormal) > 1e-10
               ? normalize(worldNormal)
               : normalize(mindful_WorldSpaceCameraPos - worldPos);
  vec3 light = mindful_AmbientLight.rgb;
  for (int i = 0; i < mindful_DirectionalLightCount; ++i) {
    vec3 toLight = mindful_LightPosition[i].xyz;
    vec3 l = toLight * inversesqrt(max(dot(toLight, toLight), 1e-8));
    light += mindful_LightColor[i].rgb * max(dot(n, l), 0.0);
  }
  return light;
}
)";

// A full-screen triangle on the far plane; the far point is interpolated homogeneously so an
// oblique (tilted) far plane still gives exact directions.
constexpr std::string_view kVertexSky = R"(#version 330 core
layout(location = 0) in vec3 a_position;

uniform mat4 mindful_SkyInverseViewProjection;

out vec4 v_far;

void main() {
  v_far = mindful_SkyInverseViewProjection * vec4(a_position.xy, 1.0, 1.0);
  gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// Comes first in a fragment stage because it holds #version; the bodies after it use its inputs,
// o_color and helpers. Two directional and one positional light are stored as 1 + 3 x 2 + 1 = 8 in
// bits 2 to 5: the layout is 7, 7 / 3 = 2 and 7 % 3 = 1, so the fixed loop runs for i = 2 alone
// and ignores `first`. Falloff for range 10 has a.x = 0.01: at distance 5, t is 0.75 and the
// factor 0.5625, and from distance 10 on it is 0.
constexpr std::string_view kFragmentCommon = R"(#version 330 core
in vec3 v_worldPos;
in vec3 v_worldNormal;
in vec2 v_uv;
in vec4 v_color;

out vec4 o_color;

uniform vec3 mindful_WorldSpaceCameraPos;
uniform int mindful_StereoEyeIndex;
uniform vec4 mindful_ViewportRect;  // pixels: x, y, width, height
uniform vec4 mindful_Time;          // t / 20, t, 2t, 3t
uniform vec4 mindful_MainColor;     // "_Color", else "_BaseColor"

uniform vec4 _SectionPos;
uniform vec4 _SectionNormal;
uniform float _DoClipping;

void sectionClip() {
  if (_DoClipping > 0.5 && dot(v_worldPos - _SectionPos.xyz, _SectionNormal.xyz) > 0.0) discard;
}

vec2 screenUV() {
  return (gl_FragCoord.xy - mindful_ViewportRect.xy) / mindful_ViewportRect.zw;
}

const int kMaxLights = 8;
uniform vec4 mindful_AmbientLight;
uniform int mindful_LightCount;
uniform vec4 mindful_LightPosition[kMaxLights];       // w = 0: direction towards the light
uniform vec4 mindful_LightColor[kMaxLights];          // colour times intensity
uniform vec4 mindful_LightSpotDirection[kMaxLights];  // xyz forward, w cos(half angle) or -1
uniform vec4 mindful_LightAttenuation[kMaxLights];    // x = 1 / range^2, yz the spot's edges
uniform int mindful_DirectionalLightCount;            // the first lights, all directional

// A variant may fix the draw's lights (bits 2 to 5: 1 + 3 x directional + positional): the loop
// below then has constant bounds and unrolls to constant indices, where a software rasterizer
// would otherwise fetch every indexed uniform per pixel.
#ifdef MINDFUL_VARIANT
#if ((MINDFUL_VARIANT >> 2) & 15) != 0
#define MINDFUL_FIXED_LIGHTS
const int kLightLayout = ((MINDFUL_VARIANT >> 2) & 15) - 1;
const int kFirstPositionalLight = kLightLayout / 3;
const int kLightEnd = kFirstPositionalLight + kLightLayout % 3;
#endif
#endif

// The lights from `first` on, per fragment, added to `light` (what the vertices lit). Without
// branches (a software rasterizer runs both sides of each): a directional light has no falloff
// (x = 0), and a light that is no spot has edges its cone always passes (y, z < -1).
vec3 positionalLighting(vec3 light, int first, vec3 albedo, vec3 normal, vec3 position) {
  vec3 n = dot(normal, normal) > 1e-10 ? normalize(normal)
                                       : normalize(mindful_WorldSpaceCameraPos - position);
#ifdef MINDFUL_FIXED_LIGHTS
  for (int i = kFirstPositionalLight; i < kLightEnd; ++i) {
#else
  for (int i = first; i < mindful_LightCount; ++i) {
#endif
    vec4 p = mindful_LightPosition[i];
    vec4 a = mindful_LightAttenuation[i];
    vec3 toLight = p.xyz - position * p.w;
    float distanceSq = max(dot(toLight, toLight), 1e-8);
    vec3 l = toLight * inversesqrt(distanceSq);
    float t = clamp(1.0 - distanceSq * a.x, 0.0, 1.0);
    float cone = smoothstep(a.y, a.z, dot(-l, mindful_LightSpotDirection[i].xyz));
    light += mindful_LightColor[i].rgb * (max(dot(n, l), 0.0) * (t * t * cone));
  }
  return albedo * light;
}
)";

// The portal shaders show a camera's view at the fragment's screen position, per eye.
constexpr std::string_view kFragmentPortal = R"(
// Bits 4 to 8: the fetched view's stored sample count, when it is multisampled; its samples are
// then averaged here as a resolve would, so the view need not be resolved for this draw. Bit 9:
// the view holds 8 bits a channel, so the average is rounded as the resolved view would hold it.
#define PORTAL_SAMPLES ((MINDFUL_VARIANT >> 4) & 31)
#if PORTAL_SAMPLES != 0 && (MINDFUL_VARIANT & 1) != 0
uniform sampler2D _TexLeft;
uniform sampler2DMS _TexRight;
#elif PORTAL_SAMPLES != 0
uniform sampler2DMS _TexLeft;
uniform sampler2D _TexRight;
#else
uniform sampler2D _TexLeft;
uniform sampler2D _TexRight;
#endif
uniform vec4 _FadeColor;
uniform float _FadeColorBlend;

// The eye is chosen per draw ("_ForceEye" -1: each eye its own view, 0: the left for both,
// 1: the right), so a fragment samples one view only. A view as large as the viewport, sampled
// where the pixel is, gives the texel under the pixel unfiltered: fetched, that costs far less.
vec4 portalView(vec2 uv) {
#if (MINDFUL_VARIANT & 8) != 0
  ivec2 texel = ivec2(gl_FragCoord.xy - mindful_ViewportRect.xy);
#if PORTAL_SAMPLES != 0
  vec4 sum = vec4(0.0);
  for (int i = 0; i < PORTAL_SAMPLES; ++i) {
#if (MINDFUL_VARIANT & 1) != 0
    sum += texelFetch(_TexRight, texel, i);
#else
    sum += texelFetch(_TexLeft, texel, i);
#endif
  }
#if (MINDFUL_VARIANT & 512) != 0
  return roundEven(sum / float(PORTAL_SAMPLES) * 255.0) / 255.0;
#else
  return sum / float(PORTAL_SAMPLES);
#endif
#elif (MINDFUL_VARIANT & 1) != 0
  return texelFetch(_TexRight, texel, 0);
#else
  return texelFetch(_TexLeft, texel, 0);
#endif
#else
#if (MINDFUL_VARIANT & 1) != 0
  return texture(_TexRight, uv);
#else
  return texture(_TexLeft, uv);
#endif
#endif
}

vec4 portalFade(vec4 view) {
  return mix(view, _FadeColor, clamp(_FadeColorBlend, 0.0, 1.0));
}
)";

constexpr std::string_view kUnlitColor = R"(
uniform vec4 _Color;
void main() { o_color = _Color; }
)";

// _MainTex_ST holds the scale in xy and the offset in zw: with (2, 2, 0.5, 0), uv (0.25, 0.5)
// samples at (1, 1).
constexpr std::string_view kUnlitTexture = R"(
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
void main() { o_color = texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw); }
)";

// The product covers alpha too: _Color alpha 0.5 with texel alpha 0.5 puts out 0.25. Vertex colour
// is not read.
constexpr std::string_view kUnlitTransparent = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
void main() { o_color = _Color * texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw); }
)";

// Samples at the mesh's uv without the _MainTex_ST transform, so material tiling cannot shift a
// copy.
constexpr std::string_view kBlitCopy = R"(
uniform sampler2D _MainTex;
void main() { o_color = texture(_MainTex, v_uv); }
)";

// Variant bit 0 drops the texture fetch, which gives the same colour when the texture would read
// opaque white; bit 1 drops sectionClip(), which gives the same picture when _DoClipping is at
// most 0.5. Whatever picks the variant must know that the material meets those conditions.
// kMindfulLit tests the same two bits, so their meaning has to change in both. _Opacity scales
// alpha alone; the colour is not premultiplied.
constexpr std::string_view kMindfulUnlit = R"(
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _Opacity;
void main() {
#if (MINDFUL_VARIANT & 2) == 0
  sectionClip();
#endif
#if (MINDFUL_VARIANT & 1) != 0
  vec4 c = mindful_MainColor * v_color;
#else
  vec4 c = mindful_MainColor * v_color * texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);
#endif
  o_color = vec4(c.rgb, c.a * _Opacity);
}
)";

// Ambient and directional light come lit per vertex: the same as per fragment across a flat face,
// and without a visible difference over a tessellated curve.
constexpr std::string_view kMindfulLit = R"(
in vec3 v_directLight;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _Opacity;
void main() {
#if (MINDFUL_VARIANT & 2) == 0
  sectionClip();
#endif
#if (MINDFUL_VARIANT & 1) != 0
  vec4 c = mindful_MainColor * v_color;
#else
  vec4 c = mindful_MainColor * v_color * texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);
#endif
  vec3 lit = positionalLighting(v_directLight, mindful_DirectionalLightCount, c.rgb, v_worldNormal,
                                v_worldPos);
  o_color = vec4(lit, c.a * _Opacity);
}
)";

// The fade over a particle's life is in its vertex colour; the sprite's shape and the fade near
// the eye are per fragment.
constexpr std::string_view kMindfulParticles = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _Opacity;
uniform float _Softness;
uniform float _NearFade;
uniform float _Intensity;
void main() {
  vec4 t = texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);
  float shape = _Softness > 0.0 ? smoothstep(0.0, _Softness, t.a) : t.a;
  float eye = distance(v_worldPos, mindful_WorldSpaceCameraPos);
  float near = _NearFade > 0.0 ? smoothstep(0.0, _NearFade, eye) : 1.0;
  vec4 c = v_color * _Color;
  o_color = vec4(c.rgb * t.rgb * _Intensity, c.a * shape * near * _Opacity);
}
)";

// The noise's red channel scales colour and alpha alike. Under a blend that multiplies colour by
// source alpha it therefore counts twice: noise 0.5 leaves a quarter of the light.
constexpr std::string_view kMindfulLaser = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform sampler2D _Noise;
uniform vec4 _Noise_ST;
void main() {
  vec4 c = _Color * v_color * texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);
  float noise = texture(_Noise, v_uv * _Noise_ST.xy + _Noise_ST.zw).r;
  o_color = vec4(c.rgb * noise, c.a * noise);
}
)";

// Carries its own #version and inputs, so it pairs with kVertexSky and not with kFragmentCommon.
// In the panorama, direction (1, 0, 0) has atan = pi / 2, so u = 0.25 + 0.5 = 0.75, and straight
// up gives v = 1. The clamp keeps rounding from taking asin out of its domain. textureLod fixes
// level 0 because u jumps from 1 to 0 at -z, where derivatives would pick a tiny mip and show a
// seam. In the gradient, d.y = 0.25 gives sqrt 0.5, halfway from horizon to zenith.
constexpr std::string_view kMindfulSkybox = R"(#version 330 core
in vec4 v_far;
out vec4 o_color;

uniform vec4 _Tint;
uniform float _Exposure;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;

const float kPi = 3.14159265;

void main() {
  vec3 d = normalize(v_far.xyz / v_far.w);
  vec3 c;
#if MINDFUL_VARIANT == 1
  // With "_MainTex": a latitude-longitude panorama, +z (forward) in its middle.
  vec2 uv = vec2(atan(d.x, d.z) / (2.0 * kPi) + 0.5, asin(clamp(d.y, -1.0, 1.0)) / kPi + 0.5);
  c = textureLod(_MainTex, uv, 0.0).rgb;
#else
  vec3 zenith = vec3(0.23, 0.42, 0.78);
  vec3 horizon = vec3(0.72, 0.80, 0.88);
  vec3 ground = vec3(0.40, 0.33, 0.25);
  c = mix(horizon, d.y >= 0.0 ? zenith : ground, sqrt(abs(d.y)));
#endif
  o_color = vec4(c * _Tint.rgb * _Exposure, 1.0);
}
)";

// Up to three spheres near the surface (xyz their centre, w their world size, the diameter of
// the unit sphere mesh) light it up around them; a sphere far away or tiny leaves it alone.
constexpr std::string_view kPortalSurface = R"(
uniform float _AlbedoAlpha;
uniform float _refraction;
uniform int _useTransparency;
uniform vec4 _Tint;
uniform vec4 _SphereParams1;
uniform vec4 _SphereParams2;
uniform vec4 _SphereParams3;

// 1 where the sphere's centre meets the surface, fading out half a radius beyond its rim.
float sphereGlow(vec4 sphere) {
  float radius = 0.5 * sphere.w;
  if (radius <= 0.001) return 0.0;
  float t = clamp(1.0 - distance(v_worldPos, sphere.xyz) / (1.5 * radius), 0.0, 1.0);
  return t * t;
}

void main() {
  vec2 uv = screenUV();
#if (MINDFUL_VARIANT & 2) != 0
  // A slight shimmer of the view through the surface.
  uv += _refraction * 0.01 * vec2(sin(v_worldPos.y * 31.0 + mindful_Time.y * 1.7),
                                  cos(v_worldPos.x * 29.0 + mindful_Time.y * 1.3));
#endif
  vec4 view = portalView(uv) * _Tint;
#if (MINDFUL_VARIANT & 4) != 0
  float glow = max(max(sphereGlow(_SphereParams1), sphereGlow(_SphereParams2)),
                   sphereGlow(_SphereParams3));
  view.rgb = mix(view.rgb, vec3(0.55, 0.85, 1.0), 0.6 * glow);
#endif
  view.a = _useTransparency != 0 ? clamp(view.a * _AlbedoAlpha, 0.0, 1.0) : 1.0;
  o_color = portalFade(view);
}
)";

// Alpha is set to 1 before the fade, so the view's own alpha has no effect, but portalFade() mixes
// all four channels: a fade colour with alpha 0 at blend 0.5 still gives alpha 0.5.
constexpr std::string_view kPortalCover = R"(
void main() {
  vec4 view = portalView(screenUV());
  o_color = portalFade(vec4(view.rgb, 1.0));
}
)";

// The colour is a constant zero and gl_FragDepth is not written, so the depth is that of the
// rasterized surface.
constexpr std::string_view kDepthOnly = R"(
void main() { o_color = vec4(0.0); }
)";

// The part order matters: the prelude opens with #version and declares skin(), which
// kVertexStandard calls. Unused slots stay empty, and compileGlStage() skips empty parts. The
// variant kind keeps the struct's default.
GlShaderSource surface(std::string_view name, std::string_view body) {
  return {name,
          {glSkinningVertexPrelude(), kVertexStandardUniforms, kVertexStandard, {}},
          {kFragmentCommon, body, {}},
          false,
          false};
}

// The application's unlit surfaces, with the lit ones' texture and clipping variants.
GlShaderSource unlitSurface(std::string_view name, std::string_view body) {
  // The Surface kind goes with a body that tests variant bits 0 and 1, as kMindfulUnlit does.
  GlShaderSource s = surface(name, body);
  s.variants = GlShaderSource::Variants::Surface;
  return s;
}

// kVertexLight has to precede kVertexStandard: its #define switches on the call in main(), and
// GLSL wants the function and v_directLight declared before use. A body that reads v_directLight,
// as kMindfulLit does, would not link with the stage surface() builds, which has no such output.
GlShaderSource lit(std::string_view name, std::string_view body) {
  return {name,
          {glSkinningVertexPrelude(), kVertexStandardUniforms, kVertexLight, kVertexStandard},
          {kFragmentCommon, body, {}},
          false,
          false,
          GlShaderSource::Variants::Surface};
}

// kFragmentPortal sits in the middle because it uses mindful_ViewportRect from kFragmentCommon and
// gives the body portalView() and portalFade(). A sample count in bits 4 to 8 needs bit 3 as well:
// without it the code would call texture() on a sampler2DMS, which does not compile. A right view
// with 4 samples is 64 + 8 + 1 = 73.
GlShaderSource portal(std::string_view name, std::string_view body) {
  return {name,
          {glSkinningVertexPrelude(), kVertexStandardUniforms, kVertexStandard, {}},
          {kFragmentCommon, kFragmentPortal, body},
          false,
          false,
          GlShaderSource::Variants::PortalSurface};
}

}  // namespace

// This part alone does not compile: the caller puts the version, the a_ inputs, skin() and the
// matrix uniforms before it.
std::string_view glStandardVertexStage() { return kVertexStandard; }

const std::vector<GlShaderSource>& glShaderSources() {
  // Built on the first call, which C++ makes thread-safe, and const afterwards, so references and
  // the pointers findGlShaderSource() returns stay valid until exit.
  static const std::vector<GlShaderSource> kSources = [] {
    // Both particle entries share one body, as do the two AlwaysOnTop entries, so an edit to such
    // a body changes both shaders. The names are lookup keys for findGlShaderSource() and have to
    // match exactly.
    std::vector<GlShaderSource> s = {
        surface("Unlit/Color", kUnlitColor),
        surface("Unlit/Texture", kUnlitTexture),
        surface("Unlit/Transparent", kUnlitTransparent),
        surface("Hidden/BlitCopy", kBlitCopy),
        unlitSurface("Mindful/Unlit", kMindfulUnlit),
        lit("Mindful/Lit", kMindfulLit),
        surface("Mindful/Particles", kMindfulParticles),
        surface("Mindful/ParticlesAdditive", kMindfulParticles),
        surface("Mindful/Laser", kMindfulLaser),
        {"Mindful/Skybox",
         {kVertexSky, {}},
         {kMindfulSkybox, {}, {}},
         true,
         false,
         GlShaderSource::Variants::SkyPanorama},
        portal("Luminarch/Portals/PortalSurface", kPortalSurface),
        portal("Luminarch/Portals/PortalSurfaceLiteOffsetAlwaysOnTop", kPortalCover),
        portal("Luminarch/Portals/PortalSurfaceForARAlwaysOnTop", kPortalCover),
        surface("Luminarch/Portals/DepthMaskWithOffset", kDepthOnly),
    };
    // This marks DepthMaskWithOffset, the last entry above; a new entry after it would take the
    // flag instead.
    s.back().depthOffset = true;
    return s;
  }();
  return kSources;
}

// A linear search by case-sensitive name. An unknown name gives null, so the result needs a check
// before use.
const GlShaderSource* findGlShaderSource(std::string_view name) {
  for (const GlShaderSource& s : glShaderSources()) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

}  // namespace engine
