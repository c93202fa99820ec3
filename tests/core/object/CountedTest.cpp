/*
 * Checks how IntrusivePtr counts the holders of an object that carries its own reference count.
 * Tracked reports its destruction through an int in the test body, which lets a test tell a
 * release that only lowers the count from one that deletes. That int is declared before the
 * pointers because it has to outlive them.
 */
#include "core/object/IntrusivePtr.h"

#include <gtest/gtest.h>

namespace {

struct Tracked : Object {
    explicit Tracked(int* destroyed)
        : destroyed(destroyed)
    {
    }
    ~Tracked() override { ++*destroyed; }
    int* destroyed;
};

struct Derived : Tracked {
    using Tracked::Tracked;
};

TEST(IntrusivePtr, SelfAssignmentKeepsTheObjectAlive)
{
    int destroyed = 0;
    IntrusivePtr<Tracked> pointer(new Tracked(&destroyed));
    IntrusivePtr<Tracked>& alias = pointer;
    pointer = alias;
    // Assigning the raw address already held must not let the count touch zero on the way, or the
    // object would be deleted before it is taken again.
    pointer = pointer.Get();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(pointer->GetRefCount(), 1);
}

TEST(IntrusivePtr, TwoHoldersDestroyOnceAtTheLastReset)
{
    int destroyed = 0;
    IntrusivePtr<Tracked> first(new Tracked(&destroyed));
    IntrusivePtr<Tracked> second = first;
    EXPECT_EQ(first->GetRefCount(), 2);
    first.Reset();
    EXPECT_EQ(destroyed, 0);
    second.Reset();
    EXPECT_EQ(destroyed, 1);
    second.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(IntrusivePtr, ReleaseThroughBasePointerRunsTheWholeDestructor)
{
    int destroyed = 0;
    IntrusivePtr<BaseCounted> base(new Derived(&destroyed));
    IntrusivePtr<Object> asObject = IntrusivePtr<Derived>(new Derived(&destroyed));
    // The first Derived loses its only holder here, so destroyed becomes 1. The second now has two
    // holders and goes with the last of the two resets.
    base = asObject;
    EXPECT_EQ(destroyed, 1);
    base.Reset();
    asObject.Reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(IntrusivePtr, EqualityIsIdentityAndNullIsHarmless)
{
    int destroyed = 0;
    IntrusivePtr<Tracked> a(new Tracked(&destroyed));
    IntrusivePtr<Tracked> b = a;
    IntrusivePtr<Tracked> c(new Tracked(&destroyed));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    IntrusivePtr<Tracked> empty(nullptr);
    IntrusivePtr<Tracked> copy = empty;
    copy = empty;
    EXPECT_FALSE(copy);
    EXPECT_TRUE(copy == nullptr);
}

TEST(IntrusivePtr, MoveTransfersWithoutCounting)
{
    int destroyed = 0;
    IntrusivePtr<Tracked> source(new Tracked(&destroyed));
    IntrusivePtr<Tracked> target = std::move(source);
    EXPECT_FALSE(source);
    EXPECT_EQ(target->GetRefCount(), 1);
    IntrusivePtr<Tracked>& self = target;
    target = std::move(self);
    EXPECT_EQ(destroyed, 0);
}

}
