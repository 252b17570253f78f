#pragma once
// The common base of scene objects and components: what a weak reference
// (Ref<T>) watches. An Object is owned by exactly one shared_ptr (the world
// for objects, the object for its components); when that goes, every Ref to
// it reads as empty.
#include <memory>

namespace qv {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // True once destroy() was asked for; the object still exists until the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }

protected:
    friend class World;
    bool destroyRequested_ = false;
};

} // namespace qv
