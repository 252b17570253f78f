#include "engine/core/World.h"

#include "engine/core/TraceLines.h"

#include <algorithm>

namespace qv {

World::World() {
    bus_.setSendObserver([this](const std::string& type, std::optional<int> value) {
        if (!log_.traceEnabled()) return;
        if (value)
            log_.tracef("{} {} {}", kLineMessage, type, *value);
        else
            log_.tracef("{} {}", kLineMessage, type);
    });
}

World::~World() {
    tearingDown_ = true;
    for (auto& r : routines_)
        r->dead = true;
    routines_.clear();
    // Destroy every root (and with it every object), running onDisable/onDestroy,
    // while the systems and the bus still exist.
    // An onDestroy may make new objects; a few rounds take those too.
    constexpr int kTeardownRounds = 8;
    for (int round = 0;; ++round) {
        std::vector<GameObject*> roots = rootObjects();
        if (roots.empty()) break;
        if (round == kTeardownRounds) {
            log_.warningf("world teardown: {} root objects still made by onDestroy after {} "
                          "rounds; they go without their onDisable and onDestroy",
                          roots.size(), kTeardownRounds);
            break;
        }
        for (GameObject* g : roots)
            g->destroyRequested_ = true;
        for (GameObject* g : roots)
            g->transform_.visit([](Transform& t) { t.gameObject().destroyRequested_ = true; });
        for (GameObject* g : roots)
            destroyNow(*g);
        routines_.clear();
    }
    objects_.clear();
    deadObjects_ = 0;
    components_.clear();
    registry_.clear();
    systems_.clear();
}

// ---------------------------------------------------------------- the frame

World::ClockState World::clockState() const {
    return {time_.time, time_.unscaledTime, fixedAccumulator_, time_.timeScale};
}

void World::restoreClock(const ClockState& c) {
    time_.time = c.time;
    time_.unscaledTime = c.unscaledTime;
    fixedAccumulator_ = c.fixedAccumulator;
    setTimeScale(c.timeScale);
}

void World::tick(float realDt) {
    ++time_.frameCount;
    inFrame_ = true;

    // 1. input
    input_.beginFrame();

    // 2. time
    float unscaled = realDt < 0.0f ? 0.0f : (realDt > Time::kMaxDelta ? Time::kMaxDelta : realDt);
    time_.unscaledDeltaTime = unscaled;
    time_.deltaTime = unscaled * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += unscaled;

    // 3. scene loads, then start() of new components
    completeSceneLoads();
    runStarts();

    // 4. fixed steps
    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    for (; fixedAccumulator_ + 1e-9 >= Time::kFixedDelta; ++steps) {
        if (steps == maxFixedSteps_) {
            fixedAccumulator_ = 0.0;
            break;
        }
        fixedAccumulator_ -= Time::kFixedDelta;
    }
    if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;
    for (int i = 0; i < steps; ++i)
        for (WorldSystem* s : systemsNow())
            s->fixedStepOfFrame(Time::kFixedDelta, i + 1 == steps);

    // 5. update(); components made during this step wait for their start()
    runFrameStep<false>();

    // 6. routines, then systems (tweens, animation)
    runRoutines();
    for (WorldSystem* s : systemsNow())
        s->frameStep(time_.deltaTime);

    // 7. lateUpdate(), then destructions
    runFrameStep<true>();
    flushDestroyed();
    inFrame_ = false;
    if constexpr (kValidates) checkAfterTick();
}

template <bool Late> void World::runFrameStep() {
    auto runs = [](const Component* c) {
        return c->started_ && c->enabledCalled_ && !c->destroyRequested_;
    };
    auto call = [](Component* c) {
        if constexpr (Late)
            c->lateUpdate();
        else
            c->update();
    };
    const std::vector<Component*>& all = Late ? registry_.lateUpdaters() : registry_.updaters();
    FrameStepList& list = Late ? lateUpdateList_ : updateList_;
    if (list.wakes != wakes_ || list.version != registry_.version()) {
        list.live.clear();
        for (Component* c : all)
            if (runs(c)) list.live.push_back(c);
        list.wakes = wakes_;
        list.version = registry_.version();
    }
    // Components made during the step are not started, so the list as it is
    // now is every one that may run; one disabled or destroyed on the way is
    // skipped when reached, as in a walk over the whole list.
    const size_t n = all.size();
    if (list.live.size() == n) {
        // All of them can run: the whole list it is, which also takes any
        // switched on during the walk as they come.
        for (size_t i = 0; i < n; ++i)
            if (runs(all[i])) call(all[i]);
        return;
    }
    const uint64_t wakes = wakes_;
    for (size_t i = 0; i < list.live.size(); ++i) {
        Component* c = list.live[i];
        if (runs(c)) call(c);
        if (wakes_ == wakes) continue;
        // Something woke on the way (an object switched on): what comes after
        // this one in creation order runs if it can by now, as it would have
        // in a walk over the whole list.
        uint64_t after = c->order_;
        auto from =
            std::upper_bound(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), after,
                             [](uint64_t order, const Component* x) { return order < x->order_; });
        for (size_t k = static_cast<size_t>(from - all.begin()); k < n; ++k)
            if (runs(all[k])) call(all[k]);
        list.wakes = ~0ull; // gather again next frame
        return;
    }
}

