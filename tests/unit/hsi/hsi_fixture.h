/* hsi_fixture.h: runs the HSI gauge's code without a host.
**
** The fixture puts every module variable and element source back to 0,
** clears the hidden bits, and gives each readout a text buffer of
** max_length + 1 bytes followed by guard bytes, so a test can set values
** the way refresh_var would, call a callback or update_visibility, and
** check both the text and that nothing was written past the buffer.
*/
#ifndef HSI_FIXTURE_H
#define HSI_FIXTURE_H

#include "gauge_math.h"
#include "hsi.h"
#include "x87_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

/* An element's own source, as the host refreshed it. */
inline ModuleVar source_holding(double value)
{
    ModuleVar v{};
    v.value.d = value;
    return v;
}

/* What a value callback leaves in st(0), all 80 bits of it: called as a
** function of the same convention returning a long double (also in
** st(0)), nothing rounds it on the way.  A result beyond a double's range
** shows here as finite unless the callback stored it. */
inline long double register_result(double(GAUGE_CALL *callback)(ModuleVar *), ModuleVar *source)
{
    using WholeRegister = long double(GAUGE_CALL *)(ModuleVar *);
    return reinterpret_cast<WholeRegister>(reinterpret_cast<void (*)()>(callback))(source);
}

/* Runs call as the host runs the callbacks: under control word cw, inside
** the update routine's precision scope (which does nothing at 0x27F and
** sets the scope's word for the update otherwise); the word goes back to
** the test program's 64-bit precision after it. */
template <typename Call> auto in_an_update(uint16_t cw, Call call)
{
    set_fpu_control(cw);
    const uint32_t entered = fpu_update_begin();
    auto result = call();
    fpu_update_end(entered);
    set_fpu_control(FPU_PRECISION_64);
    return result;
}

inline ModuleVar *const all_module_vars[] = {
    &relative_bearing_var,  &gps_drives_nav_var, &bearing_source_valid_var,
    &gps_desired_track_var, &gps_bearing_var,    &heading_var,
    &to_from_var,           &nav_signal_var,     &gps_cross_track_var,
    &nav_is_localizer_var,  &display_power_var,  &glideslope_valid_var,
};

inline StringElement *const all_readouts[] = {
    &heading_readout, &wind_readout,  &waypoint_readout, &distance_readout,
    &source_readout,  &speed_readout, &course_readout,
};

/* A host text buffer: max_length + 1 bytes, then guard bytes. */
struct GuardedText {
    static constexpr size_t SIZE = 64;
    static constexpr char GUARD = '\x5A';
    char bytes[SIZE];
    int32_t max_length = 0;

    void attach(StringElement &readout)
    {
        max_length = readout.max_length;
        std::memset(bytes, GUARD, SIZE);
        readout.text = bytes;
    }

    /* True when every byte behind the buffer's last one is untouched. */
    bool guard_intact() const
    {
        for (size_t i = (size_t)max_length + 1; i < SIZE; i++)
            if (bytes[i] != GUARD)
                return false;
        return true;
    }

    /* The text, read no further than the buffer's end. */
    std::string text() const { return std::string(bytes, strnlen(bytes, (size_t)max_length + 1)); }
    bool terminated() const { return strnlen(bytes, (size_t)max_length + 1) <= (size_t)max_length; }
};

class HsiFixture : public ::testing::Test {
protected:
    void SetUp() override { reset(); }

    void TearDown() override
    {
        set_fpu_control(FPU_PRECISION_64);
        reset();
        for (StringElement *r : all_readouts)
            r->text = nullptr;
    }

    /* Values back to 0, hidden bits clear, fresh guarded buffers. */
    void reset()
    {
        for (ModuleVar *v : all_module_vars)
            v->value.words[0] = v->value.words[1] = 0;
        for (size_t i = 0; i < std::size(all_readouts); i++) {
            for (ModuleVar &s : all_readouts[i]->sources)
                s.value.words[0] = s.value.words[1] = 0;
            buffers[i].attach(*all_readouts[i]);
        }
        for (ElementHeader *e = &hsi_background.header; e; e = e->children ? e->children[0] : nullptr)
            e->image_flags &= ~IMAGE_HIDDEN;
    }

    GuardedText &buffer_of(const StringElement &readout)
    {
        for (size_t i = 0; i < std::size(all_readouts); i++)
            if (all_readouts[i] == &readout)
                return buffers[i];
        ADD_FAILURE() << "not a readout";
        return buffers[0];
    }

    /* Calls the readout's callback with its first source's value, as the
    ** host does, and returns the text it stored; fails the test when the
    ** text is unterminated or the guard bytes were touched. */
    std::string text_of(StringElement &readout, double *result = nullptr)
    {
        double r = readout.callback(readout.sources[0].value.d);
        if (result)
            *result = r;
        GuardedText &b = buffer_of(readout);
        EXPECT_TRUE(b.terminated()) << "no terminating zero within max_length";
        EXPECT_TRUE(b.guard_intact()) << "written past the host's buffer";
        return b.text();
    }

    GuardedText buffers[std::size(all_readouts)];
};

#endif
