// The host is told which moment each frame is drawn for: the deadline of the timer whose routine
// draws it, not the moment the wait ended; a present outside a timer belongs to no frame.
#include "Fixture.h"
#include "ProgramStart.h"
#include "main.h"

namespace {

using namespace std::chrono_literals;

class FrameMomentTest : public ToolboxTest {};

TEST_F(FrameMomentTest, EachFrameIsPresentedForItsTimersDeadline) {
    startProgram();
    const auto start = host().now();
    host().clearPresents();
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 12, nullptr);  // 200 ms: frames at 0, 50, 100 and 150
    ASSERT_EQ(host().presents().size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        ASSERT_TRUE(host().presents()[k].frame) << "frame " << k;
        EXPECT_EQ(*host().presents()[k].frame - start, k * 50ms) << "frame " << k;
    }
}

TEST_F(FrameMomentTest, ALateFrameKeepsTheMomentItWasMeantFor) {
    startProgram();
    const auto start = host().now();
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 0, nullptr);  // the first frame, at once
    // The process was held up: the next frame is drawn 80 ms late, for the moment it was due.
    host().advance(130ms);
    host().clearPresents();
    WaitNextEvent(everyEvent, &e, 0, nullptr);
    ASSERT_EQ(host().presents().size(), 1u);
    ASSERT_TRUE(host().presents()[0].frame);
    EXPECT_EQ(*host().presents()[0].frame - start, 50ms);
}

TEST_F(FrameMomentTest, APresentOutsideATimerBelongsToNoFrame) {
    startProgram();
    EventRecord e;
    WaitNextEvent(everyEvent, &e, 0, nullptr);
    host().clearPresents();
    Rect all;
    InvalWindowRect(gWindow, GetWindowPortBounds(gWindow, &all));
    DrawWindow(gWindow);
    ASSERT_FALSE(host().presents().empty());
    EXPECT_FALSE(host().presents().back().frame);
}

}  // namespace