// ---------------------------------------------------------------- objects

Scene* World::sceneForNewRoot() {
    if (buildingScene_) return buildingScene_;
    if (!defaultScene_) {
        scenes_.push_back(std::make_unique<Scene>("Default"));
        defaultScene_ = scenes_.back().get();
        defaultScene_->loaded_ = true;
    }
    return defaultScene_;
}

GameObject& World::createObject(std::string name, Transform* parent) {
    auto g = std::make_shared<GameObject>(*this, std::move(name));
    GameObject& ref = *g;
    if (preparing_) {
        // Outside the world for now: it gets its scene and place when taken in.
        preparing_->objects_.push_back(std::move(g));
    } else {
        g->scene_ = parent ? parent->gameObject().scene_ : sceneForNewRoot();
        g->worldIndex_ = objects_.size();
        objects_.push_back(std::move(g));
    }
    if (parent) ref.transform_.setParent(parent, false);
    return ref;
}

GameObject& World::instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
    ++constructionDepth_;
    GameObject& root = createObject(t.name, parent);
    if (t.build) t.build(root);
    return finishInstantiate(root, t.name, position, rotation);
}

GameObject& World::finishInstantiate(GameObject& root, const std::string& name, Vec3 position,
                                     Quat rotation) {
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    --constructionDepth_;
    log_.tracef("instantiate {}", name);
    if (constructionDepth_ == 0) deliverPendingCreated();
    return root;
}

PreparedTree World::prepare(const Template& t) {
    PreparedTree tree;
    tree.name_ = t.name;
    PreparedTree* outer = preparing_;
    preparing_ = &tree;
    // As while instantiating: nothing in the tree wakes while it is built.
    ++constructionDepth_;
    GameObject& root = createObject(t.name);
    if (t.build) t.build(root);
    --constructionDepth_;
    preparing_ = outer;
    return tree;
}

GameObject& World::instantiate(PreparedTree tree, Vec3 position, Quat rotation) {
    if (!tree.ready()) return createObject(tree.name_);
    ++constructionDepth_;
    GameObject& root = *tree.objects_.front();
    Scene* scene = sceneForNewRoot();
    for (auto& g : tree.objects_) {
        g->scene_ = scene;
        g->worldIndex_ = objects_.size();
        objects_.push_back(std::move(g));
    }
    tree.objects_.clear();
    for (const PreparedTree::Made& m : tree.components_)
        registerComponent(*m.component, m.hasUpdate, m.hasLateUpdate);
    tree.components_.clear();
    return finishInstantiate(root, tree.name_, position, rotation);
}

