/*
 * Creates OpenGL 3.3 core contexts in two ways, through EGL without any surface or through SDL
 * with a window, and makes one current on request. Both factory functions fill an Impl step by
 * step, hand it to a GlContext and finish with checkVersion, which needs the new context to be
 * current. Since the Impl owns what has been made so far, an early return releases it through the
 * destructor. An Impl holds either EGL or SDL members; later calls test the EGL context or the
 * window to tell which kind they have.
 */
#include "engine/render/gl/gl_context.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string_view>
#include <vector>

namespace engine {

namespace {

constexpr int kMinVersion = 33;  // epoxy's 10 * major + minor

// Compares whole space-separated words, so a name that is merely the start of a longer extension
// name does not match, as it would in a plain substring search. A null list, which EGL returns
// when a query fails, counts as empty.
bool hasToken(const char* list, std::string_view token) {
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    if (rest.substr(0, space) == token) return true;
    // The last word has no space after it; adding 1 to npos would wrap to 0 and the loop would
    // never advance.
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return false;
}

// Codes without a case here, EGL_SUCCESS among them, come out as a decimal number:
// EGL_BAD_SURFACE, 0x300D, reads "EGL error 12301".
std::string eglErrorText(EGLint code) {
  switch (code) {
    case EGL_NOT_INITIALIZED:
      return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS:
      return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC:
      return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE:
      return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG:
      return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
      return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY:
      return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
      return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER:
      return "EGL_BAD_PARAMETER";
    default:
      return "EGL error " + std::to_string(code);
  }
}

}  // namespace

struct GlContext::Impl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext eglContext = EGL_NO_CONTEXT;

  SDL_Window* window = nullptr;
  SDL_GLContext sdlContext = nullptr;
  // Set once SDL_InitSubSystem has succeeded, so that the destructor's quit balances exactly one
  // init.
  bool sdlVideo = false;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Releases in the reverse order of creation: context, window, then the video subsystem they
  // depend on. Members still at their null values are skipped, which makes this work for a
  // half-built Impl.
  ~Impl() {
    if (eglContext != EGL_NO_CONTEXT) {
      // EGL puts off destroying a context while it is current, so it is released from this thread
      // first.
      if (eglGetCurrentContext() == eglContext) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      }
      eglDestroyContext(display, eglContext);
      // The display stays initialised: every context of the process shares it and EGL keeps no
      // count of its users, so terminating it here would pull it from under the others.
    }
    if (sdlContext != nullptr) {
      if (SDL_GL_GetCurrentContext() == sdlContext) SDL_GL_MakeCurrent(window, nullptr);
      SDL_GL_DeleteContext(sdlContext);
    }
    if (window != nullptr) SDL_DestroyWindow(window);
    if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Makes a core context on an EGL display that draws without any surface.
  bool tryDisplay(EGLDisplay d, std::string& why) {
    if (d == EGL_NO_DISPLAY) {
      why = "no display";
      return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) {
      why = "eglInitialize failed (" + eglErrorText(eglGetError()) + ")";
      return false;
    }
    const char* extensions = eglQueryString(d, EGL_EXTENSIONS);
    if (!hasToken(extensions, "EGL_KHR_surfaceless_context")) {
      why = "no EGL_KHR_surfaceless_context";
      return false;
    }
    // The bound API is per-thread state and starts as OpenGL ES; without this call
    // eglCreateContext would not make a desktop context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
      why = "desktop OpenGL is not offered (" + eglErrorText(eglGetError()) + ")";
      return false;
    }
    // Without the no-config extension a context has to name a real config. eglChooseConfig can
    // succeed and still match nothing, hence the test of count.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!hasToken(extensions, "EGL_KHR_no_config_context")) {
      const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
      EGLint count = 0;
      if (!eglChooseConfig(d, wanted, &config, 1, &count) || count < 1) {
        why = "no OpenGL config";
        return false;
      }
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(d, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
      why = "no OpenGL 3.3 core context (" + eglErrorText(eglGetError()) + ")";
      return false;
    }
    if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
      // The error is read before eglDestroyContext, because the next EGL call overwrites the
      // stored code.
      why = "the context cannot be made current (" + eglErrorText(eglGetError()) + ")";
      eglDestroyContext(d, context);
      return false;
    }
    // Stored only after the steps above have succeeded, so a failed attempt leaves this Impl empty
    // and ready for the next display.
    display = d;
    eglContext = context;
    return true;
  }
};

