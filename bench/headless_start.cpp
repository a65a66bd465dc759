// What start-up costs the client, up to its first frame on the screen, on the headless host:
// the program's start-up as its main runs it, then the first wait, in which the first frame
// is drawn and presented. One start per process (the program keeps its state in statics);
// prints the milliseconds, so that a loop of runs gives a median:
//   for r in $(seq 9); do headless_start 1920 1080; done | sort -n | sed -n 5p
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ProgramStart.h"
#include "state/Toolbox.h"
#include "host/HeadlessHost.h"

int main(int argc, char* argv[]) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 1920, height = argc > 2 ? std::atoi(argv[2]) : 1080;
    const auto start = std::chrono::steady_clock::now();
    auto host = std::make_unique<toolbox::HeadlessHost>(width, height);
    toolbox::HeadlessHost& headless = *host;
    headless.setRecording(false);
    toolbox::Toolbox::start(std::move(host));
    startProgram();
    EventRecord event;
    WaitNextEvent(everyEvent, &event, 1, nullptr);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (headless.presentCount() != 1) {
        std::fprintf(stderr, "headless_start: %zu presents, not the first band alone\n", headless.presentCount());
        return 1;
    }
    std::printf("%.2f\n", ms);
    return 0;
}
