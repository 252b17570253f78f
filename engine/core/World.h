#pragma once
// The world: every scene object, the registered scenes, the engine systems
// and the frame loop. A platform backend calls tick() once per displayed
// frame; nothing inside a frame blocks.
//
// One frame, tick(realDt):
//   1. input: queued events become this frame's input state
//   2. time: unscaled = min(realDt, 1/3 s); delta = unscaled * timeScale
//   3. scene loads asked for earlier complete; new components get start()
//   4. fixed steps of 1/60 s of scaled time (physics), at most a few per frame
//   5. update() of every enabled component on an active object, in creation order
//      (only components whose class has an update() of its own are visited)
//   6. waiting routines resume; systems' frame step (tweens, animation)
//   7. lateUpdate(); destructions take effect
#include "engine/bus/MessageBus.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreparedTree.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/WorldSystem.h"
#include "engine/input/Input.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace qv {

class World {
public:
    using SceneBuilder = std::function<void(World&)>;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- The frame
    void tick(float realDt);
    // The frame clock between two frames: what a replay stores at its start
    // and puts back, so fixed steps fall on the same frames as in the run.
    struct ClockState {
        double time = 0.0;
        double unscaledTime = 0.0;
        double fixedAccumulator = 0.0;
        float timeScale = 1.0f;
    };
    ClockState clockState() const;
    // Inside tick(), or between two frames (where a platform queues events).
    bool inFrame() const { return inFrame_; }
    void restoreClock(const ClockState& c);
    const Time& time() const { return time_; }
    void setTimeScale(float s) { time_.timeScale = s < 0.0f ? 0.0f : s; }
    float timeScale() const { return time_.timeScale; }
    // At most this many fixed steps run in one frame. When the steps cost more
    // than the frame they simulate, the rest of the frame's time is dropped,
    // so a heavy moment slows the simulation down instead of stalling every
    // frame after it.
    void setMaxFixedStepsPerFrame(int n) { maxFixedSteps_ = n < 1 ? 1 : n; }
    int maxFixedStepsPerFrame() const { return maxFixedSteps_; }

    Input& input() { return input_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    MessageBus& bus() { return bus_; }

    // ---- Objects
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    // Builds a fresh tree from the template, placed at a world pose (or local
    // to `parent`). Its components are created (awake, onEnable) once the
    // whole tree exists.
    GameObject& instantiate(const Template& t, Vec3 position = Vec3(0),
                            Quat rotation = Quat(1, 0, 0, 0), Transform* parent = nullptr);
    // Builds a template's tree now but outside the world (see PreparedTree),
    // for a moment with time to spare before one that must make many. The
    // builder must only build its own tree: it may not look at the world or
    // instantiate anything, since the world may change before the tree is
    // taken in.
    PreparedTree prepare(const Template& t);
    // Takes a prepared tree in as instantiate(template, position, rotation)
    // would have built it at this moment: the same objects and components in
    // the same order, the same pose, created (awake, onEnable) once all of it
    // is in. An empty tree (already taken in) gives an empty object.
    GameObject& instantiate(PreparedTree tree, Vec3 position = Vec3(0),
                            Quat rotation = Quat(1, 0, 0, 0));
    void destroy(GameObject& g);
    void destroy(Component& c);

    // First component of type T on an active, live object of a loaded scene.
    template <class T> T* findObjectOfType() const {
        for (Component* c : registry_.ofType<T>(components_))
            if (isFindable(*c)) return static_cast<T*>(c);
        return nullptr;
    }
    template <class T> std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : registry_.ofType<T>(components_))
            if (isFindable(*c)) out.push_back(static_cast<T*>(c));
        return out;
    }
    // Every component of type T, handed to `f` one by one with no list made,
    // the ones the finds above hand out and the ones they leave (isFindable
    // tells): for a walk that runs every frame and rules most out on cheaper
    // grounds first. `f` must not create or destroy components.
    template <class T, class F> void forEachComponentOfType(F&& f) const {
        for (Component* c : registry_.ofType<T>(components_))
            f(*static_cast<T*>(c));
    }
    // Whether the finds above hand `c` out: live, on a live object that is
    // active in the hierarchy.
    static bool isFindable(const Component& c) {
        return !c.destroyRequested() && !c.owner_->destroyRequested() &&
               c.owner_->activeInHierarchy();
    }
    // Root objects, in creation order, optionally of one scene only.
    std::vector<GameObject*> rootObjects(const Scene* scene = nullptr) const;
    size_t objectCount() const { return objects_.size(); }
    size_t componentCount() const { return components_.size(); }

    // ---- Scenes
    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(const std::string& name) const { return builders_.count(name) != 0; }
    // Asks for the scene; it is built at frame step 3 of a later frame.
    void loadSceneAdditive(const std::string& name);
    // Builds the scene now (start-up).
    Scene& loadSceneNow(const std::string& name);
    Scene* findScene(const std::string& name) const;
    bool isSceneLoadPending(const std::string& name) const;

    // ---- Engine systems (physics, tweens, animation), made on first use.
    template <class T> T& system() {
        auto key = std::type_index(typeid(T));
        for (auto& s : systems_)
            if (s.key == key) return static_cast<T&>(*s.system);
        auto made = std::make_unique<T>(*this);
        T& ref = *made;
        systems_.push_back({key, std::move(made)});
        sortSystems();
        return ref;
    }
    template <class T> T* findSystem() const {
        for (auto& s : systems_)
            if (s.key == std::type_index(typeid(T))) return static_cast<T*>(s.system.get());
        return nullptr;
    }

    // ---- Application moments (focus lost, minimised, back again)
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return appPaused_; }

    // ---- Bookkeeping check (debug and sanitizer builds; nothing in release)
    // Walks every hand-kept index and flag (objects' places, components'
    // places, creation order and life-cycle flags, the type and frame-step
    // lists, the pending lists, routines' owners, and every system's own, the
    // physics' bodies and joints) against the lists they index. Returns what
    // is wrong, one line each; empty when all is well, and always in release.
    std::vector<std::string> validate() const;
