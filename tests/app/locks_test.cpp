/*
 * Checks the lock count and owner that CCriticalSection reports, and what CMutex says when one
 * name is created repeatedly. A second thread is used where exclusion or thread identity matters,
 * and it is joined before its results are compared. The mutex test takes one name through create,
 * second create, close and create again, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/critical_section.h"
#include "app/mutex.h"
#include "platform/os.h"

TEST(CCriticalSection, StartsUnlocked) {
    CCriticalSection cs;
    EXPECT_EQ(cs.GetLockCount(), 0);
    EXPECT_EQ(cs.GetOwnerThread(), ORV_NO_THREAD);
    EXPECT_FALSE(cs.IsLockedByCurrentThread());
}

TEST(CCriticalSection, RecursiveLockClearsOwnerOnEveryUnlockButStaysHeld) {
    CCriticalSection cs;
    cs.Lock();
    EXPECT_EQ(cs.GetOwnerThread(), os::CurrentThreadId());
    EXPECT_TRUE(cs.IsLockedByCurrentThread());
    cs.Lock();
    EXPECT_EQ(cs.GetLockCount(), 2);
    cs.Unlock();
    EXPECT_EQ(cs.GetLockCount(), 1);
    // The count went 2 to 1, yet the owner is already cleared. A false IsLockedByCurrentThread
    // therefore does not mean that the section is free.
    EXPECT_EQ(cs.GetOwnerThread(), ORV_NO_THREAD);
    EXPECT_FALSE(cs.IsLockedByCurrentThread());

    // Still held: another thread cannot get in until the last Unlock.
    std::atomic<bool> entered(false);
    std::thread other([&] {
        cs.Lock();
        entered = true;
        cs.Unlock();
    });
    // Gives the other thread time to reach Lock. If it starts late, the check below still passes,
    // so slowness cannot cause a false failure.
    os::SleepMs(50);
    EXPECT_FALSE(entered.load());
    cs.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(cs.GetLockCount(), 0);
}

TEST(CCriticalSection, UnlockWithoutLockDoesNothing) {
    CCriticalSection cs;
    cs.Unlock();
    EXPECT_EQ(cs.GetLockCount(), 0);
    cs.Lock();  // would deadlock or fail if the unmatched Unlock had left the section
    EXPECT_EQ(cs.GetLockCount(), 1);
    cs.Unlock();
}

TEST(CCriticalSection, OwnerIsTheLockingThread) {
    CCriticalSection cs;
    OrvDword seen = 0, otherId = 0;
    std::thread other([&] {
        otherId = os::CurrentThreadId();
        cs.Lock();
        seen = cs.GetOwnerThread();
        cs.Unlock();
    });
    other.join();
    EXPECT_EQ(seen, otherId);
    EXPECT_NE(otherId, os::CurrentThreadId());
}

TEST(CMutex, SecondCreateOfTheSameNameSeesTheFirst) {
    const char* name = "orvane-test\\mutex\\second-create";
    CMutex first;
    ASSERT_EQ(first.Create(name), 0);
    EXPECT_FALSE(first.AlreadyExisted());
    EXPECT_EQ(first.GetName(), "orvane-test/mutex/second-create");
    EXPECT_NE(first.GetHandle(), nullptr);

    CMutex second;
    // On Win32 the owning thread's own second CreateMutexA still reports
    // ERROR_ALREADY_EXISTS; the POSIX lock file is per open file.
    ASSERT_EQ(second.Create(name), 0);
    EXPECT_TRUE(second.AlreadyExisted());
    second.Close();
    EXPECT_EQ(second.GetHandle(), nullptr);
    EXPECT_EQ(second.GetName(), "");

    // Both earlier handles are closed by now, which is what lets the third Create report a new
    // name.
    first.Close();
    CMutex third;
    ASSERT_EQ(third.Create(name), 0);
    EXPECT_FALSE(third.AlreadyExisted());
}
