#include "engine/platform/SdlPlatform.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/DriverAllocationScope.h"
#include "engine/core/TraceLines.h"
#include "engine/core/World.h"
#include "engine/platform/EventTranslator.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/BrowserStorage.h"
#include "engine/ui/UiSystem.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace {

// Set by the page's script when it lays a card over the game (a phone held
// sideways in a browser tab) and when it takes it away; read once a frame.
int pageCovered = 0;

} // namespace

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE void qvPageCovered(int covered) {
    pageCovered = covered != 0;
}
#endif

namespace qv {

namespace {

// Maps SDL's layout-dependent key codes to engine keys. Letters and digits are mapped by offset,
// which needs Key::A onwards and Key::Num0 onwards to be consecutive and in order: SDLK_c is 2
// past SDLK_a, so it becomes Key::A + 2. Keys not listed become Unknown, which EventTranslator
// drops.
Key keyOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    switch (k) {
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
        return Key::Return;
    case SDLK_KP_ENTER:
        return Key::Return;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_KP_0:
        return Key::Kp0;
    case SDLK_KP_1:
        return Key::Kp1;
    case SDLK_KP_2:
        return Key::Kp2;
    case SDLK_KP_3:
        return Key::Kp3;
    case SDLK_KP_4:
        return Key::Kp4;
    case SDLK_KP_5:
        return Key::Kp5;
    case SDLK_KP_6:
        return Key::Kp6;
    case SDLK_KP_7:
        return Key::Kp7;
    case SDLK_KP_8:
        return Key::Kp8;
    case SDLK_KP_9:
        return Key::Kp9;
    default:
        return Key::Unknown;
    }
}

// SDL's event in SDL-free terms; false for events the engine has no use for.
bool toPlatformEvent(const SDL_Event& s, PlatformEvent& e) {
    using T = PlatformEvent::Type;
    switch (s.type) {
    case SDL_MOUSEMOTION:
        e.type = T::MouseMotion;
        e.x = static_cast<float>(s.motion.x);
        e.y = static_cast<float>(s.motion.y);
        // With the hints set in open(), SDL should make no such events; the mark lets
        // EventTranslator drop any that still come.
        e.fromTouch = s.motion.which == SDL_TOUCH_MOUSEID;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        e.type = s.type == SDL_MOUSEBUTTONDOWN ? T::MouseButtonDown : T::MouseButtonUp;
        e.x = static_cast<float>(s.button.x);
        e.y = static_cast<float>(s.button.y);
        e.button = s.button.button;
        e.fromTouch = s.button.which == SDL_TOUCH_MOUSEID;
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        e.type = s.type == SDL_FINGERDOWN     ? T::FingerDown
                 : s.type == SDL_FINGERMOTION ? T::FingerMotion
                                              : T::FingerUp;
        e.x = s.tfinger.x;
        e.y = s.tfinger.y;
        e.fingerId = static_cast<long long>(s.tfinger.fingerId);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        e.type = s.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
        e.key = keyOf(s.key.keysym.sym);
        e.repeat = s.key.repeat != 0;
        return true;
    case SDL_QUIT:
        e.type = T::Quit;
        return true;
    case SDL_WINDOWEVENT:
        switch (s.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            e.type = T::WindowClose;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            e.type = T::FocusLost;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            e.type = T::FocusGained;
            return true;
#ifdef __EMSCRIPTEN__
        // A browser tab put in the background is the page losing focus; SDL
        // reports the page's visibility as the window hidden or shown.
        case SDL_WINDOWEVENT_HIDDEN:
            e.type = T::FocusLost;
            return true;
        case SDL_WINDOWEVENT_SHOWN:
            e.type = T::FocusGained;
            return true;
#endif
        case SDL_WINDOWEVENT_MINIMIZED:
            e.type = T::Minimized;
            return true;
        case SDL_WINDOWEVENT_RESTORED:
            e.type = T::Restored;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            e.type = T::SizeChanged;
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

// Milliseconds since a performance counter reading. The counter's unit varies by platform, hence
// the division by its frequency.
double msSince(uint64_t start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace

// Owns the SDL objects. The destructor also serves an open() that failed halfway, so each part is
// released only if it was made, and in reverse order: context, window, then the video subsystem.
struct SdlPlatform::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoUp = false;
    RenderFrame frame;
    DrawList2D overlay;

    ~Impl() {
        DriverAllocationScope drivers;
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

SdlPlatform::SdlPlatform()
    : impl_(std::make_unique<Impl>()), events_(std::make_unique<EventTranslator>()) {}

// The renderer is reset by hand because its GL objects need the context, which Impl destroys
// later. A platform whose open() failed has no world_ yet and leaves the world's systems alone.
// Otherwise the world is used here, so it must outlive the platform.
SdlPlatform::~SdlPlatform() {
    // The GL objects go while their context is still there.
    {
        DriverAllocationScope drivers;
        renderer_.reset();
    }
    if (world_) {
        world_->system<RenderSystem>().setBackendAttached(false);
        if (AudioSystem* a = world_->findSystem<AudioSystem>()) a->closeDevice();
    }
}

// A cheap check of the environment before SDL is started; empty means go on. A variable set to an
// empty string counts as unset. Naming a driver in SDL_VIDEODRIVER is enough, so the offscreen
// driver works on a machine without a display.
std::string SdlPlatform::displayProblem() {
#ifdef __EMSCRIPTEN__
    return {}; // the page's canvas
#endif
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return {};
    return "quorvane: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); run "
           "quorvane --headless to play without a window";
}

std::unique_ptr<SdlPlatform> SdlPlatform::open(const WindowOptions& options, World& world,
                                               std::string& error) {
    if (std::string why = displayProblem(); !why.empty()) {
        error = why;
        return nullptr;
    }
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    p->options_ = options;
    p->pacer_ = FramePacer(options.frameRateCap);
    std::optional<DriverAllocationScope> drivers;
    drivers.emplace();

    // A touch is a touch: no mouse events made up from touches (and none the
    // other way round), so a tap never counts twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = fmt::format("cannot start SDL video: {}", SDL_GetError());
        return nullptr;
    }
    p->impl_->videoUp = true;
#ifndef __EMSCRIPTEN__ // a browser's one driver is its canvas
    // With no driver asked for, SDL falls back to drivers that show nothing
    // when the display named by DISPLAY or WAYLAND_DISPLAY does not answer.
    if (const char* asked = std::getenv("SDL_VIDEODRIVER"); !asked || !*asked) {
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string d = driver ? driver : "";
        if (d != "x11" && d != "wayland") {
            const char* display = std::getenv("DISPLAY");
            error = fmt::format("the display {} does not answer (SDL fell back to its "
                                "\"{}\" video driver, which shows nothing); run quorvane "
                                "--headless to play without a window",
                                display && *display ? display : "named by WAYLAND_DISPLAY", d);
            return nullptr;
        }
    }
#endif

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int w = std::max(options.width, WindowOptions::kMinSize);
    const int h = std::max(options.height, WindowOptions::kMinSize);

    // Desktop GL 3.3 core first, OpenGL ES 3.0 second (or the other way round).
    struct Attempt {
        Renderer::Api api;
        int profile, major, minor;
    };
    Attempt es{Renderer::Api::GLES30, SDL_GL_CONTEXT_PROFILE_ES, 3, 0};
#ifdef __EMSCRIPTEN__
    const Attempt attempts[1] = {es}; // WebGL 2
#else
    Attempt desktop{Renderer::Api::DesktopGL33, SDL_GL_CONTEXT_PROFILE_CORE, 3, 3};
    const Attempt attempts[2] = {options.preferGles ? es : desktop,
                                 options.preferGles ? desktop : es};
#endif
    std::string why;
    for (const Attempt& a : attempts) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        p->impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                            SDL_WINDOWPOS_UNDEFINED, w, h, flags);
        if (!p->impl_->window) {
            why = fmt::format("cannot open a window: {}", SDL_GetError());
            continue;
        }
        p->impl_->context = SDL_GL_CreateContext(p->impl_->window);
        if (p->impl_->context) {
            p->renderer_ = Renderer::create(
                [](const char* name) { return SDL_GL_GetProcAddress(name); }, a.api, why);
            if (p->renderer_) break;
            SDL_GL_DeleteContext(p->impl_->context);
            p->impl_->context = nullptr;
        } else {
            why = fmt::format("cannot make an OpenGL context: {}", SDL_GetError());
        }
        SDL_DestroyWindow(p->impl_->window);
        p->impl_->window = nullptr;
    }
    if (!p->renderer_) {
        error = why;
        return nullptr;
    }
    SDL_SetWindowMinimumSize(p->impl_->window, WindowOptions::kMinSize, WindowOptions::kMinSize);
    // The offscreen and dummy drivers accept a swap interval but have no
    // display whose refresh a swap could wait for: their frames are paced
    // by the frame-rate cap like any other frames without vsync.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool hasDisplay =
        driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
#ifdef __EMSCRIPTEN__
    // The browser shows a frame per display refresh (the frame loop runs on
    // requestAnimationFrame, set up after this).
    (void)hasDisplay;
    p->vsyncOn_ = true;
#else
    p->vsyncOn_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0 && hasDisplay;
    p->hasDisplay_ = hasDisplay;
    if (!p->vsyncOn_) SDL_GL_SetSwapInterval(0);
#endif
    p->rendererInfo_ = p->renderer_->description();
    drivers.reset();

    p->world_ = &world;
    p->renderer_->setWarningSink([w = &world](const std::string& text) { w->log().warning(text); });
    world.system<RenderSystem>().setBackendAttached(true);
    p->updateSize();
    world.log().infof("{}: {}x{} pixels, {}, vsync {}", kLineWindow, p->drawW_, p->drawH_,
                      p->rendererInfo_, p->vsyncOn_ ? "on" : "off");
    world.system<AudioSystem>().openDevice();
    p->lastCounter_ = SDL_GetPerformanceCounter();
    return p;
}

void SdlPlatform::resizeWindow(int width, int height) {
    SDL_SetWindowSize(impl_->window, width, height);
}

void SdlPlatform::updateSize() {
    int pw = 0, ph = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(impl_->window, &pw, &ph);
    SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
    drawW_ = std::max(1, dw);
    drawH_ = std::max(1, dh);
    windowW_ = pw;
    windowH_ = ph;
#ifdef __EMSCRIPTEN__
    // A new pixel ratio (the page zoomed, the window on another screen) starts
    // the governor over from the sharpest picture.
    const double ratio = pw > 0 ? static_cast<double>(drawW_) / pw : 1.0;
    if (!governor_ || std::abs(std::max(1.0, ratio) - governor_->topScale()) > 1e-3)
        governor_ = std::make_unique<ResolutionGovernor>(ratio);
#endif
    events_->setWindowSize(pw, ph, drawW_, drawH_);
    world_->input().setScreenSize(drawW_, drawH_);
    applyBackingScale();
}

// The canvas gets the governor's pixels per CSS pixel (SDL gave it the
// device's whole ratio when the window was made or resized); the game's
// screen keeps the drawable's size either way.
void SdlPlatform::applyBackingScale() {
    backW_ = drawW_;
    backH_ = drawH_;
#ifdef __EMSCRIPTEN__
    if (!governor_ || governor_->scale() >= governor_->topScale()) return;
    const double s = governor_->scale();
    backW_ = std::clamp(static_cast<int>(windowW_ * s), std::max(1, windowW_), drawW_);
    backH_ = std::clamp(static_cast<int>(windowH_ * s), std::max(1, windowH_), drawH_);
#endif
}

bool SdlPlatform::runFrame() {
    if (quit_) return false;
    const uint64_t frameStart = SDL_GetPerformanceCounter();

    // 1. events
    uint64_t t = SDL_GetPerformanceCounter();
    SDL_Event s;
    EventTranslator::Output out;
    events_->begin(out);
    if (const bool covered = pageCovered != 0; covered != coveredSeen_) {
        coveredSeen_ = covered;
        PlatformEvent e;
        e.type = covered ? PlatformEvent::Type::Covered : PlatformEvent::Type::Uncovered;
        events_->translate(e, out);
    }
    for (;;) {
        bool got;
        {
            DriverAllocationScope drivers;
            got = SDL_PollEvent(&s) != 0;
        }
        if (!got) break;
        PlatformEvent e;
        if (!toPlatformEvent(s, e)) continue;
        if (e.type == PlatformEvent::Type::SizeChanged) updateSize();
        events_->translate(e, out);
    }
    for (const InputEvent& ie : out.input) {
        if (inputSink_)
            inputSink_(ie);
        else
            world_->input().queueEvent(ie);
    }
    if (out.paused) {
        if (pauseSink_)
            pauseSink_(*out.paused);
        else
            world_->setApplicationPaused(*out.paused);
        if (AudioSystem* a = world_->findSystem<AudioSystem>()) a->setPaused(*out.paused);
    }
    if (out.quit) {
        quit_ = true;
        return false;
    }
    timing_.events = msSince(t);

    // 2. the world's frame, with the real time since the last one
    const uint64_t now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - lastCounter_) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    // The frame that ended now: its interval and the part of it that fewer
    // pixels would not shorten (the world's tick and gathering the frame).
    if (governor_ && governor_->frame(dt * 1000.0, timing_.tick + timing_.prepare)) {
        applyBackingScale();
        world_->log().tracef("{}: {:.2f} pixels per CSS pixel, {}x{} of {}x{} ({}, display "
                             "{:.0f} Hz)",
                             kLineRenderScale, governor_->scale(), backW_, backH_, drawW_, drawH_,
                             governor_->stepReason(), governor_->displayRate());
    }
    t = SDL_GetPerformanceCounter();
    if (frameDriver_)
        frameDriver_(static_cast<float>(dt));
    else
        world_->tick(static_cast<float>(dt));
    timing_.tick = msSince(t);

    const bool minimized = SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED;
    if (minimized) {
        // Nothing to show; do not spin.
        timing_.prepare = timing_.draw = timing_.present = 0;
        SDL_Delay(16);
        return true;
    }

    // 3. gather, 4. draw
    t = SDL_GetPerformanceCounter();
    RenderSystem& rs = world_->system<RenderSystem>();
    rs.buildFrame(impl_->frame, static_cast<float>(drawW_) / static_cast<float>(drawH_));
    impl_->overlay.clear();
    world_->system<UiSystem>().buildDrawList(impl_->overlay);
    timing_.prepare = msSince(t);

    t = SDL_GetPerformanceCounter();
    DriverAllocationScope drivers;
#ifdef __EMSCRIPTEN__
    {
        int cw = 0, ch = 0;
        emscripten_get_canvas_element_size("#canvas", &cw, &ch);
        if (cw != backW_ || ch != backH_)
            emscripten_set_canvas_element_size("#canvas", backW_, backH_);
    }
#endif
    renderer_->beginFrame(backW_, backH_, drawW_, drawH_);
    renderer_->drawScene(impl_->frame);
    renderer_->drawOverlay(impl_->overlay);
    timing_.draw = msSince(t);

    for (const RenderSystem::Capture& c : rs.takeCaptureRequests()) {
        std::string error;
        if (c.save(renderer_->readPixels(), error)) {
            world_->log().infof("{}: {}", kLineScreenCapture, c.where);
            BrowserStorage::save(); // in a browser, into its storage with the records
        } else {
            world_->log().errorf("screen capture failed: {}", error);
        }
    }

    // 5. present
    t = SDL_GetPerformanceCounter();
    SDL_GL_SwapWindow(impl_->window);
    // Swapping an offscreen surface does nothing at all, not even a flush: the
    // driver would pile up frame after frame of commands (and the memory they
    // hold) and draw none of them. Finish each frame as a display would.
    if (!hasDisplay_) renderer_->finish();
    timing_.present = msSince(t);

    if (world_->log().traceEnabled()) traceDrawn(frameStart);

    // Without vsync, space frames out between them (never inside one).
    if (!vsyncOn_ && options_.frameRateCap > 0) {
        const int sleep = pacer_.sleepFor(msSince(frameStart));
        if (sleep > 0) {
            const uint64_t asleep = SDL_GetPerformanceCounter();
            SDL_Delay(static_cast<Uint32>(sleep));
            pacer_.slept(sleep, msSince(asleep));
        }
    }
    return true;
}

void SdlPlatform::traceDrawn(uint64_t frameStart) {
    const Renderer::Stats& s = renderer_->stats();
    // A frame whose own work overran the frame budget: it shows as a stutter
    // whatever the second's average says.
    const double budget = pacer_.budgetMs() > 0 ? pacer_.budgetMs() : 1000.0 / 60;
    // Waiting for the display's refresh is not work.
    const double spent = msSince(frameStart) - (vsyncOn_ ? timing_.present : 0.0);
    if (spent > budget)
        world_->log().tracef("{}: {:.2f} ms; tick {:.2f}, prepare {:.2f}, draw {:.2f}, "
                             "present {:.2f}",
                             kLineSlowFrame, spent, timing_.events + timing_.tick, timing_.prepare,
                             timing_.draw, timing_.present);
    DrawnSums& d = drawn_;
    if (d.frames == 0) d.since = frameStart;
    ++d.frames;
    d.drawCalls += s.drawCalls;
    d.triangles += s.triangles;
    d.tick += timing_.events + timing_.tick;
    d.prepare += timing_.prepare;
    d.draw += timing_.draw;
    d.present += timing_.present;
    const double span = static_cast<double>(SDL_GetPerformanceCounter() - d.since) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    if (span < 1.0) return;
    const double n = d.frames;
    world_->log().tracef("drawn: {} frames in {:.2f} s, {} draw calls and {} triangles a frame; "
                         "ms a frame: tick {:.2f}, prepare {:.2f}, draw {:.2f}, present {:.2f}",
                         d.frames, span, d.drawCalls / d.frames, d.triangles / d.frames, d.tick / n,
                         d.prepare / n, d.draw / n, d.present / n);
    d = DrawnSums{};
}

// Blocks until runFrame() reports a quit; the exit code is always 0.
int SdlPlatform::run() {
    while (runFrame()) {
    }
    return 0;
}

} // namespace qv
