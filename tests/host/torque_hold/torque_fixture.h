/* torque_fixture.h: the built qorvand.gau loaded into the panel host, as
** the simulator would load it, with helpers in the gauge's own terms.
**
** TorqueGauge installs and initializes the gauge in SetUp; the helpers set
** the torques in percent (exactly, see torque_units.h), click the four
** areas at their centres and run updates, returning the key events sent.
*/
#ifndef TORQUE_HOST_FIXTURE_H
#define TORQUE_HOST_FIXTURE_H

#include "build_paths.h"
#include "services/panel_host.h"
#include "torque_gauge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

/* A point inside each click area. */
struct GaugePoint {
    int x, y;
};
inline constexpr GaugePoint TARGET_UP{39, 20};
inline constexpr GaugePoint TARGET_DOWN{16, 20};
inline constexpr GaugePoint ARM_BUTTON{75, 21};
inline constexpr GaugePoint ON_BUTTON{113, 21};

class TorqueGauge : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = std::make_unique<GaugeSession>(built_file("qorvand.gau"));
        session->install();
        session->initialize();
    }

    void set_torques(double p1, double p2 = 0.0)
    {
        session->vars().set_double(TORQUE_1, torque_raw_for_percent(p1));
        session->vars().set_double(TORQUE_2, torque_raw_for_percent(p2));
    }

    void click(GaugePoint at, int times = 1)
    {
        for (int k = 0; k < times; k++)
            ASSERT_TRUE(session->click(at.x, at.y).handled()) << "click at " << at.x << "," << at.y;
    }

    /* One full update; the key events it sent. */
    std::vector<KeyEvent> step()
    {
        size_t mark = session->keys().size();
        session->update();
        return session->keys().since(mark);
    }

    /* n updates; the event sent at each, 0 where none (at most one each). */
    std::vector<uint32_t> steps(int n)
    {
        std::vector<uint32_t> sent;
        for (int k = 0; k < n; k++) {
            std::vector<KeyEvent> events = step();
            EXPECT_LE(events.size(), 1u) << "update " << session->update_number();
            for (const KeyEvent &e : events)
                EXPECT_EQ(e.value, 0u) << "update " << session->update_number();
            sent.push_back(events.empty() ? 0u : events[0].event);
        }
        return sent;
    }

    /* n updates; (k, event) for each event sent at the k-th of them. */
    using Sent = std::vector<std::pair<int, uint32_t>>;
    Sent events_in(int n)
    {
        std::vector<uint32_t> sent = steps(n);
        Sent at;
        for (size_t k = 0; k < sent.size(); k++)
            if (sent[k])
                at.push_back({(int)k + 1, sent[k]});
        return at;
    }

    /* The 1-based update, within max updates, of the first key event; 0
    ** if none comes.  event receives it. */
    int first_event_within(int max, uint32_t *event = nullptr)
    {
        std::vector<uint32_t> sent = steps(1);
        for (int k = 1; k <= max; k++) {
            if (sent[0] != 0) {
                if (event)
                    *event = sent[0];
                return k;
            }
            if (k < max)
                sent = steps(1);
        }
        return 0;
    }

    /* Starts over with a freshly loaded module: target 95, off, countdown 0. */
    void reload_module()
    {
        session.reset();
        SetUp();
    }

    HostElement &element(int index) { return *session->elements().element(index); }
    std::string readout() { return element(TARGET_READOUT).state.text; }
    double lamp(int index) { return element(index).state.value; }

    std::unique_ptr<GaugeSession> session;
};

#endif
