// Paper transport, sensors and buttons of the chip scan control on the
// simulated scanner and its paper log.
#include "api_fixture.h"
#include "device/chip/scan_control.h"
#include "device/transport/scanner_port.h"

namespace {

// The tests build the colour sheet model on the simulator, drive it through its scan control and
// judge the result by the simulator's logs: register writes, waits and paper events. Clearing
// those logs between the preparation and the move is what lets a test compare the whole log
// exactly.
class PaperTransportTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        Build(kColourSheetModel, false);
        SimClearLogs();
    }
    CScanControl& Control() { return *pScanControl; }
    // Distances carry a sign, so a backward move adds up to a negative value. The sum runs from
    // the last clearing of the logs.
    double Moved() const
    {
        double distance = 0;
        for (const SimPaperEvent& event : PaperEvents(SIM_PAPER_MOVED))
            distance += event.distance;
        return distance;
    }
    std::vector<RegisterWrite> CommandWrites() const
    {
        std::vector<RegisterWrite> commands;
        for (const RegisterWrite& write : Writes()) {
            if (write.reg == 0x07)
                commands.push_back(write);
        }
        return commands;
    }
};

// 4 clocks per motor step at 6 MHz, CModel02's 738 steps per inch.
double InchesIn(double ms, unsigned speed) { return ms / (4.0 * speed / 6000.0) / 738.0; }

