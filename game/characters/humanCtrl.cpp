/*
 * Gathers the rigid bodies and colliders of a figure's model into grouped lists, and uses them to
 * turn the figure from animated to limp. setupRagdoll finds the bones and fills the lists; drop
 * works from what it stored, so a newly hung model has to go through set-up before it can fall. A
 * fall frees the bodies at once through SetRagdoll and leaves the colliders to a routine that runs
 * 0.3 s later.
 */
#include "game/characters/humanCtrl.h"

#include "engine/core/World.h"
#include "game/flow/Common.h"

namespace {

// Every T on `g` and its active descendants. A model on its way out (a new
// one is hung up in the same frame the old one is destroyed) is left out.
template <class T> void collect(qv::GameObject* g, std::vector<qv::Ref<T>>& out) {
    // Returning here cuts off the whole sub-tree, not just this object. A null start adds nothing,
    // which is what lets setupRagdoll pass a bone it did not find.
    if (!g || !g->activeInHierarchy() || g->destroyRequested()) return;
    for (T* c : g->getComponents<T>())
        out.emplace_back(c);
    for (qv::Transform* child : g->transform().children())
        collect(&child->gameObject(), out);
}

template <class T> void setCollidersEnabled(const humanCtrl::RagdollLists<T>& lists, bool on) {
    for (const auto& inner : lists)
        for (const auto& c : inner)
            if (c) c->setEnabled(on);
}

} // namespace

const std::vector<std::string>& humanCtrl::fixBoneNames() {
    static const std::vector<std::string> names{"Scapula_L", "Scapula_R", "Neck_M", "Spine1_M"};
    return names;
}

const std::vector<std::string>& humanCtrl::freeBoneNames() {
    static const std::vector<std::string> names{"Hip_L", "Hip_R"};
    return names;
}

// A released body has none of its listed colliders on. A caller that wants contacts must call
// SetRagdollColliders afterwards, as drop does once its delay is over.
void humanCtrl::SetRagdoll(bool isEnabled, const RagdollLists<qv::Rigidbody>& RagdollRigidbodies,
                           const RagdollLists<qv::CapsuleCollider>& RagdollCapsuleColliders,
                           const RagdollLists<qv::BoxCollider>& RagdollBoxColliders,
                           const RagdollLists<qv::SphereCollider>& RagdollSphereColliders) {
    // Colliders go off either way: only SetRagdollColliders brings them back.
    setCollidersEnabled(RagdollCapsuleColliders, false);
    setCollidersEnabled(RagdollBoxColliders, false);
    setCollidersEnabled(RagdollSphereColliders, false);
    for (const auto& inner : RagdollRigidbodies)
        for (const auto& rb : inner)
            if (rb) rb->setKinematic(!isEnabled);
}

void humanCtrl::SetRagdollColliders(
    bool isEnabled, const RagdollLists<qv::CapsuleCollider>& RagdollCapsuleColliders,
    const RagdollLists<qv::BoxCollider>& RagdollBoxColliders,
    const RagdollLists<qv::SphereCollider>& RagdollSphereColliders) {
    setCollidersEnabled(RagdollCapsuleColliders, isEnabled);
    setCollidersEnabled(RagdollBoxColliders, isEnabled);
    setCollidersEnabled(RagdollSphereColliders, isEnabled);
}

void humanCtrl::drop(qv::Vec3 deltVector) {
    // Left on, the animator would go on setting the bone turns that the physics is to drive from
    // here.
    if (animator) animator->setEnabled(false);
    SetRagdoll(true, AllRagdollRigidbodies, AllRagdollCapsuleColliders, AllRagdollBoxColliders,
               AllRagdollSphereColliders);

    qv::Random& random = world().random();
    // One draw per statement: the order of the draws is part of the throw.
    float a = random.rangeFloat(-1000.0f, 1000.0f);
    // Inside one constructor call the three draws could run in any order, since C++ does not fix
    // the order of arguments.
    float b = random.rangeFloat(-1000.0f, 1000.0f);
    float c = random.rangeFloat(-1000.0f, 1000.0f);
    if (qv::Rigidbody* root =
            human_root_m ? human_root_m->getComponent<qv::Rigidbody>() : nullptr) {
        root->addRelativeTorque(qv::Vec3(a, b, c), qv::ForceMode::VelocityChange);
        // With deltVector (0, 0, 0.2) the push is (0, 15, 0) + (0, 0, 6) = (0, 15, 6).
        root->addForce(qv::Vec3(0, 1, 0) * 15.0f + deltVector * 30.0f,
                       qv::ForceMode::VelocityChange);
    } else {
        world().log().error("drop: the figure has no root bone body to throw");
    }

    transform().setEulerAngles(qv::Vec3(0, 0, 0));

    // The limp body meets the ground again once it is clear of the cable.
    startRoutine(Common::DelayMethod(0.3f, [this] {
        // The lists are read when the delay ends, not when the fall starts: after a setupRagdoll
        // in between, this acts on the newly filled lists.
        SetRagdollColliders(true, AllRagdollCapsuleColliders, AllRagdollBoxColliders,
                            AllRagdollSphereColliders);
    }));

    if (dropEffect) {
        qv::GameObject& effect = world().instantiate(dropEffect, qv::Vec3(0), qv::math::identity());
        effect.transform().setParent(&transform(), true);
        // Set after the parenting, because the offset is measured in the figure's own frame.
        effect.transform().setLocalPosition(qv::Vec3(0, -0.4f, 0));
    }
}