GlContext::GlContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GlContext::~GlContext() = default;

// Reads the version of whichever context is current, so it must run right after creation. Version
// 4.5 is reported as 45 and passes, 3.2 as 32 and fails; an OpenGL ES context is refused whatever
// its number.
bool GlContext::checkVersion(std::string& error) {
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < kMinVersion) {
    error = "OpenGL 3.3 core is required; the context offers " +
            std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  const auto text = [](GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return std::string(s ? s : "");
  };
  version_ = text(GL_VERSION);
  renderer_ = text(GL_RENDERER);
  return true;
}

std::unique_ptr<GlContext> GlContext::createHeadless(std::string& error) {
  // libepoxy aborts the process when it cannot load EGL; look for it first to report instead.
  void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (egl == nullptr) {
    error = "No headless OpenGL context: libEGL.so.1 cannot be loaded (is libegl1 installed?)";
    return nullptr;
  }
  dlclose(egl);
  auto impl = std::make_unique<Impl>();
  // Asked without a display, EGL lists its client extensions, or returns null if it cannot, and
  // hasToken then makes the platform support count as missing.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasToken(client, "EGL_EXT_platform_base")) {
    error = "EGL has no platform displays (EGL_EXT_platform_base is missing)";
    return nullptr;
  }
  std::string tried;
  bool made = false;
  if (hasToken(client, "EGL_MESA_platform_surfaceless")) {
    std::string why;
    made = impl->tryDisplay(
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr), why);
    if (!made) tried += "surfaceless platform: " + why + "; ";
  }
  if (!made && hasToken(client, "EGL_EXT_platform_device") &&
      hasToken(client, "EGL_EXT_device_enumeration")) {
    EGLint count = 0;
    eglQueryDevicesEXT(0, nullptr, &count);
    std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count > 0 ? count : 0));
    if (count > 0) eglQueryDevicesEXT(count, devices.data(), &count);
    for (EGLDeviceEXT device : devices) {
      std::string why;
      made =
          impl->tryDisplay(eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device, nullptr), why);
      if (made) break;
      tried += "EGL device: " + why + "; ";
    }
    if (devices.empty()) tried += "no EGL devices; ";
  }
  if (!made) {
    if (tried.empty()) tried = "no EGL platform; ";
    error = "No headless OpenGL context: " + tried +
            "is Mesa's EGL (libegl-mesa0, libgl1-mesa-dri) installed?";
    return nullptr;
  }
  std::unique_ptr<GlContext> context(new GlContext(std::move(impl)));
  if (!context->checkVersion(error)) return nullptr;
  return context;
}

std::unique_ptr<GlContext> GlContext::createWindow(const std::string& title, int width, int height,
                                                   std::string& error) {
  auto impl = std::make_unique<Impl>();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
  impl->sdlVideo = true;
  // SDL applies these attributes when the window and context are created, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  impl->window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (impl->window == nullptr) {
    error = std::string("SDL window: ") + SDL_GetError();
    return nullptr;
  }
  impl->sdlContext = SDL_GL_CreateContext(impl->window);
  if (impl->sdlContext == nullptr) {
    error = std::string("SDL OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  // The swap interval applies to the current context, so the context is made current before it is
  // set.
  SDL_GL_MakeCurrent(impl->window, impl->sdlContext);
  // The player paces frames itself.
  SDL_GL_SetSwapInterval(0);
  std::unique_ptr<GlContext> context(new GlContext(std::move(impl)));
  if (!context->checkVersion(error)) return nullptr;
  return context;
}

bool GlContext::makeCurrent() {
  if (impl_->eglContext != EGL_NO_CONTEXT) {
    if (eglGetCurrentContext() == impl_->eglContext) return true;
    return eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->eglContext);
  }
  if (SDL_GL_GetCurrentContext() == impl_->sdlContext) return true;
  return SDL_GL_MakeCurrent(impl_->window, impl_->sdlContext) == 0;
}

bool GlContext::hasWindow() const { return impl_->window != nullptr; }

// Drawable pixels, not window units: on a high-DPI display an 800 wide window can report 1600.
int GlContext::windowWidth() const {
  if (impl_->window == nullptr) return 0;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int GlContext::windowHeight() const {
  if (impl_->window == nullptr) return 0;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

void GlContext::swapBuffers() {
  if (impl_->window != nullptr) SDL_GL_SwapWindow(impl_->window);
}

}  // namespace engine
