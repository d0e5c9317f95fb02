/*
 * Checks that SharedPtr copies share one count and that an owned object is destroyed when the last
 * of them lets go, also for arrays and for derived-to-base conversion. Counted::destroyed is
 * shared by all the tests, so the fixture resets it before each one.
 */
#include <gtest/gtest.h>

#include "app/shared_ptr.h"

namespace {

struct Counted {
    static int destroyed;
    int value = 0;
    virtual ~Counted() { ++destroyed; }
};
int Counted::destroyed = 0;

struct Derived : Counted {
    int extra = 7;
};

class SharedPtrTest : public ::testing::Test {
protected:
    void SetUp() override { Counted::destroyed = 0; }
};

}  // namespace

TEST_F(SharedPtrTest, ThreeCopiesReleasedDestroyOwnedObjectExactlyOnce) {
    Counted* object = new Counted;
    SharedPtr<Counted> a(object);
    {
        SharedPtr<Counted> b(a), c(a), d;
        d = c;
        // a, b, c and d make four. After b and c are released two remain, and the end of the scope
        // drops d.
        EXPECT_EQ(a.UseCount(), 4);
        EXPECT_EQ(d.Get(), object);
        b.Release();
        c.Release();
        EXPECT_EQ(Counted::destroyed, 0);
    }
    EXPECT_EQ(a.UseCount(), 1);
    EXPECT_EQ(Counted::destroyed, 0);
    a.Release();
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Get(), nullptr);
}

TEST_F(SharedPtrTest, NotOwningNeverDestroys) {
    Counted object;
    {
        SharedPtr<Counted> a(&object, false);
        // The copy must inherit the not-owned flag, since deleting a stack object would be an
        // error.
        SharedPtr<Counted> b(a);
        EXPECT_FALSE(b.Owns());
        EXPECT_EQ(b.Get(), &object);
    }
    EXPECT_EQ(Counted::destroyed, 0);
}

TEST_F(SharedPtrTest, EmptyAndAssignment) {
    SharedPtr<Counted> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.UseCount(), 0);
    SharedPtr<Counted> null(nullptr);
    EXPECT_TRUE(null.IsEmpty());

    SharedPtr<Counted> a(new Counted), b(new Counted);
    a = b;  // releases a's object
    EXPECT_EQ(Counted::destroyed, 1);
    // Self-assignment must keep the reference: a and b still share one object.
    a = a;
    EXPECT_EQ(a.UseCount(), 2);
    // A move hands over a's reference, so the count stays 2, now for moved and b.
    SharedPtr<Counted> moved(std::move(a));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(moved.UseCount(), 2);
    // Assigning an empty pointer gives up moved's reference; b then holds the last one.
    moved = SharedPtr<Counted>();
    b.Release();
    EXPECT_EQ(Counted::destroyed, 2);
}

TEST_F(SharedPtrTest, ArrayElementsAndArrayDelete) {
    Counted* elements = new Counted[4];
    for (int i = 0; i < 4; ++i) elements[i].value = 10 + i;
    SharedPtr<Counted> whole = SharedPtr<Counted>::MakeArray(elements, 4);
    // The element pointer shares the array's control block, so it keeps all four elements alive
    // after whole is released. The final delete must use the array's start, not &elements[2].
    SharedPtr<Counted> third = whole.At(2);
    EXPECT_EQ(third.GetIndex(), 2);
    EXPECT_EQ(third.Get(), &elements[2]);
    EXPECT_EQ(third->value, 12);
    EXPECT_EQ(whole.GetControlBlock()->ElementCount(), 4u);
    EXPECT_EQ(whole.GetControlBlock()->ElementSize(), sizeof(Counted));
    whole.Release();
    EXPECT_EQ(Counted::destroyed, 0);
    third.Release();
    EXPECT_EQ(Counted::destroyed, 4);  // array delete ran every destructor
}

TEST_F(SharedPtrTest, DerivedToBaseSharesTheBlockAndDeletesAsDerived) {
    SharedPtr<Derived> derived(new Derived);
    SharedPtr<Counted> base(derived);
    EXPECT_EQ(base.UseCount(), 2);
    EXPECT_EQ(base.Get(), static_cast<Counted*>(derived.Get()));
    derived.Release();
    base.Release();
    EXPECT_EQ(Counted::destroyed, 1);
}