// GetSensorState, as the table expects it, is 0 for an unreadable byte, 1 without a sheet, 2 with
// one, and 3 or 4 when a button is down without or with a sheet. IsButtonDown names the lowest
// pressed button, so buttons 2 and 3 together give 2, while IsButtonOn follows button 1.
TEST_F(PaperTransportTest, SensorsAndButtonsReadTheSensorByte)
{
    struct Case {
        const char* name;
        bool sheet;
        bool pulledIn;  // past sensor 2
        int buttons;    // buttons 1..3 as bits 0..2
        // Polarity 1 inverts both paper queries but leaves the sensor state and the raw answer as
        // they were.
        short polarity;
        bool unreadable;
        int paper1, paper2, state, down, on, raw;
    };
    const Case cases[] = {
        // Sensor byte 0x00: a sheet on sensor 1 only.
        {"sheet in the feeder", true, false, 0, 0, false, 1, 0, 2, 0, 0, 0},
        {"sheet past sensor 2", true, true, 0, 0, false, 1, 1, 2, 0, 0, 0},
        {"no sheet", false, false, 0, 0, false, 0, 0, 1, 0, 0, 1},
        // Sensor byte 0x1D: every button, no sheet.
        {"all buttons", false, false, 7, 0, false, 0, 0, 3, 1, 1, 1},
        // Sensor byte 0x18: buttons 2 and 3 over a sheet.
        {"buttons 2 and 3", true, false, 6, 0, false, 1, 0, 4, 2, 0, 0},
        {"button 3", false, false, 4, 0, false, 0, 0, 3, 3, 0, 1},
        {"other polarity, sheet", true, false, 0, 1, false, 0, 1, 2, 0, 0, 0},
        {"other polarity, none", false, false, 0, 1, false, 1, 1, 1, 0, 0, 1},
        {"sensor byte unreadable", true, false, 7, 0, true, 3, 3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The objects go before the simulator they talk to is reset, and the model is built again
        // so that polarity, sheet and buttons of one case do not reach the next.
        Destroy();
        ResetSimulator();
        Build(kColourSheetModel, false);
        Model().SetPaperPolarity(c.polarity);
        if (c.sheet)
            Insert();
        if (c.pulledIn)
            Control().FeedOn();
        SimSetButtons(c.buttons);
        const struct {
            const char* query;
            int expected;
            // A plain function pointer takes the lambdas because they capture nothing, but their
            // return type must be exactly int, hence the cast around IsButtonDown.
            int (*ask)(CScanControl&);
        } queries[] = {
            {"IsPaperOn", c.paper1, [](CScanControl& s) { return s.IsPaperOn(); }},
            {"IsPaperOn2", c.paper2, [](CScanControl& s) { return s.IsPaperOn2(); }},
            {"GetSensorState", c.state, [](CScanControl& s) { return s.GetSensorState(); }},
            {"IsButtonDown", c.down, [](CScanControl& s) { return static_cast<int>(s.IsButtonDown()); }},
            {"IsButtonOn", c.on, [](CScanControl& s) { return s.IsButtonOn(); }},
            {"IsPaperRaw", c.raw, [](CScanControl& s) { return s.IsPaperRaw(); }},
        };
        for (const auto& q : queries) {
            // Injected again before each query, so that all six meet a failing read. The sheet and
            // the buttons are set in that case too, and a query that missed the fault would show
            // it: the state would be 4, not 0.
            if (c.unreadable)
                SimInjectFault(SIM_FAULT_READ_FAILS, 1);
            EXPECT_EQ(q.expected, q.ask(Control())) << q.query;
        }
    }
}

TEST_F(PaperTransportTest, FeedOnWaitsThenNudgesTheSheetIn)
{
    Insert();
    SimClearLogs();
    Control().FeedOn();
    EXPECT_EQ((std::vector<unsigned>{1500, 100}), Sleeps());
    EXPECT_EQ((std::vector<RegisterWrite>{{0x45, 0x13, true}, {0x07, 0x01, true}, {0x07, 0x00, true}}),
              SingleWrites());
    // The motor runs during the second wait only: at speed 700 a step takes 4 x 700 / 6000 = 0.467
    // ms, so 100 ms make about 214 steps or 0.29 inch. Running through the 1500 ms as well would
    // add more than 4 inches.
    EXPECT_NEAR(InchesIn(100, 700), Moved(), 0.005);
    EXPECT_EQ(1u, PaperEvents(SIM_PAPER_SENSOR2_ON).size());
}

// Registers 0x4A and 0x4B hold the step count, high byte first. The move reads the old count,
// writes its own, sends the command and puts the old count back without waiting for the motor.
TEST_F(PaperTransportTest, StepMovesRestoreTheStepCountAtOnce)
{
    struct Case {
        const char* name;
        void (CScanControl::*move)(int);
        int steps;
        unsigned char command;
        double inches;
    };
    const Case cases[] = {
        {"forward", &CScanControl::FeedOnSteps, 0x0123, 0x05, 0x0123 / 738.0},
        {"backward", &CScanControl::FeedBackSteps, 0x0123, 0x06, -0x0123 / 738.0},
        {"low 16 bits", &CScanControl::FeedOnSteps, 0x10040, 0x05, 0x40 / 738.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Insert();
        // A step count the chip holds before the move.
        pScannerPort->WriteRegister(0x4A, 0x12);
        pScannerPort->WriteRegister(0x4B, 0x34);
        // The two writes above would otherwise head the list of the move's own writes.
        SimClearLogs();

        (Control().*c.move)(c.steps);

        // The count is cut to 16 bits: 0x10040 gives the bytes 0x00 and 0x40, that is 64 steps.
        // The restoring writes must follow the command, or the motor would start with the old
        // count.
        const std::vector<RegisterWrite> expected = {
            {0x45, 0x13, true},
            {0x4A, static_cast<unsigned char>(c.steps >> 8), true},
            {0x4B, static_cast<unsigned char>(c.steps), true},
            {0x07, c.command, true},
            {0x4A, 0x12, true},
            {0x4B, 0x34, true},
        };
        EXPECT_EQ(expected, SingleWrites());
        EXPECT_EQ(2u, Calls(SIM_CALL_READ).size());
        // The sheet travels as virtual time passes. The distance must match far more closely than
        // one step of 1/738 inch, which shows that the restored 0x1234 does not change the move
        // under way.
        SimAdvanceTime(2000);
        EXPECT_NEAR(c.inches, Moved(), 1e-6);
        SimRemoveSheet();
    }
}

// FeedBack splits its time into 20 rounds and keeps the speed between 300 and 600. A round lasts a
// twentieth of the time, at least 0 and at most 500 ms: 20000 / 20 = 1000 becomes 500, and 19 / 20
// truncates to 0.
TEST_F(PaperTransportTest, TimedBackwardFeedsLimitSpeedAndTime)
{
    struct Case {
        int ms, speed;
        unsigned limitedSpeed, roundMs;
    };
    const Case cases[] = {
        {20000, 1000, 600, 500},
        {19, 100, 300, 0},
        {-40, 450, 450, 0},
        {2000, 450, 450, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms at " << c.speed);
        SimClearLogs();
        Control().FeedBack(c.ms, c.speed);
        std::vector<RegisterWrite> writes = SingleWrites();
        int speedWrites = 0, backward = 0;
        for (size_t i = 0; i < writes.size(); ++i) {
            if (writes[i].reg == 0x48) {
                // The low byte is expected in the very next write, so a speed of 600 appears as
                // 0x02 followed by 0x58. The assertion keeps the access to the next element inside
                // the list.
                ASSERT_LT(i + 1, writes.size());
                EXPECT_EQ(c.limitedSpeed, static_cast<unsigned>(writes[i].value << 8 | writes[i + 1].value));
                ++speedWrites;
            }
            if (writes[i].reg == 0x07 && writes[i].value == 0x06)
                ++backward;
        }
        EXPECT_EQ(21, speedWrites);
        EXPECT_EQ(20, backward);
        EXPECT_EQ((RegisterWrite{0x07, 0x00, true}), writes.back());
        EXPECT_EQ(20 * c.roundMs, SleptMs());
    }
}

// The rows run in order on one model. The power-down row has to stay last, because the status
// check after the loop looks at what it left in the chip.
TEST_F(PaperTransportTest, ShortMotorRuns)
{
    struct Case {
        const char* name;
        void (*run)(CScanControl&);
        std::vector<RegisterWrite> writes;
        std::vector<unsigned> sleeps;
    };
    const Case cases[] = {
        {"return feed", [](CScanControl& s) { s.FeedPaperBack(800); },
         {{0x48, 0x02, true}, {0x49, 0x26, true}, {0x07, 0x06, true}, {0x07, 0x00, true}}, {800}},
        {"backward run", [](CScanControl& s) { s.RunBackward(300); }, {{0x07, 0x02, true}, {0x07, 0x00, true}}, {300}},
        {"feed start", [](CScanControl& s) { s.FeedStart(); }, {{0x45, 0x13, true}, {0x07, 0x01, true}}, {}},
        {"feed end", [](CScanControl& s) { s.FeedEnd(); }, {{0x07, 0x00, true}}, {600}},
        {"end of scan", [](CScanControl& s) { s.EndScan(); },
         {{0x07, 0x00, true}, {0x29, 0x00, true}, {0x07, 0x20, true}, {0x07, 0x00, true}}, {60}},
        {"reset and idle", [](CScanControl& s) { s.PowerDown(0); }, {{0x07, 0x20, true}, {0x07, 0x00, true}}, {}},
        {"power-down", [](CScanControl& s) { s.PowerDown(1); },
         {{0x07, 0x20, true}, {0x07, 0x00, true}, {0x07, 0x10, true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimClearLogs();
        c.run(Control());
        EXPECT_EQ(c.writes, Writes());
        EXPECT_EQ(c.sleeps, Sleeps());
    }
    EXPECT_EQ(SIM_STATUS_POWER_DOWN, SimGetRegister(0x01) & SIM_STATUS_POWER_DOWN);
}

TEST_F(PaperTransportTest, CleaningAlternatesForwardAndBackwardForSevenSeconds)
{
    Insert();
    SimClearLogs();
    Control().Clean();
    std::vector<unsigned char> commands = {0x01, 0x00};
    std::vector<unsigned> sleeps = {1000};
    for (int round = 0; round < 5; ++round) {
        commands.insert(commands.end(), {0x01, 0x00, 0x02, 0x00});
        // Each run of 500 ms is followed by a stop of 100 ms, forward and then backward, so a
        // round takes 1200 ms and the whole 1000 + 5 x 1200 = 7000. The rounds cancel out, which
        // leaves the sheet ahead by the first second's run and still in the scanner.
        sleeps.insert(sleeps.end(), {500, 100, 500, 100});
    }
    EXPECT_EQ(commands, Commands());
    EXPECT_EQ(sleeps, Sleeps());
    EXPECT_EQ(7000u, SleptMs());
    EXPECT_EQ(1, Sheet().present);
}

}  // namespace