void World::destroy(GameObject& g) {
    if (g.destroyRequested_) return;
    g.transform_.visit([](Transform& t) { t.gameObject().destroyRequested_ = true; });
    pendingDestroyObjects_.push_back(&g);
}

void World::destroy(Component& c) {
    if (c.destroyRequested_) return;
    c.destroyRequested_ = true;
    pendingDestroyComponents_.push_back(&c);
}

std::vector<GameObject*> World::rootObjects(const Scene* scene) const {
    std::vector<GameObject*> out;
    for (auto& g : objects_)
        if (g && !g->transform_.parent() && (!scene || g->scene_ == scene)) out.push_back(g.get());
    return out;
}

// ---------------------------------------------------------------- life cycle

void World::registerComponent(Component& c, bool hasUpdate, bool hasLateUpdate) {
    if (preparing_) {
        preparing_->components_.push_back({&c, hasUpdate, hasLateUpdate});
        return;
    }
    c.order_ = nextOrder_++;
    c.registryIndex_ = components_.size();
    components_.push_back(&c);
    registry_.add(c, hasUpdate, hasLateUpdate);
    if (constructionDepth_ > 0)
        pendingCreated_.push_back(&c);
    else
        deliverCreated(c);
}

void World::unregisterComponent(Component& c) {
    components_[c.registryIndex_] = nullptr;
    componentsDirty_ = true;
    registry_.remove(c);
}

void World::deliverPendingCreated() {
    // Components made inside a template or a scene wake once the whole tree exists.
    while (!pendingCreated_.empty()) {
        auto batch = std::move(pendingCreated_);
        pendingCreated_.clear();
        for (Component* c : batch)
            deliverCreated(*c);
    }
}

void World::deliverCreated(Component& c) {
    if (c.destroyRequested_ || c.awoken_) return;
    // Like everything else, a component on an inactive object wakes when it is activated.
    if (!c.owner_->activeInHierarchy()) return;
    c.awoken_ = true;
    c.awake();
    if (c.destroyRequested_) return; // it removed itself (a duplicate singleton)
    if (c.enabled_ && c.owner_->activeInHierarchy() && !c.enabledCalled_) enableNow(c);
}

void World::deliverActivation(GameObject& root, bool nowActive) {
    // Walk the subtree; a descendant that is itself inactive keeps its subtree unchanged.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (g != &root && !g->active_) continue;
        // Components added on the way (by onEnable, say) are not visited:
        // they wake by themselves. The list only grows meanwhile (removals
        // wait for the end of the frame), so it is read by place.
        const size_t count = g->components_.size();
        for (size_t i = 0; i < count; ++i) {
            Component* c = g->components_[i].get();
            if (c->destroyRequested_) continue;
            if (nowActive) {
                if (!c->awoken_) {
                    if (constructionDepth_ == 0) deliverCreated(*c);
                } else if (c->enabled_ && !c->enabledCalled_) {
                    enableNow(*c);
                }
            } else if (c->enabledCalled_) {
                disableNow(*c);
                stopRoutines(*c);
            } else if (c->awoken_) {
                // A disabled component's routines go with its object too; one
                // never woken has never been able to start any.
                stopRoutines(*c);
            }
        }
        const auto& kids = g->transform_.children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
}

void World::enableNow(Component& c) {
    c.enabledCalled_ = true;
    componentWoke();
    c.onEnable();
    queueStart(c);
}

void World::disableNow(Component& c) {
    c.enabledCalled_ = false;
    c.onDisable();
}

void World::destroyMomentNow(Component& c) {
    if (!c.awoken_) return;
    c.awoken_ = false;
    c.onDestroy();
}

void World::queueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    pendingStart_.push_back(&c);
}

void World::runStarts() {
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (Component* c : batch) {
            c->startQueued_ = false;
            if (c->destroyRequested_ || c->started_ || !c->enabledCalled_) continue;
            c->started_ = true;
            componentWoke();
            c->start();
        }
    }
}

