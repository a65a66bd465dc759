// A quit signal reaches the host's wait whether or not a descriptor can be had for it: with a
// signalfd, and at the limit of open files, where a handler notes it and the wait's mask lets
// it in. Either way the signal neither ends the process nor stays pending.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "host/QuitSignals.h"

using toolbox::QuitSignals;

namespace {

// Holds the limit of open files at what is open now, so that no new descriptor can be had.
class NoDescriptorLeft {
public:
    NoDescriptorLeft() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
        close(lowestFree);
        rlimit held = saved_;
        held.rlim_cur = rlim_t(lowestFree);
        setrlimit(RLIMIT_NOFILE, &held);
    }
    ~NoDescriptorLeft() { setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

struct SignalCase {
    const char* name;
    bool descriptors;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class QuitSignalsTest : public testing::TestWithParam<SignalCase> {};

// Waits as a host does: the signals' descriptor (if any) among the others, the signals' mask.
std::optional<bool> waitOnce(QuitSignals& signals, int milliseconds) {
    pollfd fds[1] = {{signals.fd(), POLLIN, 0}};
    const timespec timeout{milliseconds / 1000, long(milliseconds % 1000) * 1'000'000};
    if (ppoll(fds, 1, &timeout, signals.waitMask()) < 0 && errno != EINTR) return std::nullopt;
    return signals.take(fds[0].revents);
}

TEST_P(QuitSignalsTest, ASignalSentBeforeTheWaitIsTakenThere) {
    const SignalCase& c = GetParam();
    std::optional<NoDescriptorLeft> limit;
    if (!c.descriptors) limit.emplace();
    QuitSignals signals;
    EXPECT_EQ(signals.fd() >= 0, c.descriptors);
    limit.reset();

    ASSERT_EQ(raise(c.signal), 0);
    EXPECT_EQ(waitOnce(signals, 1000), true);
    // Taken once: the next wait runs to its timeout and finds nothing.
    EXPECT_EQ(waitOnce(signals, 10), false);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, c.signal));
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalsTest,
                         testing::Values(SignalCase{"Sigterm_signalfd", true, SIGTERM},
                                         SignalCase{"Sigterm_noDescriptor", false, SIGTERM},
                                         SignalCase{"Sigint_noDescriptor", false, SIGINT},
                                         SignalCase{"Sighup_noDescriptor", false, SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