#ifdef NDEBUG
    static constexpr bool kValidates = false;
#else
    static constexpr bool kValidates = true;
#endif
    // From now on every world validates at the end of each tick (where
    // kValidates): a failed walk goes to `onFailure` with the report, or,
    // without one, to the log as an error and then abort().
    using ValidateFailure = std::function<void(World&, const std::string& report)>;
    static void validateEveryTick(bool on, ValidateFailure onFailure = nullptr);

    // ---- Routines (Component::startRoutine uses these)
    void startRoutine(Component& owner, Routine routine);
    void stopRoutines(const Component& owner);
    size_t routineCount() const;

private:
    friend class GameObject;
    friend class Component;

    struct RunningRoutine {
        Component* owner;
        Routine routine;
        RoutineWait wait;
        double until = 0.0; // game time to resume at (Seconds)
        uint64_t frame = 0; // frame it was suspended in (Frame)
        bool dead = false;
    };
    struct SystemEntry {
        std::type_index key;
        std::unique_ptr<WorldSystem> system;
    };

    void registerComponent(Component& c, bool hasUpdate, bool hasLateUpdate);
    void unregisterComponent(Component& c);
    void deliverCreated(Component& c);
    void deliverPendingCreated();
    void deliverActivation(GameObject& g, bool nowActive);
    void queueStart(Component& c);
    // The life-cycle moments, each through one path: enabledCalled_ on and
    // onEnable() (then start() is queued), enabledCalled_ off and
    // onDisable(), awoken_ off and onDestroy().
    void enableNow(Component& c);
    void disableNow(Component& c);
    void destroyMomentNow(Component& c);
    void validateComponents(std::vector<std::string>& problems) const;
    void validateObjects(std::vector<std::string>& problems) const;
    void checkAfterTick();
    static std::string describe(const Component& c);
    // A component was enabled or started: it may now take part in the frame steps.
    void componentWoke() {
        ++wakes_;
    }
    // Calls update() (or lateUpdate()) of every started, enabled component
    // that has one, in creation order.
    template <bool Late> void runFrameStep();
    void runStarts();
    void runRoutines();
    void suspend(RunningRoutine& r, RoutineWait w);
    void completeSceneLoads();
    void flushDestroyed();
    void destroyNow(GameObject& g);
    void sortSystems();
    // The systems as they stand, for one step.
    std::vector<WorldSystem*> systemsNow() const;
    Scene& sceneNamed(const std::string& name);

    Time time_;
    Input input_;
    Log log_;
    Random random_;
    MessageBus bus_;

    std::vector<std::shared_ptr<GameObject>> objects_;
    size_t deadObjects_ = 0;             // the gaps destroyed objects left in objects_
    std::vector<Component*> components_; // creation order
    mutable ComponentRegistry registry_; // the same components by type and frame moment
    bool componentsDirty_ = false;
    // The components of the update and lateUpdate lists that could run, as
    // they stood at the wake count and registry version noted: most listed
    // components sit on inactive objects (a cable's thousands of decorations),
    // and the frame steps walk only these.
    struct FrameStepList {
        std::vector<Component*> live;
        uint64_t wakes = ~0ull;
        uint64_t version = ~0ull;
    };
    FrameStepList updateList_, lateUpdateList_;
    uint64_t wakes_ = 0;
    uint64_t nextOrder_ = 1;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> pendingCreated_; // built inside a template or scene
    int constructionDepth_ = 0;
    PreparedTree* preparing_ = nullptr; // the tree World::prepare is building
    // The end of making a tree: placed, traced, and woken once the outermost is done.
    GameObject& finishInstantiate(GameObject& root, const std::string& name, Vec3 position,
                                  Quat rotation);
    Scene* sceneForNewRoot();
    std::vector<GameObject*> pendingDestroyObjects_;
    std::vector<Component*> pendingDestroyComponents_;
    std::vector<std::unique_ptr<RunningRoutine>> routines_;
    bool inRoutineStep_ = false;

    std::map<std::string, SceneBuilder> builders_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::string> pendingLoads_;
    Scene* buildingScene_ = nullptr;
    Scene* defaultScene_ = nullptr;

    std::vector<SystemEntry> systems_;
    double fixedAccumulator_ = 0.0;
    int maxFixedSteps_ = 3;
    bool appPaused_ = false;
    bool inFrame_ = false;
    bool tearingDown_ = false;
};

} // namespace qv
