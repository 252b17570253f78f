#pragma once
// The desktop backend: an SDL2 window with an OpenGL context, the renderer,
// the sound card and the event pump. It drives the world one displayed frame
// at a time (runFrame), so a browser or phone main loop can call it the same
// way; run() simply loops until the window closes.
//
// One frame: pump events into the world's input, World::tick with the real
// time since the last frame, draw the 3D frame and the UI, answer screen
// capture requests, present (vsync).
#include "engine/platform/FramePacer.h"
#include "engine/platform/ResolutionGovernor.h"
#include "engine/platform/WindowOptions.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <memory>
#include <string>

namespace qv {

class EventTranslator;
class World;
struct InputEvent;

class SdlPlatform {
public:
    // Why no window can open here, in one line suggesting --headless; empty
    // when a display is there (DISPLAY or WAYLAND_DISPLAY), or when
    // SDL_VIDEODRIVER names a driver explicitly (such as "offscreen").
    static std::string displayProblem();

    // Opens the window, the GL context and the sound device for `world`,
    // which must outlive the platform. Null with a reason in `error`.
    static std::unique_ptr<SdlPlatform> open(const WindowOptions& options, World& world,
                                             std::string& error);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // One displayed frame. False once the window was closed or the platform
    // asked to quit (the frame is then not run).
    bool runFrame();
    // Frames until the window closes; the exit code (0).
    int run();
    void requestQuit() { quit_ = true; }

    // Watching a replay: the window's own input goes to `sink` instead of the
    // world, and `driver` runs the world's frames (any number, any frame
    // times) in place of one World::tick with the real time since the last.
    using InputSink = std::function<void(const InputEvent&)>;
    using FrameDriver = std::function<void(float realDt)>;
    void setInputSink(InputSink sink) { inputSink_ = std::move(sink); }
    void setFrameDriver(FrameDriver driver) { frameDriver_ = std::move(driver); }
    // Likewise the window's pauses (focus lost, minimised) and resumes.
    void setPauseSink(std::function<void(bool)> sink) { pauseSink_ = std::move(sink); }

    // Asks for the window to take that size (as a player dragging its edge
    // would); the screen takes the new size with the window's next events.
    void resizeWindow(int width, int height);

    int drawableWidth() const { return drawW_; }
    int drawableHeight() const { return drawH_; }
    // The pixels the picture is drawn in: the drawable's, or fewer in a
    // browser whose frames run late (see ResolutionGovernor).
    int backingWidth() const { return backW_; }
    int backingHeight() const { return backH_; }
    Renderer& renderer() { return *renderer_; }
    const std::string& rendererDescription() const { return rendererInfo_; }

    // Where the last frame's time went, in milliseconds of wall time.
    struct FrameTiming {
        double events = 0;  // event pump and translation
        double tick = 0;    // World::tick
        double prepare = 0; // gathering the 3D frame and the UI draw list
        double draw = 0;    // issuing GL commands (driver work included)
        double present = 0; // swap (waits for vsync or the software rasteriser)
        double engine() const { return events + tick + prepare; }
    };
    const FrameTiming& lastFrameTiming() const { return timing_; }

    struct Impl;

private:
    SdlPlatform();
    void updateSize();
    void applyBackingScale();
    void traceDrawn(uint64_t frameStart);

    std::unique_ptr<Impl> impl_;
    World* world_ = nullptr;
    std::unique_ptr<EventTranslator> events_;
    std::unique_ptr<Renderer> renderer_;
    std::string rendererInfo_;
    WindowOptions options_;
    FramePacer pacer_{60};
    int drawW_ = 0, drawH_ = 0;
    int windowW_ = 0, windowH_ = 0; // in the window's own units (CSS pixels in a browser)
    int backW_ = 0, backH_ = 0;
    // In a browser, the canvas' pixels per CSS pixel; none on the desktop.
    std::unique_ptr<ResolutionGovernor> governor_;
    bool quit_ = false;
    bool vsyncOn_ = false;
    bool hasDisplay_ = true;   // false on the offscreen and dummy drivers
    bool coveredSeen_ = false; // pageCovered as the last frame saw it
    uint64_t lastCounter_ = 0;
    FrameTiming timing_;
    // Sums since the last "drawn" trace line (once a second while tracing).
    struct DrawnSums {
        int frames = 0;
        long long drawCalls = 0, triangles = 0;
        double tick = 0, prepare = 0, draw = 0, present = 0;
        uint64_t since = 0;
    } drawn_;
    InputSink inputSink_;
    FrameDriver frameDriver_;
    std::function<void(bool)> pauseSink_;
};

} // namespace qv
