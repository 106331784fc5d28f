#include "qk/core/JobHub.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qk/core/Format.hpp"

namespace qk {

namespace {

// Counts the job runs in progress, also when a job raises.
struct RunDepth {
    explicit RunDepth(int& depth) : n(depth) { ++n; }
    ~RunDepth() { --n; }
    RunDepth(const RunDepth&) = delete;
    RunDepth& operator=(const RunDepth&) = delete;
    int& n;
};

}  // namespace

JobHub::~JobHub() {
    for (auto& rec : jobs)
        if (rec.owned) delete rec.job;
}

// Makes a wrapper around arg and hands it to `add` (a virtual IJob form). The record that
// the IJob form appends takes the wrapper over; an override that keeps the job some other way
// leaves it to kept_, so it lives as long as the hub.
template <class Wrapper, class Arg, class Add>
void JobHub::addWrapped(Arg arg, Add add) {
    auto wrapper = std::make_unique<Wrapper>(arg);
    IJob* const outer = adopting_;
    adopting_ = wrapper.get();
    try {
        add(*wrapper);
    } catch (...) {
        if (!adopting_) (void)wrapper.release();  // a record already owns it
        adopting_ = outer;
        throw;
    }
    const bool taken = adopting_ == nullptr;
    adopting_ = outer;
    if (taken)
        (void)wrapper.release();
    else
        kept_.push_back(std::move(wrapper));
}

void JobHub::append(IJob& job, float time, float period, bool once) {
    ScheduledJob rec;
    rec.time = time;
    rec.period = period;
    rec.job = &job;
    rec.once = once;
    rec.fresh = true;
    rec.next = 0;
    jobs.push_back(rec);
    if (&job == adopting_) {
        jobs.back().owned = true;
        adopting_ = nullptr;
    }
    dirty = true;
}

void JobHub::runJob(IJob& job) { job.run(); }

void JobHub::addOnceJob(IJob& job, float delay) {
    // Not a number would break the time order; minus infinity would turn the times of jobs
    // added during its run into not-a-number.
    if (std::isnan(delay) || delay == -std::numeric_limits<float>::infinity())
        throw JobHubException(format("Job delay {} is not a usable number of seconds", delay));
    append(job, delay, 0, true);
}

void JobHub::addOnceJob(Delegate d, float delay) {
    addWrapped<DelegateWrapper>(d, [&](IJob& j) { addOnceJob(j, delay); });
}

void JobHub::addOnceJob(Function f, float delay) {
    addWrapped<FunctionWrapper>(f, [&](IJob& j) { addOnceJob(j, delay); });
}

void JobHub::addRepeatableJob(IJob& job, float frequency) {
    // A period of zero or below, or one lost in rounding against the step, would keep the job
    // due for ever inside one update.
    if (!(frequency >= 0) || std::isinf(frequency))
        throw JobHubException(format(
            "Job frequency {} is not 0 or a positive finite number of runs per second", frequency));
    const float period = frequency == 0 ? std::numeric_limits<float>::infinity() : 1.0f / frequency;
    if (!(maxTimeStep + period > maxTimeStep))
        throw JobHubException(
            format("Job frequency {} is too high: its period is lost against the step", frequency));
    append(job, 0, period, false);
}

void JobHub::addRepeatableJob(Delegate d, float frequency) {
    addWrapped<DelegateWrapper>(d, [&](IJob& j) { addRepeatableJob(j, frequency); });
}

void JobHub::addRepeatableJob(Function f, float frequency) {
    addWrapped<FunctionWrapper>(f, [&](IJob& j) { addRepeatableJob(j, frequency); });
}

void JobHub::removeJob(Delegate d) { removeDelegate(d); }

void JobHub::removeRepeatableJob(Delegate d) { removeDelegate(d); }

void JobHub::removeDelegate(const Delegate& d) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        auto* w = dynamic_cast<DelegateWrapper*>(jobs[i].job);
        if (!w || !(w->delegate() == d)) continue;
        ScheduledJob rec = jobs[i];
        jobs[i] = jobs.back();
        jobs.pop_back();
        dirty = true;
        release(rec);
        return;
    }
    throw JobHubException(format(
        "Cannot remove a job that is not scheduled: no job runs this delegate on {}", d.object()));
}