void World::setApplicationPaused(bool paused) {
    if (paused == appPaused_) return;
    appPaused_ = paused;
    log_.trace(paused ? kLineApplicationPaused : kLineApplicationResumed);
    for (size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c && c->enabledCalled_ && !c->destroyRequested_) c->onApplicationPause(paused);
    }
}

// ---------------------------------------------------------------- routines

void World::startRoutine(Component& owner, Routine routine) {
    if (!routine.valid() || tearingDown_) return;
    if (!owner.enabledCalled_ || owner.destroyRequested_) {
        log_.warningf("routine not started: {} is not active", owner.gameObject().name());
        return;
    }
    auto r = std::make_unique<RunningRoutine>();
    r->owner = &owner;
    r->routine = std::move(routine);
    RunningRoutine& ref = *r;
    routines_.push_back(std::move(r));
    RoutineWait w = ref.routine.resume();
    if (ref.routine.done())
        ref.dead = true;
    else
        suspend(ref, w);
}

void World::suspend(RunningRoutine& r, RoutineWait w) {
    r.wait = w;
    r.frame = time_.frameCount;
    r.until = time_.time + (w.kind == RoutineWait::Kind::Seconds ? w.seconds : 0.0f);
}

void World::stopRoutines(const Component& owner) {
    // Only marked here: the routine may be the one running right now.
    for (auto& r : routines_)
        if (r->owner == &owner) r->dead = true;
}

size_t World::routineCount() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (!r->dead) ++n;
    return n;
}

void World::runRoutines() {
    inRoutineStep_ = true;
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RunningRoutine* r = routines_[i].get();
        if (r->dead || time_.frameCount <= r->frame) continue;
        // A hair of slack: float frame times summed rarely hit a wait exactly.
        if (r->wait.kind == RoutineWait::Kind::Seconds && time_.time + 1e-5 < r->until) continue;
        RoutineWait w = r->routine.resume();
        r = routines_[i].get(); // the vector may have grown
        if (r->routine.done())
            r->dead = true;
        else if (!r->dead)
            suspend(*r, w);
    }
    inRoutineStep_ = false;
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(),
                       [](const std::unique_ptr<RunningRoutine>& r) { return r->dead; }),
        routines_.end());
}

// ---------------------------------------------------------------- scenes

void World::registerScene(const std::string& name, SceneBuilder builder) {
    builders_[name] = std::move(builder);
}

void World::loadSceneAdditive(const std::string& name) {
    log_.tracef("scene load requested {}", name);
    pendingLoads_.push_back(name);
}

bool World::isSceneLoadPending(const std::string& name) const {
    return std::find(pendingLoads_.begin(), pendingLoads_.end(), name) != pendingLoads_.end();
}

Scene* World::findScene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name() == name && s->loaded_) return s.get();
    return nullptr;
}

Scene& World::loadSceneNow(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name));
    Scene& scene = *scenes_.back();
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        log_.errorf("scene {} is not registered", name);
        return scene;
    }
    Scene* previous = buildingScene_;
    buildingScene_ = &scene;
    ++constructionDepth_;
    SceneBuilder builder = it->second;
    builder(*this);
    --constructionDepth_;
    buildingScene_ = previous;
    scene.loaded_ = true;
    if (!defaultScene_) defaultScene_ = &scene;
    if (constructionDepth_ == 0) deliverPendingCreated();
    log_.tracef("scene load completed {}", name);
    return scene;
}

void World::completeSceneLoads() {
    if (pendingLoads_.empty()) return;
    auto loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    for (const std::string& name : loads)
        loadSceneNow(name);
}

// ---------------------------------------------------------------- destruction

