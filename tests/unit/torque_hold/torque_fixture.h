/* torque_fixture.h: runs the torque-hold gauge's code without a host.
**
** A fake service table records key events; the fixture sets the torque
** variables' values the way refresh_var would and calls the callbacks
** and handlers directly.
*/
#ifndef TORQUE_FIXTURE_H
#define TORQUE_FIXTURE_H

#include "torque_gauge.h"
#include "torque_hold.h"
#include "x87_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct KeyEvent {
    uint32_t event;
    uint32_t value;
};

class TorqueFixture : public ::testing::Test {
protected:
    static std::vector<KeyEvent> *sent;

    static void GAUGE_CALL record_key_event(uint32_t event, uint32_t value) { sent->push_back({event, value}); }

    void SetUp() override
    {
        sent = &events;
        services = PanelServices{};
        services.send_key_event = record_key_event;
        ImportTable.entries[0].services = &services;
        torque_hold_reset();
        target_readout.text = text;
        set_torques(0.0, 0.0);
    }

    void TearDown() override { set_fpu_control(FPU_PRECISION_64); }

    static double raw_of_percent(double percent) { return percent / 100.0 * 16384.0; }

    void set_torques(double p1, double p2)
    {
        torque_1_var.value.d = raw_of_percent(p1);
        torque_2_var.value.d = raw_of_percent(p2);
    }

    /* One hold step; returns the events it sent. */
    std::vector<KeyEvent> step()
    {
        events.clear();
        lamp = arm_lamp_callback(&torque_1_var);
        return events;
    }

    /* Runs steps until an event is sent; returns how many steps that took
    ** (the sending step included), or 0 if none came within limit. */
    int steps_to_next_event(int limit = 200)
    {
        for (int n = 1; n <= limit; n++)
            if (!step().empty())
                return n;
        return 0;
    }

    PanelServices services{};
    std::vector<KeyEvent> events;
    char text[8] = {};
    double lamp = -1.0;
};

inline std::vector<KeyEvent> *TorqueFixture::sent = nullptr;

#endif