bool humanCtrl::setupRagdoll(qv::GameObject& model) {
    bool complete = true;
    auto find = [&](const std::string& name) -> qv::GameObject* {
        // A failed lookup does not end the set-up, so one run logs every missing name.
        qv::GameObject* g = Common::FindDeep(model, name, false);
        if (!g) {
            world().log().errorf("figure model {} has no active object named {}", model.name(),
                                 name);
            complete = false;
        }
        return g;
    };

    human = qv::Ref<qv::GameObject>(find("woman_farm"));
    human_root_m = qv::Ref<qv::GameObject>(find("Root_M"));

    FixRagDoll.clear();
    // A missing bone still takes up an entry, so index i here matches index i of fixBoneNames:
    // entry 2 stands for Neck_M.
    for (const std::string& name : fixBoneNames())
        FixRagDoll.emplace_back(find(name));
    FreeRagDoll.clear();
    for (const std::string& name : freeBoneNames())
        FreeRagDoll.emplace_back(find(name));

    animator = qv::Ref<qv::Animator>(human ? human->getComponent<qv::Animator>() : nullptr);
    // Tested only when woman_farm was found, so a missing model object is not logged a second time
    // as a missing animator.
    if (human && !animator) {
        world().log().errorf("figure model {}: woman_farm has no animator", model.name());
        complete = false;
    }

    // fill appends, so without this clearing a second set-up would leave the former model's groups
    // in front of the new ones.
    for (auto* lists : {&AllRagdollRigidbodies, &FreeRagdollRigidbodies, &FixRagdollRigidbodies})
        lists->clear();
    for (auto* lists :
         {&AllRagdollCapsuleColliders, &FreeRagdollCapsuleColliders, &FixRagdollCapsuleColliders})
        lists->clear();
    for (auto* lists : {&AllRagdollBoxColliders, &FreeRagdollBoxColliders, &FixRagdollBoxColliders})
        lists->clear();
    for (auto* lists :
         {&AllRagdollSphereColliders, &FreeRagdollSphereColliders, &FixRagdollSphereColliders})
        lists->clear();

    // The figure's own object first: its box collider is among the box colliders.
    auto fill = [](qv::GameObject* root, RagdollLists<qv::Rigidbody>& rbs,
                   RagdollLists<qv::CapsuleCollider>& capsules,
                   RagdollLists<qv::BoxCollider>& boxes,
                   RagdollLists<qv::SphereCollider>& spheres) {
        // The inner list is added even for a null root, which keeps the group index equal to the
        // bone index in all four kinds of list.
        rbs.emplace_back();
        collect(root, rbs.back());
        capsules.emplace_back();
        collect(root, capsules.back());
        boxes.emplace_back();
        collect(root, boxes.back());
        spheres.emplace_back();
        collect(root, spheres.back());
    };
    fill(&gameObject(), AllRagdollRigidbodies, AllRagdollCapsuleColliders, AllRagdollBoxColliders,
         AllRagdollSphereColliders);
    for (const auto& bone : FreeRagDoll)
        fill(bone.get(), FreeRagdollRigidbodies, FreeRagdollCapsuleColliders,
             FreeRagdollBoxColliders, FreeRagdollSphereColliders);
    // Groups can overlap: where Neck_M hangs below Spine1_M, its body is in both groups. The
    // switches set a plain state, so the repeat changes nothing.
    for (const auto& bone : FixRagDoll)
        fill(bone.get(), FixRagdollRigidbodies, FixRagdollCapsuleColliders, FixRagdollBoxColliders,
             FixRagdollSphereColliders);
    return complete;
}
