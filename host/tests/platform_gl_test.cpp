// OpenGL through WGL works here: a pixel format, a context, and the cleared
// colour read back with glReadPixels.
#include <windows.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

namespace {

struct GlWindow {
  HWND window = NULL;
  HDC dc = NULL;
  HGLRC context = NULL;

  // The pixel format must be set before the context is made, because wglCreateContext takes it
  // from the device context. CS_OWNDC gives the window one device context for its whole life. On
  // false, whatever was obtained stays in the members for the destructor.
  bool open() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "PlatformGlTest";
    windowClass.style = CS_OWNDC;
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, "PlatformGlTest", "gl", WS_POPUP | WS_VISIBLE, 10, 10, 64, 64,
                             NULL, NULL, windowClass.hInstance, NULL);
    if (!window) return false;
    dc = GetDC(window);
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 16;
    // Answers the nearest format, not necessarily an exact match, or 0 when it fails.
    int index = ChoosePixelFormat(dc, &format);
    if (!index || !SetPixelFormat(dc, index, &format)) return false;
    context = wglCreateContext(dc);
    return context && wglMakeCurrent(dc, context);
  }

  // The context is made non-current before it is deleted, and the device context is released while
  // its window still exists.
  ~GlWindow() {
    wglMakeCurrent(NULL, NULL);
    if (context) wglDeleteContext(context);
    if (dc) ReleaseDC(window, dc);
    if (window) DestroyWindow(window);
    UnregisterClassA("PlatformGlTest", GetModuleHandleA(NULL));
  }
};

}  // namespace

TEST(PlatformGl, ClearedColourReadsBack) {
  GlWindow gl;
  ASSERT_TRUE(gl.open()) << "no OpenGL context, error " << GetLastError();
  const char* renderer = (const char*)glGetString(GL_RENDERER);
  ASSERT_NE(renderer, nullptr);

  // Expected bytes are the fraction times 255: 0.25 gives 63.75, so 64, and 0.5 gives 127.5, so
  // 128. The tolerance of 1 allows for rounding either way.
  struct { float r, g, b; int er, eg, eb; } cases[] = {
      {1, 0, 0, 255, 0, 0}, {0, 1, 0, 0, 255, 0}, {0.25f, 0.5f, 0.75f, 64, 128, 191}};
  for (auto& c : cases) {
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    unsigned char pixel[4] = {};
    // With double buffering this reads the back buffer, so it must come before SwapBuffers, which
    // leaves that buffer's contents undefined.
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_NEAR(pixel[0], c.er, 1) << "red on " << renderer;
    EXPECT_NEAR(pixel[1], c.eg, 1) << "green on " << renderer;
    EXPECT_NEAR(pixel[2], c.eb, 1) << "blue on " << renderer;
    SwapBuffers(gl.dc);
  }
  // OpenGL keeps an error flag until it is read, so one check here covers the calls in the loop.
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
