#pragma once
#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace torvan {

namespace detail {
/// While an object is being instantiated, every Ref copied records where it lives so the copy's
/// references into the copied hierarchy can be pointed at their copies afterwards.
class RefFixups {
public:
    static RefFixups* current;
    virtual void Track(ObjectHandle* slot) = 0;
    virtual void Untrack(ObjectHandle* slot) = 0;

protected:
    ~RefFixups() = default;
};
}  // namespace detail

/// Weak reference to an engine object. Reads as null once the target is destroyed, so a
/// reference kept across frames never dangles. Cheap to copy (two integers).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->Handle() : ObjectHandle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    Ref(const Ref& other) : handle_(other.handle_) { TrackSelf(); }
    Ref(Ref&& other) noexcept : handle_(other.handle_) { TrackSelf(); }
    Ref& operator=(const Ref& other) {
        handle_ = other.handle_;
        return *this;
    }
    Ref& operator=(T* target) {
        handle_ = target ? static_cast<const Object*>(target)->Handle() : ObjectHandle{};
        return *this;
    }
    ~Ref() {
        if (detail::RefFixups::current) detail::RefFixups::current->Untrack(&handle_);
    }

    T* Get() const { return static_cast<T*>(Object::Resolve(handle_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    operator T*() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectHandle Handle() const { return handle_; }
    void Reset() { handle_ = {}; }

private:
    void TrackSelf() {
        if (detail::RefFixups::current) detail::RefFixups::current->Track(&handle_);
    }
    ObjectHandle handle_{};
};

}  // namespace torvan
