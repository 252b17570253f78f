/*
 * Setters store a local pose and drop the kept marks; getters rebuild a world value on demand by
 * recursing up the parents, then set its bit in kept_. World-space setters convert through the
 * parent back to local values. setParent changes links, kept values, scene and active state
 * together, so its order matters. Const getters write mutable state, so threads sharing a
 * hierarchy need a lock even to read.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace qv {

void Transform::detachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
    changed();
}

void Transform::forgetKept() {
    kept_ = 0;
    for (Transform* c : children_)
        c->changed();
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    // A descendant is refused as parent: the cycle would leave root() and the recursive getters
    // without an end.
    if (parent == parent_ || parent == this || (parent && parent->isChildOf(this))) return;
    // Read the world pose and active state now, while the old parent chain still defines them.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = owner_->activeInHierarchy();
    detachFromParent();
    parent_ = parent;
    // detachFromParent returns early for a root, so values kept while it had no parent are dropped
    // here.
    changed();
    if (parent_) {
        parent_->children_.push_back(this);
        owner_->adoptSceneOf(parent_->gameObject());
    }
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // Per axis, world scale 6 under a parent scale of 2 gives local 3; a zero parent axis
        // can't be divided out, so the world value is stored as is.
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
        changed();
    }
    owner_->activeChanged(wasActive);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

const Mat4& Transform::matrix() const {
    KeptValues& k = keptValues();
    if (!(kept_ & kMatrix)) {
        // Scale applies first, then rotation, then translation: unrotated, point (1,0,0) with
        // scale 2 at (5,0,0) lands on (7,0,0).
        Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1.0f), localScale_);
        k.matrix = parent_ ? parent_->matrix() * local : local;
        kept_ |= kMatrix;
    }
    return k.matrix;
}

const Mat4& Transform::inverseMatrix() const {
    KeptValues& k = keptValues();
    if (!(kept_ & kInverse)) {
        k.inverse = glm::inverse(matrix());
        kept_ |= kInverse;
    }
    return k.inverse;
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    KeptValues& k = keptValues();
    if (!(kept_ & kPosition)) {
        k.position = parent_->transformPoint(localPosition_);
        kept_ |= kPosition;
    }
    return k.position;
}

void Transform::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    changed();
}

Quat Transform::rotation() const {
    if (!parent_) {
        kept_ |= kRotation; // so that a change here reaches what the children keep
        return localRotation_;
    }
    KeptValues& k = keptValues();
    if (!(kept_ & kRotation)) {
        k.rotation = glm::normalize(parent_->rotation() * localRotation_);
        kept_ |= kRotation;
    }
    return k.rotation;
}

void Transform::setRotation(Quat world) {
    localRotation_ =
        glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : glm::normalize(world));
    changed();
}

Vec3 Transform::lossyScale() const {
    if (!parent_) {
        kept_ |= kScale;
        return localScale_;
    }
    KeptValues& k = keptValues();
    if (!(kept_ & kScale)) {
        // Multiplied axis by axis, ignoring rotation, so a rotated child of an unevenly scaled
        // parent gets only an approximation.
        k.scale = parent_->lossyScale() * localScale_;
        kept_ |= kScale;
    }
    return k.scale;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return Vec3(matrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return Vec3(inverseMatrix() * Vec4(world, 1.0f));
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // A target at our own position gives no direction, so the rotation stays as it was.
    if (glm::length(d) <= 1e-12f) return;
    setRotation(math::lookRotation(d, worldUp));
}

void Transform::rotateAbout(Vec3 axisWorld, float degrees) {
    setRotation(math::angleAxis(degrees, axisWorld) * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axisWorld, float degrees) {
    Quat q = math::angleAxis(degrees, axisWorld);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::rotate(Vec3 eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; rotateAbout multiplies on the
    // left for world axes.
    localRotation_ = glm::normalize(localRotation_ * math::euler(eulerDegrees));
    changed();
}

} // namespace qv