void World::destroyNow(GameObject& root) {
    std::vector<GameObject*> subtree;
    root.transform_.visit([&](Transform& t) { subtree.push_back(&t.gameObject()); });
    for (GameObject* g : subtree)
        for (auto& c : g->components_)
            if (c->enabledCalled_) disableNow(*c);
    for (GameObject* g : subtree)
        for (auto& c : g->components_)
            destroyMomentNow(*c);
    root.transform_.detachFromParent();
    for (GameObject* g : subtree) {
        for (auto& c : g->components_) {
            c->destroyRequested_ = true;
            stopRoutines(*c);
            unregisterComponent(*c);
        }
    }
    registry_.prune(); // before the subtree's memory goes
    // Children go with their parent: clear the links before release.
    for (GameObject* g : subtree) {
        g->transform_.children_.clear();
        g->transform_.parent_ = nullptr;
        g->transform_.kept_ = 0;
    }
    std::vector<std::shared_ptr<GameObject>> keep;
    for (GameObject* g : subtree) {
        keep.push_back(std::move(objects_[g->worldIndex_]));
        objects_[g->worldIndex_] = nullptr;
        ++deadObjects_;
    }
    // Dead routines are dropped before their owners' memory goes.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [this](const std::unique_ptr<RunningRoutine>& r) {
                                       return r->dead && !inRoutineStep_;
                                   }),
                    routines_.end());
    keep.clear();
}

void World::flushDestroyed() {
    // An onDestroy may destroy more; a bounded number of rounds takes those too.
    constexpr int kDestroyRounds = 64;
    for (int round = 0;; ++round) {
        if (pendingDestroyObjects_.empty() && pendingDestroyComponents_.empty()) break;
        if (round == kDestroyRounds) {
            log_.warningf("destructions: still {} objects and {} components asked for after {} "
                          "rounds of onDestroy; they go at the end of the next frame",
                          pendingDestroyObjects_.size(), pendingDestroyComponents_.size(),
                          kDestroyRounds);
            break;
        }
        auto comps = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        auto objs = std::move(pendingDestroyObjects_);
        pendingDestroyObjects_.clear();

        pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                           [](Component* c) {
                                               return c->destroyRequested_ ||
                                                      c->owner_->destroyRequested_;
                                           }),
                            pendingStart_.end());

        for (Component* c : comps) {
            if (c->owner_->destroyRequested_) continue; // goes with its object below
            if (c->enabledCalled_) disableNow(*c);
            destroyMomentNow(*c);
            stopRoutines(*c);
            unregisterComponent(*c);
            registry_.prune(); // before the component's memory goes
            auto& list = c->owner_->components_;
            routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                           [c](const std::unique_ptr<RunningRoutine>& r) {
                                               return r->owner == c;
                                           }),
                            routines_.end());
            list.erase(
                std::remove_if(list.begin(), list.end(),
                               [c](const std::shared_ptr<Component>& p) { return p.get() == c; }),
                list.end());
        }
        // Only the topmost of a destroyed subtree is handled; it takes its descendants.
        std::vector<GameObject*> roots;
        for (GameObject* g : objs) {
            Transform* p = g->transform_.parent();
            if (!p || !p->gameObject().destroyRequested_) roots.push_back(g);
        }
        for (GameObject* g : roots)
            destroyNow(*g);
    }
    if (componentsDirty_) {
        components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                          components_.end());
        for (size_t i = 0; i < components_.size(); ++i)
            components_[i]->registryIndex_ = i;
        componentsDirty_ = false;
    }
    // The object list closes its gaps once they are more than half of it.
    if (objects_.size() > 64 && (objects_.size() - deadObjects_) * 2 < objects_.size()) {
        objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
        for (size_t i = 0; i < objects_.size(); ++i)
            objects_[i]->worldIndex_ = i;
        deadObjects_ = 0;
    }
}

std::vector<WorldSystem*> World::systemsNow() const {
    // A step may make a system (a button's click that first touches the
    // store): it joins the list, which may move, and runs from the next step.
    std::vector<WorldSystem*> out;
    out.reserve(systems_.size());
    for (const auto& s : systems_)
        out.push_back(s.system.get());
    return out;
}

void World::sortSystems() {
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const SystemEntry& a, const SystemEntry& b) {
                         return a.system->order() < b.system->order();
                     });
}

} // namespace qv
