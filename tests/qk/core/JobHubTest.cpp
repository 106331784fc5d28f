/*
 * Checks the order, timing, removal and error rules of qk::JobHub. An update runs the pre-update
 * jobs, then the scheduled jobs that fall due within the step in time order, then the post-update
 * jobs. Times in the schedule count from the start of the next update, so each update that
 * completes takes its step off them. The tests observe this through run counters, through a trace
 * string to which jobs add their letter, and through timeOf, which reads the time a job has left.
 */
#include "qk/core/JobHub.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using qk::delegate;
using qk::JobHub;

// A job owner with a few member functions that count their runs.
struct Counter {
    int ticks = 0;
    int tocks = 0;
    // Lets a test act on the hub from inside a run.
    std::function<void()> onTick;
    void tick() {
        ++ticks;
        if (onTick) onTick();
    }
    void tock() { ++tocks; }
};

// A job that logs its name into a shared trace and may run an action.
struct Named : qk::IJob {
    Named(std::string n, std::string& t) : name(std::move(n)), trace(t) {}
    void run() override {
        trace += name;
        ++runs;
        // Called after the count is raised, so an action that sees runs == 1 is in the first run,
        // and a run that throws has still been counted.
        if (action) action();
    }
    std::string name;
    // A reference, so all jobs of a test write into one string and its letters give the order of
    // the runs.
    std::string& trace;
    int runs = 0;
    std::function<void()> action;
};

// A plain function has no object to count in, so the count is global and the test that reads it
// sets it to 0 first.
int functionRuns = 0;
void countFunction() { ++functionRuns; }

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// Gives the time left for the first entry of this job, or -1000 if it has none. It finds jobs
// added by reference; a delegate or function is scheduled under a wrapper whose address the tests
// don't hold.
float timeOf(const JobHub& hub, const qk::IJob* job) {
    for (const auto& rec : hub.schedule())
        if (rec.job == job) return rec.time;
    return -1000;
}

TEST(JobHub, ZeroStepRunsNothing) {
    JobHub hub;
    std::string trace;
    Named pre("p", trace), post("q", trace), rep("r", trace), once("o", trace);
    hub.addPreUpdateJob(pre);
    hub.addPostUpdateJob(post);
    hub.addRepeatableJob(rep, 100);
    // Already overdue when added, yet a step of zero must not run it.
    hub.addOnceJob(once, -1);
    hub.update(0.0f);
    hub.update(-0.0f);
    // Even the pre-update and post-update jobs are skipped, and the times below show that nothing
    // has moved.
    EXPECT_EQ(trace, "");
    EXPECT_EQ(hub.schedule().size(), 2u);
    EXPECT_EQ(timeOf(hub, &rep), 0);
    EXPECT_EQ(timeOf(hub, &once), -1);
}

TEST(JobHub, LongStepIsCutAndJobCatchesUp) {
    JobHub hub;
    std::string trace;
    Named pre("p", trace), post("q", trace), rep("r", trace);
    hub.addPreUpdateJob(pre);
    hub.addPostUpdateJob(post);
    hub.addRepeatableJob(rep, 100);
    // The step counts as 0.3 s. The run after the one at 0.30 would be at 0.31, which leaves 0.01
    // for the next update.
    hub.update(5.0f);
    EXPECT_EQ(pre.runs, 1);
    EXPECT_EQ(post.runs, 1);
    EXPECT_EQ(rep.runs, 31);  // 0, 0.01, ..., 0.30
    EXPECT_EQ(trace.front(), 'p');
    EXPECT_EQ(trace.back(), 'q');
    EXPECT_NEAR(timeOf(hub, &rep), 0.01f, 1e-5f);
}

