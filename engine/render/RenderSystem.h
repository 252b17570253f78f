#pragma once
// The world's rendering state: the scene-wide light, fog and sky (a scene may
// change them at any time), and the requests for screen captures. It gathers
// each frame's cameras, meshes and lines into a RenderFrame, which a GPU
// backend then draws; without one (headless) nothing is drawn and a capture
// writes a plain picture (see frameStep).
#include "engine/core/WorldSystem.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

class Camera;
class Image;
class World;

class RenderSystem final : public WorldSystem {
public:
    explicit RenderSystem(World& world) : world_(&world) {}

    RenderSettings& settings() { return settings_; }
    const RenderSettings& settings() const { return settings_; }
    void setAmbient(Color c) { settings_.ambient = c; }
    void setSky(const SkyMaterial& sky) { settings_.sky = sky; }

    // The camera frames are drawn through: the first enabled one.
    Camera* mainCamera() const;

    // Fills `frame` for a viewport of the given aspect ratio. False when the
    // world has no camera (the frame then shows just the sky straight ahead).
    bool buildFrame(RenderFrame& frame, float aspect) const;

    // A capture asked for: `save` keeps the picture (false with the reason);
    // `where` names it in the log.
    struct Capture {
        std::string where;
        std::function<bool(const Image& picture, std::string& error)> save;
    };
    // Asks for the frame being drawn to be handed to `capture.save` once it is
    // complete (after the UI pass).
    void requestCapture(Capture capture) { captures_.push_back(std::move(capture)); }
    // The same, saved as a PNG file at `path` (folders must exist).
    void requestCapture(std::string path);
    // The backend takes the requests after drawing a frame, and answers each.
    std::vector<Capture> takeCaptureRequests() { return std::move(captures_); }
    bool hasCaptureRequests() const { return !captures_.empty(); }

    // Whether a GPU backend draws this world's frames; without one, capture
    // requests are answered in the frame they were made with a plain picture.
    void setBackendAttached(bool on) { backendAttached_ = on; }
    bool backendAttached() const { return backendAttached_; }
    void frameStep(float dt) override;
    int order() const override { return 200; }

private:
    World* world_;
    RenderSettings settings_;
    std::vector<Capture> captures_;
    bool backendAttached_ = false;
};

} // namespace qv
