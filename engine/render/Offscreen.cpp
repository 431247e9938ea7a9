/*
 * Makes an OpenGL context with no window or surface and gives it a framebuffer object to draw
 * into. Create sets up the display, the context and then the framebuffer; from there on the
 * context has to be current before OpenGL calls, BindTarget included, and the destructor frees the
 * framebuffer before the context. ReadPixels belongs to the base class and reads whichever target
 * BindTarget selects.
 */
#include "engine/render/Offscreen.hpp"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>

#include <fmt/format.h>

namespace Engine {

bool GraphicsContext::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  MakeCurrent();
  BindTarget(width, height);
  if (width <= 0 || height <= 0) return false;
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  // Rows are packed without padding, to match the buffer size above: a width of 3 gives rows of 12
  // bytes, which an alignment of 8 would stretch to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return glGetError() == GL_NO_ERROR;
}

namespace {
int& DisplayUsers() {
  static int users = 0;
  return users;
}
// eglGetError resets the error as it returns it, so this has to run before another EGL call.
std::string EglError(const char* what) { return fmt::format("{} failed (EGL error 0x{:x})", what, eglGetError()); }
}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return std::unique_ptr<OffscreenContext>();
  };
  if (!epoxy_has_egl()) return fail("EGL is not available");
  // Without a display this asks for the client extensions; the result is null where EGL cannot
  // answer that.
  const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!clientExt || !epoxy_extension_in_string(clientExt, "EGL_MESA_platform_surfaceless"))
    return fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
  // The platform's display is one per process: every offscreen context shares it. It stays
  // initialised until the process ends: terminating it unloads the driver, which keeps tables of
  // its own for the whole process, and a later context would load it all again.
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return fail(EglError("eglGetPlatformDisplay"));
  EGLint major = 0, minor = 0;
  static bool initialised = false;
  if (!initialised && !eglInitialize(display, &major, &minor)) return fail(EglError("eglInitialize"));
  initialised = true;
  ++DisplayUsers();
  auto release = [&] { --DisplayUsers(); };
  if (!eglBindAPI(EGL_OPENGL_API)) {
    release();
    return fail(EglError("eglBindAPI"));
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // No surface is created for this context, so it needs no framebuffer config.
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    release();
    return fail(EglError("eglCreateContext (OpenGL 3.3 core)"));
  }
  // From here the object owns the context: if the framebuffer check below fails, its destructor
  // deletes the context and lowers the count.
  std::unique_ptr<OffscreenContext> self(new OffscreenContext());
  self->display_ = display;
  self->context_ = context;
  self->width_ = std::max(1, width);
  self->height_ = std::max(1, height);
  self->MakeCurrent();
  self->MakeFramebuffer();
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail("the offscreen framebuffer is incomplete");
  return self;
}

OffscreenContext::~OffscreenContext() {
  if (!display_) return;
  MakeCurrent();
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
  // A context that is still current is only marked for deletion, so it is released first. No
  // context is current on this thread afterwards.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
  --DisplayUsers();
}

void OffscreenContext::MakeCurrent() {
  if (eglGetCurrentContext() != context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

void OffscreenContext::MakeFramebuffer() {
  // The names are made once; a resize gives the same objects new storage.
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
}

void OffscreenContext::Resize(int width, int height) {
  // Zero-sized attachments would make the framebuffer incomplete, so each side is at least 1.
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  MakeCurrent();
  MakeFramebuffer();
}

void OffscreenContext::BindTarget(int& width, int& height) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  width = width_;
  height = height_;
}

}  // namespace Engine
