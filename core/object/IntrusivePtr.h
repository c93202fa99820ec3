/*
 * Shares ownership of an object through the count stored inside it: a non-null pointer holds one
 * reference, copies add one, moves hand theirs over, and the release that reaches zero deletes the
 * object. Since there is no separate control block, a raw pointer to an object already owned can
 * become a further owner safely.
 */
#pragma once

#include "core/object/BaseCounted.h"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

// Counted pointer: the count lives in the object (BaseCounted).
template<class T>
class IntrusivePtr {
public:
    IntrusivePtr() = default;
    IntrusivePtr(std::nullptr_t) { }
    // A new object's count is 0, so its first pointer makes it 1. Wrapping an object that nobody
    // owns in a temporary therefore deletes it when the temporary ends.
    IntrusivePtr(T* pointer)
        : m_pointer(pointer)
    {
        if (m_pointer)
            m_pointer->AddRef();
    }
    IntrusivePtr(const IntrusivePtr& other)
        : IntrusivePtr(other.m_pointer)
    {
    }
    // Takes part only where U* converts to T*, such as derived to base; the other direction needs
    // DynamicPtrCast.
    template<class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    IntrusivePtr(const IntrusivePtr<U>& other)
        : IntrusivePtr(other.Get())
    {
    }
    IntrusivePtr(IntrusivePtr&& other) noexcept
        : m_pointer(std::exchange(other.m_pointer, nullptr))
    {
    }
    ~IntrusivePtr() { Reset(); }

    // Adding before releasing keeps self-assignment safe.
    IntrusivePtr& operator=(T* pointer)
    {
        if (pointer)
            pointer->AddRef();
        // The new pointer is in place before the old object is released, because that object's
        // destructor may run here and look at this pointer.
        T* old = std::exchange(m_pointer, pointer);
        if (old)
            old->Release();
        return *this;
    }
    IntrusivePtr& operator=(const IntrusivePtr& other) { return *this = other.m_pointer; }
    IntrusivePtr& operator=(IntrusivePtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_pointer = std::exchange(other.m_pointer, nullptr);
        }
        return *this;
    }

    void Reset()
    {
        // Cleared first, so a destructor that comes back to this pointer finds null and cannot
        // release twice.
        T* old = std::exchange(m_pointer, nullptr);
        if (old)
            old->Release();
    }

    T* Get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

    template<class U>
    bool operator==(const IntrusivePtr<U>& other) const { return m_pointer == other.Get(); }
    bool operator==(const T* pointer) const { return m_pointer == pointer; }
    bool operator==(std::nullptr_t) const { return m_pointer == nullptr; }

private:
    T* m_pointer { nullptr };
};

template<class T>
IntrusivePtr<T> MakeCounted(auto&&... args)
{
    return IntrusivePtr<T>(new T(std::forward<decltype(args)>(args)...));
}

// Null when the object is not a T or the pointer is null; otherwise the result is one more owner
// of the same object.
template<class T, class U>
IntrusivePtr<T> DynamicPtrCast(const IntrusivePtr<U>& pointer)
{
    return IntrusivePtr<T>(dynamic_cast<T*>(pointer.Get()));
}

// Hashes the address, in step with operator==: two equal objects at different addresses are
// different keys.
template<class T>
struct std::hash<IntrusivePtr<T>> {
    size_t operator()(const IntrusivePtr<T>& pointer) const { return std::hash<T*>()(pointer.Get()); }
};
