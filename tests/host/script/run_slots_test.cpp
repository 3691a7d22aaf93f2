/* run_slots_test.cpp: a run's parts through the slots their libraries
** define: called in rank order whatever the order they came in, replaced
** and emptied, filled while the run walks them, and failing at the end. */
#include "script/script_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/* Slots as a library above the run defines them, out of rank order. */
constexpr RunSlot PACER{"pacer", RUN_PACES + 1};
constexpr RunSlot ANSWER{"answer", RUN_ANSWERS + 1};
constexpr RunSlot FIRST{"first", RUN_RECORDS + 1};
constexpr RunSlot SECOND{"second", RUN_RECORDS + 2};
constexpr RunSlot SAME_RANK{"same rank", RUN_RECORDS + 2};

/* Writes "NAME:hook" into the shared log for each hook the run calls. */
class LoggedPart : public RunOutput {
public:
    LoggedPart(std::string name, std::vector<std::string> &log, bool fails = false)
        : name_(std::move(name)), log_(log), fails_(fails)
    {
    }
    void trace_line(ScriptRun &, const std::string &) override { log_.push_back(name_ + ":line"); }
    void finish(ScriptRun &) override
    {
        log_.push_back(name_ + ":finish");
        if (fails_)
            throw std::runtime_error(name_ + " failed");
    }

private:
    std::string name_;
    std::vector<std::string> &log_;
    bool fails_;
};

/* The log outlives the run, whose end finishes the parts still there. */
struct SlotRun {
    std::vector<std::string> log;
    std::ostringstream trace;
    ScriptRun run{trace, ScriptOptions{}};
    void set(const RunSlot &slot, bool fails = false)
    {
        run.set_part(slot, std::make_unique<LoggedPart>(slot.name, log, fails));
    }
};

} // namespace

TEST(RunSlots, PartsAreCalledInRankOrderWhateverOrderTheyCameIn)
{
    SlotRun r;
    for (const RunSlot *slot : {&PACER, &SECOND, &ANSWER, &FIRST})
        r.set(*slot);
    r.run.say("a line");
    r.run.finish();
    EXPECT_EQ(r.log, (std::vector<std::string>{"first:line", "second:line", "answer:line", "pacer:line", "first:finish",
                                               "second:finish", "answer:finish", "pacer:finish"}));
    EXPECT_EQ(r.trace.str(), "a line\n");
}

TEST(RunSlots, ReplacingFinishesTheOldPartAndNullEmptiesTheSlot)
{
    SlotRun r;
    EXPECT_EQ(r.run.part(FIRST), nullptr);
    r.set(FIRST);
    RunOutput *first = r.run.part(FIRST);
    ASSERT_NE(first, nullptr);
    r.set(FIRST);
    EXPECT_NE(r.run.part(FIRST), first);
    EXPECT_EQ(r.log, (std::vector<std::string>{"first:finish"}));
    r.run.set_part(FIRST, nullptr);
    EXPECT_EQ(r.run.part(FIRST), nullptr);
    EXPECT_EQ(r.log, (std::vector<std::string>{"first:finish", "first:finish"}));
    r.run.say("nobody hears this");
    EXPECT_EQ(r.log.size(), 2u);
}

TEST(RunSlots, TwoSlotsOfOneRankAreRefused)
{
    SlotRun r;
    r.set(SECOND);
    EXPECT_THROW(r.set(SAME_RANK), std::logic_error);
    EXPECT_EQ(r.run.part(SAME_RANK), nullptr);
    EXPECT_NE(r.run.part(SECOND), nullptr);
}

/* A part that fills other slots while the run walks the parts (as a live
** window runs a typed command from its hook). */
class FillingPart : public RunOutput {
public:
    explicit FillingPart(std::vector<std::string> &log) : log_(log) {}
    void trace_line(ScriptRun &run, const std::string &) override
    {
        if (run.part(FIRST))
            return;
        run.set_part(FIRST, std::make_unique<LoggedPart>("first", log_));
        run.set_part(PACER, std::make_unique<LoggedPart>("pacer", log_));
    }

private:
    std::vector<std::string> &log_;
};

TEST(RunSlots, APartMayFillSlotsWhileTheRunWalksThem)
{
    SlotRun r;
    r.run.set_part(ANSWER, std::make_unique<FillingPart>(r.log));
    r.run.say("one");
    /* The slot below the walker is seen from the next walk on, the one above in this. */
    EXPECT_EQ(r.log, (std::vector<std::string>{"pacer:line"}));
    r.run.say("two");
    EXPECT_EQ(r.log, (std::vector<std::string>{"pacer:line", "first:line", "pacer:line"}));
}

TEST(RunSlots, EveryPartFinishesAndTheFirstFailureIsThrown)
{
    SlotRun r;
    r.set(PACER, true);
    r.set(SECOND, true);
    r.set(FIRST);
    try {
        r.run.finish();
        FAIL() << "finish did not throw";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "second failed");
    }
    EXPECT_EQ(r.log, (std::vector<std::string>{"first:finish", "second:finish", "pacer:finish"}));
    r.run.finish(); /* once only */
    EXPECT_EQ(r.log.size(), 3u);
}