void JobHub::release(ScheduledJob& rec) {
    if (!rec.owned) return;
    std::unique_ptr<IJob> wrapper(rec.job);
    rec.owned = false;
    if (running_ > 0) retired_.push_back(std::move(wrapper));
}

void JobHub::addPreUpdateJob(IJob& job) { preUpdateJobs.push_back(&job); }

void JobHub::addPreUpdateJob(Delegate d) {
    kept_.push_back(std::make_unique<DelegateWrapper>(d));
    addPreUpdateJob(*kept_.back());
}

void JobHub::addPreUpdateJob(Function f) {
    kept_.push_back(std::make_unique<FunctionWrapper>(f));
    addPreUpdateJob(*kept_.back());
}

void JobHub::addPostUpdateJob(IJob& job) { postUpdateJobs.push_back(&job); }

void JobHub::addPostUpdateJob(Delegate d) {
    kept_.push_back(std::make_unique<DelegateWrapper>(d));
    addPostUpdateJob(*kept_.back());
}

void JobHub::addPostUpdateJob(Function f) {
    kept_.push_back(std::make_unique<FunctionWrapper>(f));
    addPostUpdateJob(*kept_.back());
}

void JobHub::sortAndLink(float dt) {
    // Times are never NaN (refused delays and frequencies, skipped NaN steps), so this is a
    // strict order.
    std::sort(jobs.begin(), jobs.end(),
              [](const ScheduledJob& a, const ScheduledJob& b) { return a.opCmp(b) < 0; });
    const auto n = static_cast<std::int32_t>(jobs.size());
    for (std::int32_t i = 0; i < n; ++i)
        jobs[i].next = (i + 1 < n && !(jobs[i + 1].time > dt)) ? i + 1 : -1;
}

void JobHub::runChain(float dt) {
    if (jobs.empty() || jobs[0].time > dt) return;
    std::int32_t c = 0;
    while (c != -1 && !(jobs[c].time > dt)) {
        const float t = jobs[c].time;
        jobs[c].time = jobs[c].once ? ScheduledJob::spent : t + jobs[c].period;
        IJob* const job = jobs[c].job;
        {
            RunDepth depth(running_);
            job->run();
        }
        if (dirty) {
            // Jobs added during this run are timed from its moment.
            for (auto& rec : jobs) {
                if (!rec.fresh) continue;
                rec.time += t;
                rec.fresh = false;
            }
            if (jobs.empty()) return;
            sortAndLink(dt);
            c = 0;
            continue;
        }
        ScheduledJob& rec = jobs[c];
        if (rec.time > dt) {
            c = rec.next;
            continue;
        }
        const std::int32_t after = rec.next;
        if (after == -1 || jobs[after].time > rec.time) continue;  // due again before the rest
        // Move it down the chain behind every record due no later, so equal times alternate.
        std::int32_t k = after;
        while (jobs[k].next != -1 && !(jobs[jobs[k].next].time > rec.time)) k = jobs[k].next;
        rec.next = jobs[k].next;
        jobs[k].next = c;
        c = after;
    }
}

void JobHub::update(float dt) {
    if (dt == 0) return;
    dirty = false;

    const std::size_t pre = preUpdateJobs.size();
    for (std::size_t i = 0; i < pre; ++i) preUpdateJobs[i]->run();

    if (dt > maxTimeStep) dt = maxTimeStep;
    // A step that is not a number would make every pending time not a number: such a step
    // runs no scheduled job and leaves the schedule as it is.
    if (!std::isnan(dt)) {
        for (auto& rec : jobs) rec.fresh = false;
        sortAndLink(dt);
        runChain(dt);
        if (running_ == 0) retired_.clear();

        for (auto& rec : jobs)
            if (rec.time != ScheduledJob::spent) rec.time -= dt;
        for (std::size_t i = 0; i < jobs.size();) {
            if (jobs[i].once && jobs[i].time == ScheduledJob::spent) {
                ScheduledJob rec = jobs[i];
                jobs[i] = jobs.back();
                jobs.pop_back();
                release(rec);
            } else {
                ++i;
            }
        }
    }

    const std::size_t post = postUpdateJobs.size();
    for (std::size_t i = 0; i < post; ++i) postUpdateJobs[i]->run();
}

JobHub& jobHub() {
    // A function-local static: its first creation is guarded by the runtime's own lock with
    // a second test inside it.
    static JobHub hub;
    return hub;
}

}  // namespace qk
