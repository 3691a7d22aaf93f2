/* gauge_sweep.cpp: the sweep frame: plan, calls, checks and reports. */
#include "gauge_sweep.h"
#include "sweep_values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

/* ---------------------------------------------------------------------
** Plan
*/
SweepPlan sweep_plan(uint64_t default_seed)
{
    // Starts from the fast tier with the caller's seed; the environment then replaces only the
    // fields it names.
    SweepPlan plan{default_seed, SWEEP_FAST_UPDATES, "fast"};
    const char *tier = std::getenv("SWEEP_TIER");
    if (tier && !std::strcmp(tier, "soak")) {
        plan.updates = SWEEP_SOAK_UPDATES;
        plan.tier = "soak";
    }
    // Read after the tier so that an explicit count wins over the tier's number, while the tier
    // label stays as chosen. Base 0 takes the prefix into account: 0x10 is 16 and 010 is 8.
    if (const char *n = std::getenv("SWEEP_UPDATES"))
        plan.updates = std::strtol(n, nullptr, 0);
    if (const char *s = std::getenv("SWEEP_SEED"))
        plan.seed = std::strtoull(s, nullptr, 0);
    return plan;
}

/* The run that a fault report names, if the gauge faults outright. */
static const GaugeSweep *running_sweep = nullptr;

static void sweep_fault_note(FaultNote &note)
{
    // With no sweep alive the note is left as it was passed in.
    if (running_sweep)
        std::snprintf(note.line, sizeof note.line,
                      "during the sweep with seed 0x%llX, at update %d; to repeat: SWEEP_SEED=0x%llX SWEEP_UPDATES=%d",
                      (unsigned long long)running_sweep->seed(), running_sweep->updates(),
                      (unsigned long long)running_sweep->seed(), running_sweep->updates());
}

GaugeSweep::GaugeSweep(const std::string &module_path, uint64_t seed)
    : module_path_(module_path), random_(seed), seed_(seed)
{
    install_fault_report();
    set_fault_note(sweep_fault_note);
    running_sweep = this;
    reporter_ = [](const std::string &what) { ADD_FAILURE() << what; };
    session_ = std::make_unique<GaugeSession>(module_path);
}

// A sweep constructed later may already have taken the pointer over, so only its current owner
// clears it. The body runs before the members are destroyed, so the fault note cannot reach a
// session that is gone.
GaugeSweep::~GaugeSweep()
{
    if (running_sweep == this)
        running_sweep = nullptr;
}

/* ---------------------------------------------------------------------
** Steps and reports
*/
void GaugeSweep::log(const Step &step)
{
    // The array is a ring: step_count_ keeps growing and its remainder picks the slot, so with 16
    // slots the 17th step overwrites the first.
    steps_[step_count_ % steps_.size()] = step;
    step_count_++;
}

std::string GaugeSweep::describe(const Step &s) const
{
    std::string var = token_name(s.token);
    switch (s.what) {
    case 'd': {
        double x;
        // Reverses the memcpy in set_double, so the report shows the exact bit pattern that was
        // set, NaNs included.
        std::memcpy(&x, &s.bits, sizeof x);
        return "set " + var + " = " + describe_double(x);
    }
    case 'i':
        return "set " + var + " = int " + std::to_string((int32_t)s.bits);
    case 't': {
        std::string text = "set " + var + " = text of " + std::to_string(s.bits) + " characters";
        // Only short texts are quoted; for a text of several KiB the length has to do.
        if (s.bits <= 16)
            text += " " + host_quoted(s.text);
        return text;
    }
    case 'n':
        return "set " + var + " = null text";
    case 'c':
        return "click " + std::to_string(s.x) + "," + std::to_string(s.y);
    case 'k':
        return "kill";
    case 'I':
        return "install, initialize";
    case 'u':
        return "update " + std::to_string(s.update);
    case 'q':
        return "query";
    case 'g':
        return "generate " + std::to_string(s.bits);
    case 'w':
        return "draw";
    }
    return "?";
}

