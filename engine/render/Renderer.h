#pragma once
// The OpenGL renderer: one 3D frame (sky, opaque meshes, line strips, then
// blended meshes back to front) followed by the 2D pass on top.
//
// The renderer never creates a context; the platform makes one current and
// hands over its GL function loader. The shader bodies are shared between
// OpenGL ES 3.0 and desktop GL 3.3 core; only the #version line differs.
#include "engine/render/DrawList2D.h"
#include "engine/render/Image.h"
#include "engine/render/RenderFrame.h"

#include <functional>
#include <memory>
#include <string>

namespace qv {

class Renderer {
public:
    enum class Api { DesktopGL33, GLES30 };
    using ProcLoader = void* (*)(const char*);

    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int uploads = 0; // meshes and textures sent to the GPU this frame
    };

    // Loads the GL functions and builds the shaders of the current context.
    // Null, with the reason in `error`, when the context cannot run them.
    static std::unique_ptr<Renderer> create(ProcLoader loader, Api api, std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Starts a frame on the window's framebuffer of `width` x `height` pixels.
    // The 2D pass is laid out on a screen of `layoutWidth` x `layoutHeight`
    // (0: the framebuffer's own size), which the framebuffer shows scaled:
    // a canvas given fewer pixels than the screen the game lays out.
    void beginFrame(int width, int height, int layoutWidth = 0, int layoutHeight = 0);
    // Sky, then opaque meshes and lines, then blended meshes and lines.
    void drawScene(const RenderFrame& frame);
    // The 2D pass: drawn in list order over whatever is there.
    void drawOverlay(const DrawList2D& list);
    // Waits for the frame and reads it back (top row first, alpha forced to 1).
    Image readPixels() const;
    // Waits until the GPU (or the software rasteriser) has finished the frame.
    void finish();

    const Stats& stats() const;
    // Where the renderer reports what it had to skip (a broken mesh, say).
    void setWarningSink(std::function<void(const std::string&)> sink);
    // "OpenGL version | renderer", for the log.
    std::string description() const;

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace qv