// A step of 0.016 s holds 1.6 periods of 0.01 s, so an update runs the job once or twice and the
// remainder carries over. Dropping it would make the total drift away from 100 runs per second.
TEST(JobHub, FrameStepsAverageTheFrequency) {
    JobHub hub;
    Counter c;
    hub.addRepeatableJob(delegate(&c, &Counter::tick), 100);
    int fewest = 1000, most = 0;
    for (int i = 0; i < 625; ++i) {  // 10 s of 0.016 s steps
        const int before = c.ticks;
        hub.update(0.016f);
        fewest = std::min(fewest, c.ticks - before);
        most = std::max(most, c.ticks - before);
    }
    EXPECT_EQ(c.ticks, 1001);  // the run at 0, then 100 per second
    EXPECT_EQ(fewest, 1);
    EXPECT_EQ(most, 2);
}

TEST(JobHub, EqualTimesAlternate) {
    JobHub hub;
    std::string trace;
    Named a("a", trace), b("b", trace);
    // 1/64 and 0.125 are exact in binary, so the two jobs tie at every run instead of being split
    // by rounding.
    hub.addRepeatableJob(a, 64);
    hub.addRepeatableJob(b, 64);
    hub.update(0.125f);  // 0, 1/64, ..., 8/64
    // The run at 8/64 falls exactly on the end of the step and still belongs to this update.
    EXPECT_EQ(a.runs, 9);
    EXPECT_EQ(b.runs, 9);
    // At a tie the job that has just run goes behind the other, so no letter appears twice in a
    // row.
    for (std::size_t i = 1; i < trace.size(); ++i) EXPECT_NE(trace[i], trace[i - 1]) << trace;
}

TEST(JobHub, RunsInTimeOrder) {
    JobHub hub;
    std::string trace;
    Named slow("s", trace), fast("f", trace), once("o", trace);
    hub.addRepeatableJob(slow, 4);  // 0, 0.25
    hub.addRepeatableJob(fast, 8);  // 0, 0.125, 0.25
    hub.addOnceJob(once, 0.2f);
    hub.update(0.3f);
    ASSERT_EQ(trace.size(), 6u) << trace;
    // The first two letters are the tie at 0 and the last two the tie at 0.25, whose order is left
    // open. Only the middle is fixed: the fast job at 0.125, then the once job at 0.2.
    EXPECT_EQ(trace.substr(2, 2), "fo") << trace;
    EXPECT_EQ(slow.runs, 2);
    EXPECT_EQ(fast.runs, 3);
}

TEST(JobHub, JobAddedDuringARunIsTimedFromItsMoment) {
    JobHub hub;
    std::string trace;
    Named a("a", trace), b("b", trace), late("l", trace), soon("s", trace);
    // Times given inside a run count from the moment of that run, not from the start of the update
    // or its end.
    a.action = [&] {
        if (a.runs != 2) return;       // the run at 0.125
        hub.addRepeatableJob(b, 8);    // at 0.125 and 0.25
        hub.addOnceJob(soon, 0.125f);  // at 0.25
        hub.addOnceJob(late, 0.25f);   // at 0.375: the next update
    };
    hub.addRepeatableJob(a, 8);
    hub.update(0.3f);
    EXPECT_EQ(a.runs, 3);
    EXPECT_EQ(b.runs, 2);
    EXPECT_EQ(soon.runs, 1);
    EXPECT_EQ(late.runs, 0);
    // Due at 0.125 + 0.25 = 0.375, less the step of 0.3.
    EXPECT_NEAR(timeOf(hub, &late), 0.075f, 1e-6f);
    // Its runs were at 0.125 and 0.25, so the next one at 0.375 also has 0.075 left.
    EXPECT_NEAR(timeOf(hub, &b), 0.075f, 1e-6f);
    EXPECT_EQ(timeOf(hub, &soon), -1000);  // spent and dropped
}

