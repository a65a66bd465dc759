// A program that never sleeps in WaitNextEvent: it asks with no time to wait, over and over,
// as a game loop does. It prints "waiting" once the Toolbox is up, and ends with status 0 when
// the quit Apple event comes (SIGTERM, say), 3 after ten seconds without one.
#include <chrono>
#include <cstdio>

#include <Events.h>

int main() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    EventRecord event;
    if (WaitNextEvent(everyEvent, &event, 0, nullptr) && event.what == kHighLevelEvent) return 0;
    std::puts("waiting");
    std::fflush(stdout);
    while (std::chrono::steady_clock::now() < end)
        if (WaitNextEvent(everyEvent, &event, 0, nullptr) && event.what == kHighLevelEvent) return 0;
    return 3;
}
