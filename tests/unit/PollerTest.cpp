// The one poller: a descriptor's handler runs when it has something and not otherwise, a wait
// ends at its deadline, a quit signal is heard in the event loop's wait and ends a wait inside
// drawing at once with status 0, and a wait started inside another is refused by name.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>

#include "host/Poller.h"

using toolbox::Poller;
using namespace std::chrono_literals;

namespace {

// Both ends stay open for the object's life: if the write end closed early, poll would report a
// hang-up on a pipe that is meant to be silent.
class Pipe {
public:
    Pipe() { EXPECT_EQ(pipe(fds_.data()), 0); }
    ~Pipe() {
        close(fds_[0]);
        close(fds_[1]);
    }
    int readEnd() const { return fds_[0]; }
    void write() const { EXPECT_EQ(::write(fds_[1], "x", 1), 1); }

private:
    std::array<int, 2> fds_{};
};

auto soon(std::chrono::milliseconds ms) { return std::chrono::steady_clock::now() + ms; }

TEST(PollerTest, AHandlerRunsOnlyWhenItsDescriptorHasSomething) {
    struct Case {
        const char* name;
        bool written;
        int calls;
        bool beforeDeadline;
    };
    for (const Case c : {Case{"readable", true, 1, true}, Case{"silent", false, 0, false}}) {
        SCOPED_TRACE(c.name);
        Poller poller;
        Pipe pipe;
        int calls = 0;
        short seen = 0;
        // The registration has to be kept in a variable, since the watch ends when it is
        // destroyed.
        const auto watch = poller.watch(pipe.readEnd(), POLLIN, [&](short revents) { ++calls, seen = revents; });
        if (c.written) pipe.write();
        // True means that something came before the deadline. The handler leaves the byte in the
        // pipe, but a single poll calls it once; the silent pipe runs into the 20 ms and calls
        // nothing.
        EXPECT_EQ(poller.poll(soon(20ms)), c.beforeDeadline);
        EXPECT_EQ(calls, c.calls);
        if (c.written) {
            EXPECT_TRUE(seen & POLLIN);
        }
        EXPECT_FALSE(poller.takeQuit());
    }
}

TEST(PollerTest, ASourceThatSitsOutIsToldItFoundNothing) {
    Poller poller;
    // Starting at -1 tells a handler called with 0 from one that was not called.
    std::array<short, 2> found{-1, -1};
    Pipe pipe;
    pipe.write();
    // poll(2) passes over a negative descriptor and reports 0 for it. Unlike a plain descriptor's
    // handler, a source's handler is called even then, once the other source has ended the wait.
    const auto out = poller.watch({[] { return pollfd{-1, POLLIN, 0}; }, [&](short r) { found[0] = r; }});
    const auto in = poller.watch({[&] { return pollfd{pipe.readEnd(), POLLIN, 0}; }, [&](short r) { found[1] = r; }});
    poller.poll(soon(1000ms));
    EXPECT_EQ(found[0], 0);
    EXPECT_TRUE(found[1] & POLLIN);
}

// libwayland's queue may hold events read along with something else: the source says so, and
// the wait they may end does not block on a silent descriptor.
TEST(PollerTest, ASourceWithEventsReadAheadDoesNotLetThePollBlock) {
    Poller poller;
    Pipe pipe;
    bool finished = false;
    // The third field already holds POLLIN as if poll had reported it. Nothing is written to the
    // pipe, so a true result before the 2 s are over can come only from that.
    const auto watch = poller.watch(
        {[&] { return pollfd{pipe.readEnd(), POLLIN, POLLIN}; }, [&](short) { finished = true; }});
    EXPECT_TRUE(poller.poll(soon(2000ms)));
    EXPECT_TRUE(finished);
}

TEST(PollerTest, AWatchEndsWithItsRegistration) {
    Poller poller;
    Pipe pipe;
    // The byte is there before the watch begins and stays after it ends, so a watch that outlived
    // its scope would call the handler.
    pipe.write();
    int calls = 0;
    {
        const auto watch = poller.watch(pipe.readEnd(), POLLIN, [&](short) { ++calls; });
    }
    EXPECT_FALSE(poller.poll(soon(10ms)));
    EXPECT_EQ(calls, 0);
}

TEST(PollerTest, AQuitSignalEndsTheEventLoopsWaitAsARequest) {
    // The poller comes before the signal, whose default action would end the test process.
    Poller poller;
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(poller.poll(soon(1000ms)));
    EXPECT_TRUE(poller.takeQuit());
    // Taking the request clears it, so one signal is reported once.
    EXPECT_FALSE(poller.takeQuit());
}

TEST(PollerTest, AWaitInsideDrawingEndsWhenDoneOrAtItsDeadline) {
    Poller poller;
    Pipe pipe;
    bool arrived = false;
    const auto watch = poller.watch(pipe.readEnd(), POLLIN, [&](short) { arrived = true; });
    const auto start = std::chrono::steady_clock::now();
    // The condition is looked at again after handlers run, so a handler can end the wait by
    // changing what it reads. With nothing written it stays false, and the wait lasts its full 30
    // ms.
    EXPECT_FALSE(poller.waitUntil([&] { return arrived; }, soon(30ms)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    pipe.write();
    EXPECT_TRUE(poller.waitUntil([&] { return arrived; }, soon(5000ms)));
}

// A quit already taken by the event loop has to end a later wait inside drawing just as a fresh
// signal does. Status 3 would mean that waitUntil had returned.
TEST(PollerDeathTest, AQuitSignalInsideDrawingEndsTheProcessWithStatus0) {
    for (const bool handedOn : {false, true}) {
        SCOPED_TRACE(handedOn ? "a quit handed on before the wait" : "a signal during the wait");
        EXPECT_EXIT(
            {
                Poller poller;
                if (handedOn) {
                    raise(SIGINT);
                    poller.poll(soon(1000ms));
                    poller.takeQuit();
                } else {
                    raise(SIGHUP);
                }
                poller.waitUntil([] { return false; }, soon(5000ms));
                std::_Exit(3);
            },
            testing::ExitedWithCode(0), "");
    }
}

// The handler runs inside the outer poll and polls the same poller again, which must end the
// process with status 1 before status 3 is reached.
TEST(PollerDeathTest, AWaitStartedInsideAnotherIsRefused) {
    EXPECT_EXIT(
        {
            Poller poller;
            Pipe pipe;
            pipe.write();
            const auto watch = poller.watch(pipe.readEnd(), POLLIN, [&](short) { poller.poll(soon(10ms)); });
            poller.poll(soon(1000ms));
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "a wait for the display was started inside another");
}

// Inside drawing a poll may look, never wait: one that could is a fault, fatal where assertions
// are built in (the sanitized pass runs every end-to-end test so), counted in any build.
TEST(PollerDeathTest, AWaitInsideDrawingIsAFault) {
    Poller poller;
    {
        Poller::NoWaits drawing(poller);
        poller.poll(std::chrono::steady_clock::now());
        EXPECT_TRUE(poller.waitUntil([] { return true; }, soon(1000ms)));
        EXPECT_EQ(poller.forbiddenWaits(), 0u);
        EXPECT_DEBUG_DEATH(poller.waitUntil([] { return false; }, soon(10ms)), "a wait for the display inside drawing");
    }
#ifdef NDEBUG
    EXPECT_EQ(poller.forbiddenWaits(), 1u);
#endif
    poller.poll(soon(1ms));
#ifdef NDEBUG
    EXPECT_EQ(poller.forbiddenWaits(), 1u);
#else
    EXPECT_EQ(poller.forbiddenWaits(), 0u);
#endif
}

#ifdef NDEBUG
// A quit signal ends a wait at once, and the count goes out with the process all the same.
TEST(PollerDeathTest, AWaitInsideDrawingEndedByAQuitSignalIsSaid) {
    EXPECT_EXIT(
        {
            Poller poller;
            Poller::NoWaits drawing(poller);
            raise(SIGHUP);
            poller.waitUntil([] { return false; }, soon(5000ms));
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "1 waits for the display inside drawing");
}
#endif

}  // namespace
