/*
 * Turns the colliders of one body into the single Bullet shape that its rigid body uses. Each
 * non-trigger collider becomes a box, sphere or capsule sized by the object's world scale. One
 * shape at the origin is used directly, several go into a compound, and a plane replaces
 * everything else. b.shapes owns whatever is built here and b.shape only points into it or at the
 * shared emptyShape.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qv {

void PhysicsWorld::Impl::rebuildShape(PhysicsBody& b) {
    // Cleared before any work, so each of the early returns below leaves the record up to date.
    // Clearing b.shapes frees the old shapes, so a Bullet body still set to one must be given
    // b.shape before it is used again.
    b.shapeDirty = false;
    b.shapes.clear();
    b.shape = &emptyShape;
    b.hasSolidShape = false;
    b.isPlane = false;
    b.unitInertia = btVector3(0.1f, 0.1f, 0.1f);
    Vec3 scale = b.object->transform().lossyScale();
    Vec3 absScale = glm::abs(scale);

    std::vector<std::pair<std::unique_ptr<btCollisionShape>, btTransform>> parts;
    for (Collider* c : b.colliders) {
        if (c->isTrigger()) continue; // triggers take no part in contacts
        // The centre takes the signed scale, so a mirrored object mirrors its offsets, while the
        // sizes below use the absolute scale.
        btTransform local(btQuaternion::getIdentity(), toBt(c->center() * scale));
        std::unique_ptr<btCollisionShape> s;
        if (dynamic_cast<PlaneCollider*>(c)) {
            // A plane on a body with a Rigidbody adds nothing; its other colliders still count.
            if (b.rb) continue; // only fixed planes
            b.isPlane = true;
            s = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
            // Parts gathered so far are dropped and later colliders are not looked at. The plane
            // is y = 0 in the body's own frame, since local is not applied.
            b.shapes.clear();
            b.shapes.push_back(std::move(s));
            b.shape = b.shapes.back().get();
            b.hasSolidShape = true;
            return;
        } else if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            Vec3 half = glm::abs(box->size()) * absScale * 0.5f;
            // Keeps a flat box from having zero thickness: size (2, 0, 1) at scale 1 gives half
            // extents (1, 0.0001, 0.5).
            half = glm::max(half, Vec3(1e-4f));
            auto bs = std::make_unique<btBoxShape>(toBt(half));
            float m = std::min({half.x, half.y, half.z});
            // The margin stays below the thinnest half extent: 0.02 gives a margin of 0.01 instead
            // of 0.04.
            bs->setMargin(std::min(0.04f, m * 0.5f));
            s = std::move(bs);
        } else if (auto* sph = dynamic_cast<SphereCollider*>(c)) {
            float r = std::max(
                std::fabs(sph->radius()) * std::max({absScale.x, absScale.y, absScale.z}), 1e-4f);
            s = std::make_unique<btSphereShape>(r);
        } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
            // A direction outside 0..2 falls back to the y axis.
            int axis = cap->direction() < 0 || cap->direction() > 2 ? 1 : cap->direction();
            float along = absScale[axis];
            float across = std::max(absScale[(axis + 1) % 3], absScale[(axis + 2) % 3]);
            float r = std::max(std::fabs(cap->radius()) * across, 1e-4f);
            // Bullet wants the height between the cap centres: height 2 and radius 0.5 give 1, and
            // a height of 0.5 gives 0, which is a sphere.
            float h = std::max(std::fabs(cap->height()) * along - 2.0f * r, 0.0f);
            if (axis == 0)
                s = std::make_unique<btCapsuleShapeX>(r, h);
            else if (axis == 2)
                s = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                s = std::make_unique<btCapsuleShape>(r, h);
        }
        if (s) parts.emplace_back(std::move(s), local);
    }
    // With no parts the body keeps emptyShape and the preset inertia.
    if (parts.empty()) return;
    b.hasSolidShape = true;
    // One shape at the body's origin: use it as it is (exact inertia).
    if (parts.size() == 1 && parts[0].second.getOrigin().isZero()) {
        b.shapes.push_back(std::move(parts[0].first));
        b.shape = b.shapes.back().get();
        b.shape->calculateLocalInertia(1.0f, b.unitInertia);
        return;
    }
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
    // The compound refers to its children by raw pointer, so b.shapes has to keep them alive as
    // long as the compound.
    for (auto& p : parts) {
        compound->addChildShape(p.second, p.first.get());
        b.shapes.push_back(std::move(p.first));
    }
    // Bullet takes a compound's inertia from its bounding box, so this is an approximation.
    compound->calculateLocalInertia(1.0f, b.unitInertia);
    b.shape = compound.get();
    b.shapes.push_back(std::move(compound));
}

} // namespace qv
