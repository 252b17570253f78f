#pragma once
// The base of every human figure on the cables: the runner and the walking
// figures. It holds two things they share:
//
//   - handles to the figure's ragdoll: the rigid bodies and colliders on its
//     bones, grouped so that the whole body or only some limbs can be switched
//     between animated (kinematic) and physics-driven;
//   - the figure's place on the cable network: the tower at the start of its
//     span, its cable slot, its run distance along that slot, its fraction of
//     the span, and its speeds.
//
// The ragdoll lists are lists of lists: each group of bones gets its own
// inner list, so one SetRagdoll call can switch several limbs. The All lists
// always hold a single inner list (the whole figure).
//
// Nothing happens on its own: no per-frame step here.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <string>
#include <vector>

class humanCtrl : public qv::Component {
public:
    template <class T> using RagdollLists = std::vector<std::vector<qv::Ref<T>>>;

    // The bones whose sub-trees stay kinematic in the runner's running pose, and
    // the ones whose sub-trees swing freely (the legs), in this order.
    static const std::vector<std::string>& fixBoneNames();
    static const std::vector<std::string>& freeBoneNames();

    qv::Ref<qv::GameObject> human;        // the model object "woman_farm", with the animator
    qv::Ref<qv::GameObject> human_root_m; // its root bone "Root_M"

    RagdollLists<qv::Rigidbody> AllRagdollRigidbodies;
    RagdollLists<qv::CapsuleCollider> AllRagdollCapsuleColliders;
    RagdollLists<qv::BoxCollider> AllRagdollBoxColliders;
    RagdollLists<qv::SphereCollider> AllRagdollSphereColliders;
    RagdollLists<qv::Rigidbody> FreeRagdollRigidbodies;
    RagdollLists<qv::CapsuleCollider> FreeRagdollCapsuleColliders;
    RagdollLists<qv::BoxCollider> FreeRagdollBoxColliders;
    RagdollLists<qv::SphereCollider> FreeRagdollSphereColliders;
    RagdollLists<qv::Rigidbody> FixRagdollRigidbodies;
    RagdollLists<qv::CapsuleCollider> FixRagdollCapsuleColliders;
    RagdollLists<qv::BoxCollider> FixRagdollBoxColliders;
    RagdollLists<qv::SphereCollider> FixRagdollSphereColliders;

    std::vector<qv::Ref<qv::GameObject>> FixRagDoll;  // 4 bones
    std::vector<qv::Ref<qv::GameObject>> FreeRagDoll; // 2 bones

    qv::Ref<qv::Animator> animator;
    qv::Template dropEffect; // created under the figure when it falls

    // ---- Place and motion on the cables
    qv::Ref<qv::GameObject> currentPowerTower; // start of the span the figure is on
    int moveActiveCableIndex = 0;              // cable slot 0..5
    float posDistance = 0.0f;                  // run distance along the slot from the first tower
    float posDistanceBack = 0.0f;              // posDistance before the latest step
    float posPercent = 0.0f;                   // fraction 0..1 along the current span
    float baseSpeed = 0.0f;
    float velocity = 0.0f;
    float speed = 0.0f; // signed, world units per second
    float animeSpeed = 0.0f;

    // Switches every listed collider off (whatever isEnabled says) and makes
    // the listed bodies physics-driven (true) or kinematic (false). Gravity and
    // the animator are left alone.
    void SetRagdoll(bool isEnabled, const RagdollLists<qv::Rigidbody>& RagdollRigidbodies,
                    const RagdollLists<qv::CapsuleCollider>& RagdollCapsuleColliders,
                    const RagdollLists<qv::BoxCollider>& RagdollBoxColliders,
                    const RagdollLists<qv::SphereCollider>& RagdollSphereColliders);
    // Switches every listed collider on or off; trigger flags stay as they are.
    void SetRagdollColliders(bool isEnabled,
                             const RagdollLists<qv::CapsuleCollider>& RagdollCapsuleColliders,
                             const RagdollLists<qv::BoxCollider>& RagdollBoxColliders,
                             const RagdollLists<qv::SphereCollider>& RagdollSphereColliders);

    // The fall: the whole figure goes limp, is thrown up and along deltVector
    // (with a random spin), and 0.3 s later its colliders come back so the
    // limp body lands on things. The fall effect is hung under the figure.
    void drop(qv::Vec3 deltVector);

protected:
    // The ragdoll set-up both kinds of figure share: finds "woman_farm",
    // "Root_M" and the fixed and free bones under `model`, takes the
    // animator, and fills every list from this figure's object and from the
    // bones' sub-trees (active objects only). The lists are emptied first.
    // A bone that is missing is logged as an error and leaves empty inner
    // lists; false then.
    bool setupRagdoll(qv::GameObject& model);
};