TEST(JobHub, JobsAddedOutsideRunsStartWithTheirUpdate) {
    JobHub hub;
    std::string trace;
    Named byPre("x", trace), byPost("y", trace), pre("p", trace), post("q", trace);
    // Pre-update jobs run before the schedule is worked through, so a job they add takes part in
    // the same update from time 0.
    pre.action = [&] {
        if (pre.runs == 1) hub.addRepeatableJob(byPre, 8);
    };
    // Post-update jobs run when the schedule is done, so a job they add has to wait.
    post.action = [&] {
        if (post.runs == 1) hub.addRepeatableJob(byPost, 8);
    };
    hub.addPreUpdateJob(pre);
    hub.addPostUpdateJob(post);
    hub.update(0.3f);
    EXPECT_EQ(byPre.runs, 3);  // this update: 0, 0.125, 0.25
    EXPECT_EQ(byPost.runs, 0);
    hub.update(0.1f);
    EXPECT_EQ(byPost.runs, 1);  // from the start of the next update
}

TEST(JobHub, PreAndPostJobsAddedWhileRunningWaitForTheNextUpdate) {
    JobHub hub;
    std::string trace;
    Named pre("p", trace), post("q", trace), extra("e", trace), extra2("f", trace);
    pre.action = [&] {
        // Without the check on runs the job would be added again at each update.
        if (pre.runs == 1) hub.addPreUpdateJob(extra);
    };
    post.action = [&] {
        if (post.runs == 1) hub.addPostUpdateJob(extra2);
    };
    hub.addPreUpdateJob(pre);
    hub.addPostUpdateJob(post);
    hub.update(0.01f);
    EXPECT_EQ(trace, "pq");
    hub.update(0.01f);
    // The second update runs the late additions behind the jobs that were there first: p, e, then
    // q, f.
    EXPECT_EQ(trace, "pqpeqf");
}

TEST(JobHub, OnceJobRunsWhenDueAndIsDropped) {
    JobHub hub;
    std::string trace;
    Named once("o", trace);
    hub.addOnceJob(once, 0.05f);
    // Leaves 0.02 of the delay, which the second step of 0.03 covers.
    hub.update(0.03f);
    EXPECT_EQ(once.runs, 0);
    hub.update(0.03f);
    EXPECT_EQ(once.runs, 1);
    EXPECT_TRUE(hub.schedule().empty());
    hub.update(0.3f);
    EXPECT_EQ(once.runs, 1);
}

TEST(JobHub, SelfRemovalStopsTheJob) {
    JobHub hub;
    Counter c;
    // The delegate is built anew and still matches the scheduled one, because a match depends on
    // the object and the member function.
    c.onTick = [&] { hub.removeRepeatableJob(delegate(&c, &Counter::tick)); };
    hub.addRepeatableJob(delegate(&c, &Counter::tick), 100);
    hub.update(0.3f);
    hub.update(0.3f);
    // Without the removal the first update alone would give 31 ticks.
    EXPECT_EQ(c.ticks, 1);
    EXPECT_TRUE(hub.schedule().empty());
}

TEST(JobHub, SpentOnceJobCanBeRemovedBeforeItIsDropped) {
    JobHub hub;
    Counter c;
    std::string trace;
    Named later("l", trace);
    // The tick has run at 0 by the time this runs at 0.1. Its entry must still be found then,
    // since removing something unscheduled raises, and that error would pass out of update.
    later.action = [&] { hub.removeJob(delegate(&c, &Counter::tick)); };
    hub.addOnceJob(delegate(&c, &Counter::tick), 0);
    hub.addOnceJob(later, 0.1f);
    hub.update(0.2f);
    EXPECT_EQ(c.ticks, 1);
    EXPECT_EQ(later.runs, 1);
    EXPECT_TRUE(hub.schedule().empty());
}