std::string GaugeSweep::recent_steps() const
{
    std::string text;
    // Oldest step still in the ring: after 20 steps first is 4, and steps 4 to 19 are printed in
    // the order they ran.
    size_t first = step_count_ > steps_.size() ? step_count_ - steps_.size() : 0;
    for (size_t k = first; k < step_count_; k++)
        text += "\n    " + describe(steps_[k % steps_.size()]);
    return text;
}

void GaugeSweep::fail(const std::string &what)
{
    if (failed_)
        return;
    failed_ = true;
    char head[96], repeat[128];
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // printed. snprintf cuts an overlong module name to fit head.
    std::snprintf(head, sizeof head, "sweep of %s, seed 0x%llX, update %d: ",
                  module_path_.substr(module_path_.find_last_of("/\\") + 1).c_str(), (unsigned long long)seed_,
                  updates());
    std::snprintf(repeat, sizeof repeat, "\n  to repeat: SWEEP_SEED=0x%llX SWEEP_UPDATES=%d", (unsigned long long)seed_,
                  updates());
    reporter_(head + what + "\n  last steps:" + recent_steps() + repeat);
}

/* ---------------------------------------------------------------------
** Checks
*/
static const uint32_t allowed_key_events[] = {65598u, 65600u, 65602u};

// Stops at the first broken rule, in the order texts, record words, key events. in_update tells
// whether a key event is allowed at all.
bool GaugeSweep::check(bool in_update)
{
    if (failed_)
        return false;
    for (const auto &e : session_->elements().elements()) {
        if (e->record->element_kind != ELEMENT_STRING || e->text_buffer.empty())
            continue;
        const StringElement *s = (const StringElement *)e->record;
        const char *buffer = e->text_buffer.data();
        size_t limit = e->text_buffer.size() - TEXT_GUARD_BYTES; /* max_length + 1 at install */
        // Tested before the contents: once the pointer has moved, the host's buffer no longer
        // shows what the element would draw.
        if (s->text != buffer) {
            fail(e->label() + ": text points at " + host_hex((uintptr_t)s->text) + ", not the host's buffer " +
                 host_hex((uintptr_t)buffer));
            return false;
        }
        // With max_length 10 the limit is 11, so the zero may stand at index 0 to 10.
        if (!std::memchr(buffer, 0, limit)) {
            fail(e->label() + ": no terminating zero within max_length " + std::to_string(limit - 1) + " characters");
            return false;
        }
        // Finds an overrun that the terminator test misses, such as a long write followed by a
        // shorter text in the same buffer. The cast keeps bytes from 0x80 up from comparing as
        // negative numbers where char is signed.
        for (size_t k = limit; k < e->text_buffer.size(); k++) {
            if ((unsigned char)buffer[k] != TEXT_GUARD_FILL) {
                fail(e->label() + ": guard byte " + std::to_string(k - limit) + " behind the text buffer changed to " +
                     host_hex((unsigned char)buffer[k]));
                return false;
            }
        }
    }
    // There is nothing to compare with until the first install has taken the baseline.
    if (watch_.taken()) {
        std::string changed = watch_.check();
        if (!changed.empty()) {
            fail("record word changed: " + changed);
            return false;
        }
    }
    // update() empties this log when it ends, so whatever a check finds here was sent since the
    // last completed update.
    const std::vector<KeyEvent> events = session_->keys().since(0);
    if (!in_update && !events.empty()) {
        fail("key event " + std::to_string(events[0].event) + " sent outside an update");
        return false;
    }
    if (events.size() > 1) {
        fail(std::to_string(events.size()) + " key events in one update (" + std::to_string(events[0].event) + ", " +
             std::to_string(events[1].event) + ")");
        return false;
    }
    for (const KeyEvent &k : events) {
        bool known = false;
        for (uint32_t allowed : allowed_key_events)
            known = known || k.event == allowed;
        if (!known || k.value != 0) {
            fail("key event " + std::to_string(k.event) + " with value " + std::to_string(k.value) +
                 " (only 65598, 65600 and 65602, with value 0)");
            return false;
        }
    }
    return true;
}

