// The timer-event queue on a hand-moved clock: when entries run, how often,
// and what callbacks may do to the queue while it dispatches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/timer_event_queue.h"
#include "tests/app/fake_clock.h"

namespace {

// Records its name in a shared log and runs an optional action.
class Recorder : public CTimerEvent {
public:
    Recorder(std::vector<std::string>& log, std::string name, std::function<void()> action = nullptr)
        : m_log(log), m_name(std::move(name)), m_action(std::move(action)) {}
    void Invoke() override {
        m_log.push_back(m_name);
        if (m_action) m_action();
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    std::function<void()> m_action;
};

class TimerEventQueueTest : public ::testing::Test {
protected:
    SharedPtr<CTimerEvent> Event(const std::string& name, std::function<void()> action = nullptr) {
        return SharedPtr<CTimerEvent>(new Recorder(log, name, std::move(action)));
    }
    // Moves the clock to t ms after the queue was made and dispatches; returns
    // what ran.
    std::vector<std::string> At(OrvDword t) {
        clock.now = kStart + t;
        log.clear();
        queue.Dispatch();
        return log;
    }

    static const OrvDword kStart = 1000;
    FakeClock clock;  // starts at kStart
    CTimerEventQueue queue{clock};
    std::vector<std::string> log;
};

typedef std::vector<std::string> Names;

TEST_F(TimerEventQueueTest, DelayIntervalAndCount) {
    queue.Add(1, 10, 5, 3, Event("a"));
    EXPECT_EQ(Names(), At(9));
    EXPECT_EQ(Names({"a"}), At(10));  // due when due - now < 1
    EXPECT_EQ(Names(), At(14));
    EXPECT_EQ(Names({"a"}), At(15));
    EXPECT_EQ(1, queue.GetCount());
    EXPECT_EQ(Names({"a"}), At(20));  // third and last run
    EXPECT_EQ(0, queue.GetCount());
    EXPECT_EQ(Names(), At(100));
}

TEST_F(TimerEventQueueTest, LateEntriesRunOncePerDispatchAndCatchUpOnTheGrid) {
    queue.Add(1, 10, 5, 0, Event("a"));
    EXPECT_EQ(Names({"a"}), At(22));  // due 10, next due 15
    EXPECT_EQ(Names({"a"}), At(22));  // 15, next 20
    EXPECT_EQ(Names({"a"}), At(22));  // 20, next 25
    EXPECT_EQ(Names(), At(22));
    EXPECT_EQ(Names({"a"}), At(25));
}

TEST_F(TimerEventQueueTest, UnlimitedAndNegativeCountsKeepRunning) {
    queue.Add(1, 0, 1, 0, Event("zero"));
    queue.Add(2, 0, 1, -1, Event("negative"));
    for (OrvDword t = 0; t < 50; ++t) EXPECT_EQ(Names({"zero", "negative"}), At(t)) << t;
    EXPECT_EQ(2, queue.GetCount());
}

TEST_F(TimerEventQueueTest, EntriesRunInListOrder) {
    queue.Add(1, 3, 0, 1, Event("first"));
    queue.Add(2, 1, 0, 1, Event("second"));
    queue.Add(3, 2, 0, 1, Event("third"));
    EXPECT_EQ(Names({"first", "second", "third"}), At(3));
}

TEST_F(TimerEventQueueTest, EmptyCallbackCountsDown) {
    queue.Add(1, 0, 0, 2, SharedPtr<CTimerEvent>());
    At(0);
    EXPECT_EQ(1, queue.GetCount());
    At(0);
    EXPECT_EQ(0, queue.GetCount());
}

TEST_F(TimerEventQueueTest, DueTimesSurviveTheClockWrapping) {
    clock.now = kStart + 0xFFFFFFF0u;
    queue.Add(1, 0x20, 0, 1, Event("a"));  // due 0x10 after the wrap
    EXPECT_EQ(Names(), At(0xFFFFFFF0u));
    EXPECT_EQ(Names(), At(0x0F));
    EXPECT_EQ(Names({"a"}), At(0x10));
}

TEST_F(TimerEventQueueTest, CancelStopsEveryEntryOfTheId) {
    queue.Add(7, 10, 10, 0, Event("a"));
    queue.Add(8, 10, 10, 0, Event("b"));
    queue.Add(7, 0, 10, 0, Event("c"));
    queue.Cancel(7);
    queue.Cancel(99);  // no such id: nothing happens
    EXPECT_EQ(Names(), At(0));  // a not due, c due: both dropped unrun
    EXPECT_EQ(1, queue.GetCount());
    EXPECT_EQ(Names({"b"}), At(10));
}

TEST_F(TimerEventQueueTest, CallbackCancelsItselfALaterAndAnEarlierEntry) {
    queue.Add(1, 0, 1, 0, Event("early"));
    queue.Add(2, 0, 1, 0, Event("self", [this] {
        queue.Cancel(2);
        queue.Cancel(1);
        queue.Cancel(3);
    }));
    queue.Add(3, 0, 1, 0, Event("late"));
    EXPECT_EQ(Names({"early", "self"}), At(0));
    EXPECT_EQ(Names(), At(1));
    EXPECT_EQ(0, queue.GetCount());
}

TEST_F(TimerEventQueueTest, EntriesAddedByACallbackWaitForTheNextDispatch) {
    int added = 0;
    queue.Add(1, 0, 0, 0, Event("adder", [&] {
        // Enough entries to make the list reallocate under the walk.
        for (int i = 0; i < 64; ++i) queue.Add(100 + added, 0, 0, 1, Event("new"));
        ++added;
    }));
    EXPECT_EQ(Names({"adder"}), At(0));
    EXPECT_EQ(65, queue.GetCount());
    const Names next = At(0);
    ASSERT_EQ(65u, next.size());
    EXPECT_EQ("adder", next[0]);
    EXPECT_EQ(65, queue.GetCount());  // 64 ran once and left, 64 new ones came
}

TEST_F(TimerEventQueueTest, ACallbackThatDispatchesAgainDoesNotRunItselfTwice) {
    queue.Add(1, 0, 0, 2, Event("outer", [this] { queue.Dispatch(); }));
    queue.Add(2, 0, 0, 1, Event("once"));
    // The nested dispatch reaches "once" first; the outer walk then finds it
    // finished.
    EXPECT_EQ(Names({"outer", "once"}), At(0));
    EXPECT_EQ(1, queue.GetCount());
    EXPECT_EQ(Names({"outer"}), At(0));
    EXPECT_EQ(0, queue.GetCount());
}

}  // namespace