TEST(JobHub, RemovingAnUnscheduledDelegateRaisesAndChangesNothing) {
    JobHub hub;
    Counter c, other;
    EXPECT_THROW(hub.removeJob(delegate(&c, &Counter::tick)), qk::JobHubException);

    std::string trace;
    Named plain("n", trace);
    hub.addRepeatableJob(delegate(&c, &Counter::tick), 10);
    hub.addRepeatableJob(&countFunction, 10);  // function jobs never match a removal
    hub.addRepeatableJob(plain, 10);
    // Moves the times on from their starting values, so a failed removal that disturbed them would
    // show.
    hub.update(0.05f);
    // A copy: auto drops the reference, and comparing the schedule with itself would prove
    // nothing.
    const auto before = hub.schedule();
    // The first two rows differ from the scheduled delegate in one part each, the member function
    // or the object, so both parts must count in a match.
    const struct {
        const char* what;
        qk::Delegate d;
    } misses[] = {
        {"other member function", delegate(&c, &Counter::tock)},
        {"other object", delegate(&other, &Counter::tick)},
        {"empty delegate", qk::Delegate()},
    };
    for (const auto& m : misses) {
        EXPECT_THROW(hub.removeJob(m.d), qk::JobHubException) << m.what;
        EXPECT_THROW(hub.removeRepeatableJob(m.d), qk::JobHubException) << m.what;
        ASSERT_EQ(hub.schedule().size(), before.size()) << m.what;
        // Order is compared as well as content, so a failed removal may not even rearrange the
        // entries.
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(hub.schedule()[i].job, before[i].job) << m.what;
            EXPECT_EQ(hub.schedule()[i].time, before[i].time) << m.what;
        }
    }
    try {
        hub.removeJob(delegate(&other, &Counter::tick));
        ADD_FAILURE();
    } catch (const qk::JobHubException& e) {
        EXPECT_NE(std::string(e.what()).find("not scheduled"), std::string::npos) << e.what();
    }
}

TEST(JobHub, DoubleAddIsTwoJobsAndRemovalTakesOne) {
    JobHub hub;
    Counter c;
    hub.addRepeatableJob(delegate(&c, &Counter::tick), 10);
    hub.addRepeatableJob(delegate(&c, &Counter::tick), 10);
    hub.update(0.01f);
    // Both entries run at time 0.
    EXPECT_EQ(c.ticks, 2);
    hub.removeRepeatableJob(delegate(&c, &Counter::tick));
    EXPECT_EQ(hub.schedule().size(), 1u);
    // The updates now reach 0.11 in total, past the second run of the remaining entry at 0.1.
    hub.update(0.1f);
    EXPECT_EQ(c.ticks, 3);
    hub.removeJob(delegate(&c, &Counter::tick));
    // Two adds allow two removals; the third finds nothing.
    EXPECT_THROW(hub.removeJob(delegate(&c, &Counter::tick)), qk::JobHubException);
}

TEST(JobHub, ConstMemberFunctionsAndBaseClassMembersAreDelegates) {
    struct Base {
        // Mutable, so that a const member function can count its calls.
        mutable int seen = 0;
        void look() const { ++seen; }
    };
    struct Derived : Base {};
    JobHub hub;
    Derived d;
    // The object is a Derived while the member belongs to Base, so delegate has to accept two
    // different class types.
    hub.addRepeatableJob(delegate(&d, &Base::look), 10);
    hub.update(0.01f);
    EXPECT_EQ(d.seen, 1);
    const Derived& cd = d;
    // Built from a pointer to const, yet it must equal the delegate added through the non-const
    // pointer.
    hub.removeJob(delegate(&cd, &Base::look));
    EXPECT_TRUE(hub.schedule().empty());
}

