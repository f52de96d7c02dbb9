/*
 * Turns a shader's GLSL source into a linked GL program and a table saying which material property
 * feeds which uniform. Construction links first and reflects only on success, so a failed program
 * keeps its log, an empty uniform list and built-in locations of -1. Reflection assigns sampler
 * units once, and draws can rely on them afterwards. Variants are further programs made from the
 * same source, owned by the program they were asked from.
 */
#include "engine/render/gl/gl_programs.h"

#include <string>

#include "engine/render/gl/gl_shader_stage.h"
#include "engine/render/gl/gl_skinning.h"
#include "engine/render/shader.h"

namespace engine {

namespace {

constexpr std::string_view kScaleOffsetSuffix = "_ST";
constexpr std::string_view kTexelSizeSuffix = "_TexelSize";

// The strict size test means a name that is nothing but the suffix does not match, so stripping a
// suffix cannot leave an empty property name.
bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() > suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool isSampler(GLenum type) { return type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_MULTISAMPLE; }

}  // namespace

GlProgram::GlProgram(std::shared_ptr<GlDevice> device, const GlShaderSource& source,
                     ShaderPropertyNames& names, int variant)
    : device_(std::move(device)), source_(&source), variant_(variant) {
  ++device_->counts().programs;
  if (!link()) return;
  reflect(names);
}

GlProgram& GlProgram::variant(int v, ShaderPropertyNames& names) {
  if (v <= 0 || source_->variants == GlShaderSource::Variants::None) return *this;
  const auto i = static_cast<std::size_t>(v);
  // Growing the list moves only the owning pointers, so references handed out earlier stay valid.
  // Slots for variants not yet asked for stay null: asking for 5 first gives six slots with one
  // filled.
  if (variants_.size() <= i) variants_.resize(i + 1);
  // A variant that fails to link keeps its slot too, so it is not compiled again at every draw.
  if (!variants_[i]) variants_[i] = std::make_unique<GlProgram>(device_, *source_, names, v);
  return *variants_[i];
}

GlProgram::~GlProgram() {
  // GL deletes names in whichever context is current, so this device's context has to be current
  // first.
  device_->makeCurrent();
  if (program_ != 0) glDeleteProgram(program_);
  --device_->counts().programs;
}

bool GlProgram::link() {
  const GLuint vs = compileGlStage(GL_VERTEX_SHADER, source_->vertex, log_);
  // The variant's definition goes right after the first part's "#version" line.
  const std::string_view first = source_->fragment[0];
  const std::size_t eol = first.find('\n');
  // GLSL wants "#version" ahead of everything but comments and blank space, so the definition
  // cannot simply be prepended. For "#version 330\nvoid", eol is 12 and split is 13: the newline
  // stays with the first piece and the definition starts its own line.
  const std::size_t split = eol == std::string_view::npos ? first.size() : eol + 1;
  const std::string variantLine =
      source_->variants == GlShaderSource::Variants::None
          ? std::string()
          : "#define MINDFUL_VARIANT " + std::to_string(variant_) + "\n";
  // The array holds views, so variantLine has to stay alive until the stage is compiled.
  const std::string_view fragment[] = {first.substr(0, split), variantLine, first.substr(split),
                                       source_->fragment[1], source_->fragment[2]};
  const GLuint fs = compileGlStage(GL_FRAGMENT_SHADER, fragment, log_);
  program_ = linkGlProgram(vs, fs, log_);
  return program_ != 0;
}

void GlProgram::reflect(ShaderPropertyNames& names) {
  const auto at = [this](const char* name) { return glGetUniformLocation(program_, name); };
  builtins_.objectToWorld = at("mindful_ObjectToWorld");
  builtins_.worldToObject = at("mindful_WorldToObject");
  builtins_.matrixV = at("mindful_MatrixV");
  builtins_.matrixP = at("mindful_MatrixP");
  builtins_.matrixVP = at("mindful_MatrixVP");
  builtins_.skyInverseViewProjection = at("mindful_SkyInverseViewProjection");
  builtins_.cameraPosition = at("mindful_WorldSpaceCameraPos");
  builtins_.eyeIndex = at("mindful_StereoEyeIndex");
  builtins_.viewportRect = at("mindful_ViewportRect");
  builtins_.time = at("mindful_Time");
  builtins_.mainColor = at("mindful_MainColor");
  builtins_.ambient = at("mindful_AmbientLight");
  builtins_.lightCount = at("mindful_LightCount");
  builtins_.lightPosition = at("mindful_LightPosition");
  builtins_.lightColor = at("mindful_LightColor");
  builtins_.lightSpotDirection = at("mindful_LightSpotDirection");
  builtins_.lightAttenuation = at("mindful_LightAttenuation");
  builtins_.directionalLightCount = at("mindful_DirectionalLightCount");
  builtins_.boneCount = at("mindful_BoneCount");
  builtins_.boneMatrices = at("mindful_Bones");
  builtins_.boneTexture = at("mindful_BoneTexture");

  GLint count = 0, maxLength = 0;
  glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
  glGetProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
  std::string buffer(static_cast<std::size_t>(maxLength > 0 ? maxLength : 1), '\0');
  // glUniform1i writes to the program in use, so this one is bound for the whole loop that assigns
  // sampler units.
  glUseProgram(program_);
  bindGlBoneTextureUnit(builtins_.boneTexture);
  int units = 0;
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = GL_FLOAT;
    glGetActiveUniform(program_, static_cast<GLuint>(i), maxLength, &length, &size, &type,
                       buffer.data());
    std::string_view name(buffer.data(), static_cast<std::size_t>(length));
    // GL reports an array as "name[0]"; the property is known by the bare name.
    if (const auto bracket = name.find('['); bracket != std::string_view::npos) {
      name = name.substr(0, bracket);
    }
    if (name.starts_with("mindful_") || name.starts_with("gl_") || name.empty()) continue;

    GlUniform u;
    // The location needs the full uniform name, so it is looked up before a suffix is removed
    // below. "_MainTex_ST" keeps its own location but ends up with the property id of "_MainTex".
    u.location = glGetUniformLocation(program_, std::string(name).c_str());
    u.type = type;
    u.count = size;
    if (endsWith(name, kScaleOffsetSuffix)) {
      u.reads = GlUniform::Reads::ScaleOffset;
      name.remove_suffix(kScaleOffsetSuffix.size());
    } else if (endsWith(name, kTexelSizeSuffix)) {
      u.reads = GlUniform::Reads::TexelSize;
      name.remove_suffix(kTexelSizeSuffix.size());
    }
    u.propertyId = names.toId(name);
    if (isSampler(type)) {
      // Units count up from 0 over the samplers that read properties, in the order GL lists them.
      u.unit = units++;
      glUniform1i(u.location, u.unit);
    }
    // Members of uniform blocks are active but have no location, so they are dropped.
    if (u.location >= 0) uniforms_.push_back(u);
  }
  glUseProgram(0);
}

}  // namespace engine
