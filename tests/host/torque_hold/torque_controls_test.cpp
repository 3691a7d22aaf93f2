/* torque_controls_test.cpp: the target readout, the lamps, the modes and
** the click areas of the torque gauge, driven through the host. */
#include "torque_fixture.h"

TEST_F(TorqueGauge, AfterInstallReadout95LampsDarkNoEvents)
{
    set_torques(100.0, 100.0);
    EXPECT_TRUE(steps(5) == std::vector<uint32_t>(5, 0u));
    EXPECT_EQ(readout(), " 95");
    EXPECT_EQ(element(TARGET_READOUT).state.value, 95.0);
    EXPECT_EQ(lamp(ARM_LAMP), 0.0);
    EXPECT_EQ(lamp(ON_LAMP), 0.0);
}

struct ReadoutRow {
    int up, down; /* clicks, ups first */
    const char *text;
};

static const ReadoutRow readout_rows[] = {
    /* up  down  text */
    {0,  0,  " 95"},
    {5,  0,  "100"},
    {15, 0,  "105"}, /* capped */
    {10, 1,  "104"},
    {0,  45, " 50"},
    {0,  60, " 50"}, /* floor */
    {0,  46, " 50"},
    {1,  1,  " 95"},
};

TEST_F(TorqueGauge, ReadoutAfterTargetClicks)
{
    for (const ReadoutRow &row : readout_rows) {
        SCOPED_TRACE(std::to_string(row.up) + " up, " + std::to_string(row.down) + " down");
        reload_module();
        click(TARGET_UP, row.up);
        click(TARGET_DOWN, row.down);
        step();
        EXPECT_EQ(readout(), row.text);
        EXPECT_EQ(element(TARGET_READOUT).state.value, std::stod(row.text));
    }
}

/* Lamps as (ARM, ON): off (0,0), armed (1,0), on (0,1). */
struct ModeRow {
    const char *clicks; /* a = ARM, o = ON */
    double arm, on;
};

static const ModeRow mode_rows[] = {
    /* clicks  arm  on */
    {"",    0, 0},
    {"a",   1, 0},
    {"o",   0, 1},
    {"aa",  0, 0}, /* armed -> off */
    {"oo",  0, 0}, /* on -> off */
    {"oa",  1, 0}, /* on -> armed, not off */
    {"ao",  0, 1}, /* armed -> on */
    {"oao", 0, 1},
    {"aoo", 0, 0},
};

TEST_F(TorqueGauge, ModesShownByTheLamps)
{
    for (const ModeRow &row : mode_rows) {
        SCOPED_TRACE(std::string("clicks \"") + row.clicks + "\"");
        reload_module();
        for (const char *c = row.clicks; *c; c++)
            click(*c == 'a' ? ARM_BUTTON : ON_BUTTON);
        step();
        EXPECT_EQ(lamp(ARM_LAMP), row.arm);
        EXPECT_EQ(lamp(ON_LAMP), row.on);
        EXPECT_EQ(readout(), " 95") << "mode clicks leave the target";
    }
}

struct ClickRow {
    int x, y;
    int row; /* row of the area hit in the list, 0: none */
};

static const ClickRow click_rows[] = {
    /* x    y    area  */
    {28,  5,   2}, /* target up, top-left corner */
    {49,  34,  2}, /* its last pixel */
    {50,  20,  0}, /* right of it */
    {27,  20,  0}, /* the dead column between the halves */
    {26,  20,  3}, /* target down */
    {5,   5,   3},
    {4,   20,  0},
    {16,  35,  0}, /* below the readout */
    {16,  4,   0},
    {59,  8,   4}, /* ARM */
    {91,  34,  4},
    {92,  20,  0},
    {58,  20,  0},
    {97,  8,   5}, /* ON */
    {129, 34,  5},
    {130, 20,  0},
    {113, 35,  0},
    {-1,  -1,  0},
    {500, 500, 0},
};

TEST_F(TorqueGauge, ClicksReachTheirAreas)
{
    for (const ClickRow &row : click_rows) {
        SCOPED_TRACE("click at " + std::to_string(row.x) + "," + std::to_string(row.y));
        ClickResult result = session->click(row.x, row.y);
        EXPECT_EQ(result.row, row.row) << result.outcome;
        if (row.row) {
            EXPECT_EQ(result.handler_result, 1);
        }
    }
}

TEST_F(TorqueGauge, DeadColumnAndOutsideClicksChangeNothing)
{
    for (int k = 0; k < 3; k++) {
        EXPECT_FALSE(session->click(27, 5 + 10 * k).handled());
        EXPECT_FALSE(session->click(70, 40).handled());
    }
    click(ON_BUTTON);
    set_torques(0.0);
    /* Countdown still 0: a click anywhere in the dead column would have
    ** set it to 20 or 30. */
    EXPECT_EQ(steps(1), std::vector<uint32_t>{KEY_UP_FAST});
    EXPECT_EQ(readout(), " 95");
}

TEST_F(TorqueGauge, NoClicksAfterKill)
{
    session->kill();
    EXPECT_FALSE(session->click(TARGET_UP.x, TARGET_UP.y).handled());
    EXPECT_FALSE(session->mouse().registered());
}

TEST_F(TorqueGauge, LampsOnlyZeroOrOne)
{
    const char *modes = "aoaooaoaa";
    for (const char *c = modes; *c; c++) {
        click(*c == 'a' ? ARM_BUTTON : ON_BUTTON);
        set_torques(c - modes < 4 ? 20.0 : 97.0, 60.0);
        for (uint32_t sent : steps(3))
            (void)sent;
        for (int index : {ARM_LAMP, ON_LAMP}) {
            double v = lamp(index);
            EXPECT_TRUE(v == 0.0 || v == 1.0) << "lamp " << index << " value " << v;
        }
        EXPECT_FALSE(lamp(ARM_LAMP) == 1.0 && lamp(ON_LAMP) == 1.0) << "at most one lamp lit";
    }
}