TEST(JobHub, BadFrequencyIsRefused) {
    JobHub hub;
    Counter c;
    std::string trace;
    Named job("j", trace);
    // 1e30 and 1e9 are positive and finite but are refused too, so there is also an upper limit.
    const float bad[] = {-1.0f, -inf, inf, nan, 1e30f, 1e9f};
    // All three ways of adding must refuse the value: the job itself, a delegate and a function.
    for (float f : bad) {
        EXPECT_THROW(hub.addRepeatableJob(job, f), qk::JobHubException) << f;
        EXPECT_THROW(hub.addRepeatableJob(delegate(&c, &Counter::tick), f), qk::JobHubException)
            << f;
        EXPECT_THROW(hub.addRepeatableJob(&countFunction, f), qk::JobHubException) << f;
    }
    EXPECT_TRUE(hub.schedule().empty());
    // A long step would run anything that a refused call had left behind.
    hub.update(0.3f);
    EXPECT_EQ(trace, "");
    EXPECT_EQ(c.ticks, 0);
    // Refused delegates were never scheduled.
    EXPECT_THROW(hub.removeJob(delegate(&c, &Counter::tick)), qk::JobHubException);

    try {
        hub.addRepeatableJob(job, -2.0f);
        ADD_FAILURE();
    } catch (const qk::JobHubException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Job frequency -2.00 is not 0 or a positive finite number of runs per second");
    }
}

TEST(JobHub, BadDelayIsRefused) {
    JobHub hub;
    std::string trace;
    Named job("j", trace);
    EXPECT_THROW(hub.addOnceJob(job, nan), qk::JobHubException);
    // A finite negative delay such as -1 is accepted and means overdue, but minus infinity is not.
    EXPECT_THROW(hub.addOnceJob(job, -inf), qk::JobHubException);
    EXPECT_TRUE(hub.schedule().empty());
    hub.addOnceJob(job, inf);  // never due, but harmless
    hub.update(0.3f);
    EXPECT_EQ(job.runs, 0);
}

TEST(JobHub, ZeroFrequencyRunsOnlyAtTheFirstUpdate) {
    // Negative zero must pass as zero and not be refused for its sign.
    for (float zero : {0.0f, -0.0f}) {
        JobHub hub;
        std::string trace;
        Named job("j", trace);
        hub.addRepeatableJob(job, zero);
        hub.update(0.3f);
        hub.update(0.3f);
        hub.update(0.3f);
        EXPECT_EQ(job.runs, 1) << zero;
        // This delegate calls run() of the same object, so its runs add to the same counter.
        hub.addRepeatableJob(delegate(&job, &Named::run), 5);  // keeps the hub busy
        hub.update(0.3f);
        EXPECT_EQ(job.runs, 3) << zero;  // the delegate at 0 and 0.2; the job itself no more
        hub.removeJob(delegate(&job, &Named::run));
        hub.update(0.3f);
        // With the delegate gone the count stands still, so the zero-frequency job has not come
        // back.
        EXPECT_EQ(job.runs, 3);
    }
}

TEST(JobHub, NotANumberStepRunsNoScheduledJob) {
    JobHub hub;
    std::string trace;
    Named pre("p", trace), post("q", trace), rep("r", trace), once("o", trace);
    hub.addPreUpdateJob(pre);
    hub.addPostUpdateJob(post);
    hub.addRepeatableJob(rep, 64);
    hub.addOnceJob(once, 1.0f / 32);
    // Steps and periods are multiples of 1/128 and so exact, which lets times be compared for
    // equality. Afterwards rep is due in 1/128 and once in 3/128.
    hub.update(1.0f / 128);  // rep runs at 0
    ASSERT_EQ(trace, "prq");
    const float repTime = timeOf(hub, &rep), onceTime = timeOf(hub, &once);

    // NaN is not equal to zero, so unlike a zero step it lets the pre-update and post-update jobs
    // run. The schedule must stay as it was: taking NaN off a time would make it NaN, and it would
    // then compare false with every step.
    hub.update(nan);
    hub.update(-nan);
    EXPECT_EQ(trace, "prqpqpq");
    EXPECT_EQ(timeOf(hub, &rep), repTime);
    EXPECT_EQ(timeOf(hub, &once), onceTime);

    hub.update(3.0f / 128);  // rep at 1/128 and 3/128, once at 3/128
    // One run in the first update and two in this one.
    EXPECT_EQ(rep.runs, 3);
    EXPECT_EQ(once.runs, 1);
    for (const auto& rec : hub.schedule()) EXPECT_FALSE(std::isnan(rec.time));
}

