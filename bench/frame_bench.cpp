// What one frame of the animation costs: the program's own frame (MyTimerProc with its band
// flush and the present to a headless host), the same frame flushing the whole window, and
// the floor of the pixels it moves, at each screen size.
//
// Every size runs in a child process of its own: the program keeps its flush region in a
// function-level static, made on the first frame, and a Toolbox started afresh for another
// size would not know it. The parent gathers the children's times into the ratios.
//   frame_bench [--summary=FILE] [Google Benchmark options]
// By default each benchmark runs seven times, interleaved at random with the others, and the
// fastest run counts: on a shared machine other work only ever adds time.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Frames.h"
#include "state/Toolbox.h"
#include "host/HeadlessHost.h"
#include "quickdraw/Box.h"
#include "main.h"

namespace {

struct ScreenSize {
    int width, height;
};

// The sizes to compare, then the same height at other widths: the cost must not follow width.
constexpr ScreenSize kSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}, {7680, 4320}, {1920, 2160}, {7680, 2160}};

std::string nameOf(const char* kind, ScreenSize s) {
    return std::string(kind) + "/" + std::to_string(s.width) + "x" + std::to_string(s.height);
}

// The console table as usual, the machine's description only once, and each run's time per
// iteration (µs) sent to the parent as "name time": the fastest repetition's when repeated.
class ChildReporter : public benchmark::ConsoleReporter {
public:
    ChildReporter(bool first, FILE* toParent)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), first_(first), toParent_(toParent) {}
    bool ReportContext(const Context& context) override { return first_ ? ConsoleReporter::ReportContext(context) : true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            failed_ |= run.error_occurred;
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !fastest)) continue;
            const double us = run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::fprintf(toParent_, "%s %.4f\n", run.benchmark_name().c_str(), us);
        }
    }

    bool failed() const { return failed_; }

private:
    bool first_;
    FILE* toParent_;
    bool failed_ = false;
};

// The frame about to be measured must put the first frame's bars on the screen (what of its
// band changed), else the figures would be of a frame that does nothing.
bool firstFrameShowsItsBars(toolbox::HeadlessHost& host, ScreenSize s) {
    host.clearPresents();
    MyTimerProc(nullptr, gWindow);
    if (host.presents().empty()) return false;
    return toolbox::sameBox(host.presents().back().extents, {0, 0, std::min(350, s.width), s.height});
}

// One present per frame, or the benchmark reports an error instead of a time.
template <typename Draw>
void measure(benchmark::State& state, toolbox::HeadlessHost& host, Draw draw, bool presents) {
    const size_t before = host.presentCount();
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    if (presents && host.presentCount() - before != static_cast<size_t>(state.iterations()))
        state.SkipWithError("a frame did not present exactly once");
}

int runSize(ScreenSize s, bool first, int argc, char** argv, FILE* toParent) {
    auto owned = std::make_unique<toolbox::HeadlessHost>(s.width, s.height);
    auto& host = *owned;
    toolbox::Toolbox::start(std::move(owned));
    // Start-up as the program's main goes, up to its event loop.
    HideMenuBar();
    MakeWindow();
    DrawWindow(gWindow);
    if (!firstFrameShowsItsBars(host, s)) {
        std::fprintf(stderr, "frame_bench: the first frame at %dx%d did not present its bars\n", s.width, s.height);
        return 1;
    }
    // The record copies every present's rectangles; the figures are of the frame alone.
    host.setRecording(false);

    auto whole = std::make_shared<bench::WholeWindowFrame>(gWindow);
    auto floor = std::make_shared<bench::FloorFrame>(s.width, s.height);
    const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    benchmark::RegisterBenchmark(nameOf("frame", s).c_str(), [&host](benchmark::State& st) {
        measure(st, host, [] { MyTimerProc(nullptr, gWindow); }, true);
    })->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark(nameOf("whole_window", s).c_str(), [&host, whole](benchmark::State& st) {
        measure(st, host, [&] { whole->draw(); }, true);
    })->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark(nameOf("floor", s).c_str(), [&host, floor](benchmark::State& st) {
        measure(st, host, [&] { floor->draw(); }, false);
    })->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

    benchmark::Initialize(&argc, argv);
    ChildReporter reporter(first, toParent);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed() ? 1 : 0;
}

using Times = std::map<std::string, double>;  // frame, whole_window, floor -> µs

void printSummary(const std::map<std::pair<int, int>, Times>& results, const char* summaryPath) {
    std::printf("\n%-11s %12s %12s %12s %13s %20s\n", "screen", "frame µs", "floor µs", "whole µs", "frame/floor",
                "frame/whole-window");
    FILE* data = summaryPath ? std::fopen(summaryPath, "w") : nullptr;
    if (data) std::fprintf(data, "# width height frame_us floor_us whole_window_us\n");
    for (const auto& s : kSizes) {
        auto it = results.find({s.width, s.height});
        if (it == results.end()) continue;
        const auto& t = it->second;
        if (!t.count("frame") || !t.count("floor") || !t.count("whole_window")) continue;
        const double frame = t.at("frame"), floor = t.at("floor"), whole = t.at("whole_window");
        const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
        std::printf("%-11s %12.2f %12.2f %12.2f %12.2fx %19.3fx\n", size.c_str(), frame, floor, whole, frame / floor,
                    frame / whole);
        if (data) std::fprintf(data, "%d %d %.4f %.4f %.4f\n", s.width, s.height, frame, floor, whole);
    }
    if (data) std::fclose(data);
}

}  // namespace

int main(int argc, char** argv) {
    const char* summaryPath = nullptr;
    // Given first, so that the same options on the command line win.
    std::string defaults[] = {"--benchmark_repetitions=7", "--benchmark_min_time=0.2",
                              "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true"};
    std::vector<char*> args{argv[0]};
    for (auto& d : defaults) args.push_back(d.data());
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], "--summary=", 10) == 0)
            summaryPath = argv[k] + 10;
        else
            args.push_back(argv[k]);
    }
    args.push_back(nullptr);

    std::map<std::pair<int, int>, Times> results;
    bool first = true, failed = false;
    for (const auto& s : kSizes) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            FILE* toParent = fdopen(fds[1], "w");
            int childArgc = static_cast<int>(args.size()) - 1;
            const int status = runSize(s, first, childArgc, args.data(), toParent);
            std::fflush(nullptr);
            _exit(status);
        }
        close(fds[1]);
        FILE* fromChild = fdopen(fds[0], "r");
        char name[128];
        double us;
        std::map<std::string, bool> haveFastest;
        while (std::fscanf(fromChild, "%127s %lf", name, &us) == 2) {
            const std::string n = name;
            const std::string kind = n.substr(0, n.find('/'));
            const bool fastest = n.ends_with("_min");
            if (haveFastest[kind] && !fastest) continue;
            haveFastest[kind] = haveFastest[kind] || fastest;
            results[{s.width, s.height}][kind] = us;
        }
        std::fclose(fromChild);
        int status = 0;
        waitpid(child, &status, 0);
        failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        first = false;
    }
    printSummary(results, summaryPath);
    return failed ? 1 : 0;
}