/* Runs call; a HostError (or any exception) from the host fails the run. */
template <typename Call> bool GaugeSweep::guarded(const char *what, Call call)
{
    // After a failure nothing more is called in the gauge, so the last steps in the report stay
    // the ones that led to it.
    if (failed_)
        return false;
    try {
        call();
    } catch (const std::exception &e) {
        fail(std::string(what) + ": " + e.what());
        return false;
    }
    return true;
}

/* ---------------------------------------------------------------------
** Calls
*/
bool GaugeSweep::install()
{
    log({'I'});
    if (!guarded("install", [&] {
            session_->install();
            session_->initialize();
        }))
        return false;
    installed_ = true;
    // Taken once, after the first initialize and before the check that uses it. Later installs are
    // held against the same baseline, so changes carried across a kill still count.
    if (!watch_.taken())
        watch_.take(*session_);
    session_->call_log().clear();
    if (!check(false))
        return false;
    // The hook may call fail() itself, hence the return of failed_ rather than plain true.
    after_install();
    return !failed_;
}

bool GaugeSweep::kill()
{
    log({'k'});
    // Cleared before the call, so installed() is false even when the kill throws.
    installed_ = false;
    return guarded("kill", [&] { session_->kill(); }) && check(false);
}

bool GaugeSweep::update()
{
    Step step{'u'};
    // Logged before the call, hence the + 1: with 41 updates done, the step reads "update 42".
    step.update = updates() + 1;
    log(step);
    if (!guarded("update", [&] { session_->update(); }) || !check(true))
        return false;
    // The hook gets the events before the log is emptied. Without the clear, the next update's
    // check would count this update's event together with its own, and a click's check would
    // report it as sent outside an update.
    after_update(session_->keys().since(0));
    session_->keys().clear();
    session_->call_log().clear();
    return !failed_;
}

bool GaugeSweep::click(int x, int y, ClickResult *result)
{
    Step step{'c'};
    step.x = x, step.y = y;
    log(step);
    ClickResult r;
    if (!guarded("click", [&] { r = session_->click(x, y); }))
        return false;
    // Stored before the check, so the caller has the result even if the check then fails; a call
    // that throws leaves it untouched.
    if (result)
        *result = r;
    return check(false);
}

bool GaugeSweep::query()
{
    log({'q'});
    return guarded("query", [&] { session_->query(); }) && check(false);
}

bool GaugeSweep::generate(uint32_t arg)
{
    Step step{'g'};
    step.bits = arg;
    log(step);
    return guarded("generate", [&] { session_->generate(arg); }) && check(false);
}

bool GaugeSweep::draw()
{
    log({'w'});
    return guarded("draw", [&] { session_->draw(); }) && check(false);
}

bool GaugeSweep::query_generate_draw_update()
{
    // The chance is drawn first and && skips the call when it misses. A call that fails ends the
    // round before the update.
    if (random_.chance(2) && !query())
        return false;
    if (random_.chance(2) && !generate((uint32_t)random_.next()))
        return false;
    if (random_.chance(2) && !draw())
        return false;
    return update();
}

// The setters only log and store; no check runs until the next call into the gauge.
void GaugeSweep::set_double(uint32_t token, double value)
{
    Step step{'d', token};
    std::memcpy(&step.bits, &value, sizeof value);
    log(step);
    session_->vars().set_double(token, value);
}

void GaugeSweep::set_int(uint32_t token, int32_t value)
{
    // Going through uint32_t avoids sign extension: -1 is kept as 0xFFFFFFFF, and describe()
    // narrows it back to -1.
    Step step{'i', token, (uint64_t)(uint32_t)value};
    log(step);
    session_->vars().set_int(token, value);
}

void GaugeSweep::set_text(uint32_t token, const std::string *text)
{
    Step step{text ? 't' : 'n', token, text ? text->size() : 0};
    // Only the address is kept, and describe() may read it up to 15 steps later, so the caller's
    // string must outlive its place in the ring.
    step.text = text ? text->c_str() : nullptr;
    log(step);
    if (text)
        session_->vars().set_text(token, *text);
    else
        session_->vars().set_null_text(token);
}
