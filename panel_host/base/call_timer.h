/* call_timer.h: an optional observer of every change between host code and
** gauge code, for the benchmark (bench/) that splits an update's time into
** the gauge's own work and the host's.
**
** The host opens a TimedCall(CallSide::gauge) around each call into the
** gauge (a routine, a value or string callback, a mouse handler) and a
** TimedCall(CallSide::host) around each service the gauge calls; calls
** nest (a callback inside update_elements, send_key_event inside a
** callback).  While call_timer is null, which it is everywhere but in the
** benchmark, a call site costs one load and one untaken branch.
*/
#ifndef PANEL_HOST_CALL_TIMER_H
#define PANEL_HOST_CALL_TIMER_H

enum class CallSide { host, gauge };

class CallTimer {
public:
    /* side's code starts running (entered) or has returned (left). */
    virtual void entered(CallSide side) = 0;
    virtual void left(CallSide side) = 0;

protected:
    ~CallTimer() = default;
};

inline CallTimer *call_timer = nullptr;

/* Marks one call for the current call_timer, if any. */
class TimedCall {
public:
    explicit TimedCall(CallSide side) : side_(side)
    {
        if (call_timer)
            call_timer->entered(side_);
    }
    ~TimedCall()
    {
        if (call_timer)
            call_timer->left(side_);
    }
    TimedCall(const TimedCall &) = delete;
    TimedCall &operator=(const TimedCall &) = delete;

private:
    CallSide side_;
};

#endif