TEST(JobHub, JobErrorsPassOutOfUpdate) {
    JobHub hub;
    std::string trace;
    Named bad("b", trace), post("q", trace);
    bad.action = [] { throw qk::Exception("job failed"); };
    hub.addRepeatableJob(bad, 10);
    hub.addPostUpdateJob(post);
    EXPECT_THROW(hub.update(0.01f), qk::Exception);
    // The error leaves update at once, so the post-update jobs of that update are skipped.
    EXPECT_EQ(post.runs, 0);
    // The time is 0.1 and not 0.09: the job had moved on to its next run, but the step of 0.01 was
    // not yet taken off when the error left.
    EXPECT_NEAR(timeOf(hub, &bad), 0.1f, 1e-6f);  // advanced before the run
    // Empties the std::function, so the job's later runs skip the call.
    bad.action = nullptr;
    hub.update(0.2f);  // at 0.1 and 0.2
    EXPECT_EQ(bad.runs, 3);
    EXPECT_EQ(post.runs, 1);
}

TEST(JobHub, WrapperFormsGoThroughTheJobForm) {
    // Overriding one overload hides the others of the same name, so the using lines bring the
    // delegate and function forms back. Those forms wrap their argument and call the virtual job
    // form, which is counted here.
    struct Spy : JobHub {
        using JobHub::addOnceJob;
        using JobHub::addPostUpdateJob;
        using JobHub::addPreUpdateJob;
        using JobHub::addRepeatableJob;
        void addOnceJob(qk::IJob& j, float d) override {
            ++calls;
            JobHub::addOnceJob(j, d);
        }
        void addRepeatableJob(qk::IJob& j, float f) override {
            ++calls;
            JobHub::addRepeatableJob(j, f);
        }
        void addPreUpdateJob(qk::IJob& j) override {
            ++calls;
            JobHub::addPreUpdateJob(j);
        }
        void addPostUpdateJob(qk::IJob&) override { ++calls; }  // drops the job
        int calls = 0;
    };
    Spy hub;
    Counter c;
    // Global, so earlier tests may have left a count in it.
    functionRuns = 0;
    hub.addOnceJob(delegate(&c, &Counter::tick), 0);
    hub.addOnceJob(&countFunction, 0);
    hub.addRepeatableJob(delegate(&c, &Counter::tick), 1);
    hub.addRepeatableJob(&countFunction, 1);
    hub.addPreUpdateJob(delegate(&c, &Counter::tock));
    hub.addPostUpdateJob(&countFunction);
    EXPECT_EQ(hub.calls, 6);
    // The step is shorter than the period of 1 s, so the repeating jobs run just once, at 0.
    hub.update(0.1f);
    EXPECT_EQ(c.ticks, 2);
    EXPECT_EQ(c.tocks, 1);
    // One run each from the once and the repeating job. The post-update job would be a third, but
    // the override dropped it.
    EXPECT_EQ(functionRuns, 2);
}

TEST(JobHub, RunJobRunsAtOnce) {
    JobHub hub;
    std::string trace;
    Named job("j", trace);
    // Needs no update and leaves no entry in the schedule.
    hub.runJob(job);
    EXPECT_EQ(job.runs, 1);
    EXPECT_TRUE(hub.schedule().empty());
}

TEST(JobHub, ProcessKeepsItsFinishedFlag) {
    struct Task : qk::Process {
        // The flag is read after the run is over, so the process itself has to keep it.
        void run() override { finish(); }
    };
    Task t;
    EXPECT_FALSE(t.isFinished());
    JobHub hub;
    hub.runJob(t);
    EXPECT_TRUE(t.isFinished());
}

TEST(JobHub, OneHubPerProgram) { EXPECT_EQ(&qk::jobHub(), &qk::jobHub()); }

}  // namespace
