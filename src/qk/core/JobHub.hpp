#pragma once
// The time-driven scheduler that paces the main loop. Each update runs the pre-update jobs,
// then every scheduled run that falls inside the (limited) step in time order, then the
// post-update jobs. Everything runs on the calling thread, inside JobHub::update.
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "qk/core/Exception.hpp"

namespace qk {

QK_DECLARE_EXCEPTION(JobHubException, Exception, "qk.core.JobHub.JobHubException");

class IJob {
public:
    virtual ~IJob() = default;
    virtual void run() = 0;
};

// An object and one of its member functions without arguments. Two delegates are equal when
// both the object and the member function are, which is what removal from the hub matches.
class Delegate {
public:
    Delegate() = default;

    template <class T, class C>
    requires std::derived_from<T, C> Delegate(T* object, void (C::*fn)()) {
        init<C, false>(static_cast<C*>(object), fn);
    }
    template <class T, class C>
    requires std::derived_from<T, C> Delegate(const T* object, void (C::*fn)() const) {
        init<C, true>(const_cast<C*>(static_cast<const C*>(object)), fn);
    }

    void operator()() const { call_(object_, fn_); }
    explicit operator bool() const noexcept { return call_ != nullptr; }
    const void* object() const noexcept { return object_; }

    bool operator==(const Delegate& o) const noexcept {
        return object_ == o.object_ && type_ == o.type_ && std::memcmp(fn_, o.fn_, sizeof fn_) == 0;
    }

private:
    struct Probe {};
    using Call = void (*)(void*, const unsigned char*);
    template <class C, bool Const>
    static constexpr char typeTag = 0;

    template <class C, bool Const, class F>
    void init(C* object, F fn) {
        static_assert(sizeof(F) <= sizeof(fn_), "member function pointer too large");
        object_ = object;
        type_ = &typeTag<C, Const>;
        std::memcpy(fn_, &fn, sizeof(F));
        call_ = [](void* o, const unsigned char* bytes) {
            F f;
            std::memcpy(&f, bytes, sizeof(F));
            if constexpr (Const)
                (static_cast<const C*>(o)->*f)();
            else
                (static_cast<C*>(o)->*f)();
        };
    }

    void* object_ = nullptr;
    const char* type_ = nullptr;
    Call call_ = nullptr;
    alignas(void*) unsigned char fn_[sizeof(void(Probe::*)())] = {};
};

// Shorthand: delegate(&ship, &Ship::step).
template <class T, class F>
Delegate delegate(T* object, F fn) {
    return Delegate(object, fn);
}

class DelegateWrapper : public IJob {
public:
    explicit DelegateWrapper(Delegate d) : delegate_(d) {}
    void run() override { delegate_(); }
    const Delegate& delegate() const noexcept { return delegate_; }

private:
    Delegate delegate_;
};

class FunctionWrapper : public IJob {
public:
    using Function = void (*)();
    explicit FunctionWrapper(Function f) : function_(f) {}
    void run() override { function_(); }

private:
    Function function_;
};

// A job that can tell when it is done; the hub itself never looks at the flag.
class Process : public IJob {
public:
    virtual bool isFinished() const { return finished; }
    virtual void finish() { finished = true; }

private:
    bool finished = false;
};

struct ScheduledJob {
    // Marks a one-shot job that has run; the end of the update drops it.
    static constexpr float spent = 3.4028235e38f;

    float time = 0;    // seconds until due, from the start of the current update
    float period = 0;  // seconds between runs; 0 for a one-shot job
    IJob* job = nullptr;
    bool once = false;
    bool fresh = true;      // added since the last update began
    std::int32_t next = 0;  // next record of this update's run chain, -1 for none
    bool owned = false;     // the job is a wrapper the hub made and deletes

    // -1, 0 or 1 by time; 0 also when either time is not a number.
    int opCmp(const ScheduledJob& o) const noexcept {
        return time < o.time ? -1 : (time > o.time ? 1 : 0);
    }
};

class JobHub {
public:
    using Function = void (*)();

    JobHub() = default;
    JobHub(const JobHub&) = delete;
    JobHub& operator=(const JobHub&) = delete;
    virtual ~JobHub();

    virtual void runJob(IJob& job);
    // A one-shot job due `delay` seconds from the start of the next update (0 or below: at
    // the next update). A delay that is not a number, or minus infinity, is refused.
    virtual void addOnceJob(IJob& job, float delay);
    // Removes the first scheduled job wrapping the delegate; raises when there is none.
    virtual void removeJob(Delegate d);
    virtual void addOnceJob(Delegate d, float delay);
    virtual void addOnceJob(Function f, float delay);
    // A job run `frequency` times per second, first at the next update. A frequency of 0
    // runs it once only; a negative, infinite or not-a-number frequency, or one so high that
    // its period vanishes against the step, is refused.
    virtual void addRepeatableJob(IJob& job, float frequency);
    virtual void addRepeatableJob(Delegate d, float frequency);
    virtual void removeRepeatableJob(Delegate d);
    virtual void addRepeatableJob(Function f, float frequency);
    virtual void addPreUpdateJob(IJob& job);
    virtual void addPreUpdateJob(Delegate d);
    virtual void addPreUpdateJob(Function f);
    virtual void addPostUpdateJob(IJob& job);
    virtual void addPostUpdateJob(Delegate d);
    virtual void addPostUpdateJob(Function f);
    // Advances the schedule by dt seconds (at most maxTimeStep) and runs what is due. A step
    // of exactly zero does nothing at all; a step that is not a number runs the pre- and
    // post-update jobs only and leaves every scheduled time as it was.
    virtual void update(float dt);

    // The scheduled records, in no meaningful order between updates.
    const std::vector<ScheduledJob>& schedule() const noexcept { return jobs; }

protected:
    std::vector<ScheduledJob> jobs;
    std::vector<IJob*> preUpdateJobs;
    std::vector<IJob*> postUpdateJobs;
    bool dirty = false;
    float maxTimeStep = 0.3f;

private:
    template <class Wrapper, class Arg, class Add>
    void addWrapped(Arg arg, Add add);
    void append(IJob& job, float time, float period, bool once);
    void removeDelegate(const Delegate& d);
    void release(ScheduledJob& rec);
    void sortAndLink(float dt);
    void runChain(float dt);

    // Wrappers the hub made for the pre- and post-update lists (kept for ever) and for
    // scheduled jobs added through an override that did not take them over.
    std::vector<std::unique_ptr<IJob>> kept_;
    // Wrappers of jobs removed while jobs are running: freed once no job runs, since the
    // removed job may be the one running.
    std::vector<std::unique_ptr<IJob>> retired_;
    IJob* adopting_ = nullptr;  // the wrapper being added through the IJob forms
    int running_ = 0;           // depth of job runs in progress
};

// The program's one hub, made on first use.
JobHub& jobHub();

}  // namespace qk
