#pragma once
// Position, rotation and scale of a scene object, local to its parent.
// World values are computed from the chain of parents when asked for, and
// kept until this transform or one above it changes: a frame reads the
// same poses many times (cables, figures, the camera), and each read used
// to walk and multiply the whole chain again. A kept value is the very one
// the chain gives, computed the same way, so keeping changes no number.
//
// Kept values never outlive their inputs: a change marks this transform and
// everything below it. A transform that keeps nothing has nothing kept
// below it either (a child's value is made from its parent's, and a
// transform without a parent marks what it was asked for too), so the
// marking stops at the first one already marked.
#include "engine/math/Math.h"

#include <memory>
#include <vector>

namespace qv {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Hierarchy. setParent keeps the world pose when worldPositionStays is true.
    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_.at(static_cast<size_t>(i)); }
    Transform* root();
    bool isChildOf(const Transform* ancestor) const;

    // Local pose.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        changed();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) {
        localRotation_ = glm::normalize(q);
        changed();
    }
    Vec3 localEulerAngles() const { return math::toEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) {
        localRotation_ = math::euler(degrees);
        changed();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        changed();
    }

    // World pose.
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return math::toEuler(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(math::euler(degrees)); }
    Vec3 lossyScale() const;

    Mat4 localToWorldMatrix() const { return matrix(); }
    Mat4 worldToLocalMatrix() const { return inverseMatrix(); }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

    // Points +Z at the target, with world up as up.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));
    // Turns by `degrees` about `axis`, given in world space, in place.
    void rotateAbout(Vec3 axisWorld, float degrees);
    // Swings the object about a world axis through `point`: position and facing both turn.
    void rotateAround(Vec3 point, Vec3 axisWorld, float degrees);
    // Turns by Euler angles in the object's own frame.
    void rotate(Vec3 eulerDegrees);
    void translate(Vec3 worldOffset) { setPosition(position() + worldOffset); }

    // Depth-first: this transform, then its descendants in child order.
    template <class F> void visit(F&& f) {
        f(*this);
        for (Transform* c : children_)
            c->visit(f);
    }

private:
    friend class World;
    friend class PreparedTree;
    void detachFromParent();
    // The local pose or the parent changed: nothing kept here or below holds.
    void changed() {
        if (kept_) forgetKept();
    }
    void forgetKept();
    const Mat4& matrix() const;
    const Mat4& inverseMatrix() const;

    // Which world values are kept (bits of Kept).
    enum Kept : unsigned char {
        kMatrix = 1,
        kInverse = 2,
        kPosition = 4,
        kRotation = 8,
        kScale = 16,
    };

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};

    // The kept values live beside the object, made on the first read, so
    // that objects nobody asks about stay small and close together.
    struct KeptValues {
        Mat4 matrix{1.0f};
        Mat4 inverse{1.0f};
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1, 1, 1};
    };
    KeptValues& keptValues() const {
        if (!values_) values_ = std::make_unique<KeptValues>();
        return *values_;
    }
    mutable unsigned char kept_ = 0;
    mutable std::unique_ptr<KeptValues> values_;
};

} // namespace qv
