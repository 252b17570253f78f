#pragma once
// Weak reference to a scene object or component. Reads as empty once its
// target has been destroyed (at the end of the frame its destruction was
// asked for), so nothing ever touches freed memory.
#include "engine/core/Object.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace qv {

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // From a live object (or null).
    Ref(T* target) {
        if (target) {
            token_ = static_cast<const Object*>(target)->weak_from_this();
            ptr_ = token_.expired() ? nullptr : target;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : token_(other.token()), ptr_(other.get()) {}

    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }

    // Same target (two empty references are equal).
    template <class U> bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(get()) == static_cast<const void*>(o.get());
    }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    const std::weak_ptr<const Object>& token() const { return token_; }

    void reset() {
        token_.reset();
        ptr_ = nullptr;
    }

private:
    std::weak_ptr<const Object> token_;
    T* ptr_ = nullptr;
};

// Downcast of a reference; empty when the target is not a U.
template <class U, class T> Ref<U> refCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

} // namespace qv
