#pragma once

#include <cstdint>

// Root of the object model. The count is plain arithmetic: the program has one thread.
class BaseCounted {
public:
    BaseCounted() = default;
    BaseCounted(const BaseCounted&) { }
    BaseCounted& operator=(const BaseCounted&) { return *this; }
    virtual ~BaseCounted() = default;

    int32_t GetRefCount() const { return m_refCount; }
    void AddRef() { ++m_refCount; }
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }

private:
    int32_t m_refCount { 0 };
};

class Counted : public BaseCounted { };

class Entity : public Counted { };

class Object : public Entity {
public:
    ~Object() override = default;
};
