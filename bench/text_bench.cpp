// What drawing the About alert's text costs: its text item broken into lines as the alert
// breaks it, and its button's title. "twice" draws it twice with a font just opened (the
// opening itself not timed): the first draw renders every glyph, the second shows what the
// font keeps of them. "again" draws it once more with a font that has drawn it before.
//   text_bench [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "state/Toolbox.h"
#include "host/HeadlessHost.h"
#include "text/Font.h"

namespace {

constexpr int kPixelSize = 13;

void drawAlertText(const toolbox::Font& font, const toolbox::AlertResource& alert, toolbox::Surface& target) {
    for (const auto& item : alert.items) {
        const toolbox::Region clip = toolbox::Region::fromRect(item.bounds);
        if (item.kind == toolbox::AlertItemResource::Kind::button) {
            font.draw(target, item.bounds.left, item.bounds.top, item.text, toolbox::kBlackPixel, clip);
            continue;
        }
        int y = item.bounds.top;
        for (const auto line : toolbox::breakLines(font, item.text, item.bounds.right - item.bounds.left)) {
            font.draw(target, item.bounds.left, y, line, toolbox::kBlackPixel, clip);
            y += font.height();
        }
    }
}

std::unique_ptr<toolbox::Font> openFont(benchmark::State& state) {
    std::string cause;
    auto font = toolbox::Font::open(kPixelSize, cause);
    if (!font) state.SkipWithError(("no font: " + cause).c_str());
    return font;
}

}  // namespace

int main(int argc, char** argv) {
    toolbox::Toolbox::start(std::make_unique<toolbox::HeadlessHost>(640, 480));
    const toolbox::AlertResource* alert = toolbox::resourceManager().alert(200);
    if (!alert) {
        std::fprintf(stderr, "text_bench: the program's resources hold no About alert\n");
        return 1;
    }
    const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    toolbox::Surface target(alert->bounds.right, alert->bounds.bottom, toolbox::kWhitePixel);

    benchmark::RegisterBenchmark("alert_text/twice", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            auto font = openFont(state);
            state.ResumeTiming();
            if (!font) break;
            drawAlertText(*font, *alert, target);
            drawAlertText(*font, *alert, target);
            benchmark::ClobberMemory();
        }
    })->Unit(benchmark::kMicrosecond)->Iterations(100)->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark("alert_text/again", [&](benchmark::State& state) {
        auto font = openFont(state);
        if (!font) return;
        drawAlertText(*font, *alert, target);
        for (auto _ : state) {
            drawAlertText(*font, *alert, target);
            benchmark::ClobberMemory();
        }
    })->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

    std::string defaults[] = {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true",
                              "--benchmark_report_aggregates_only=true"};
    std::vector<char*> args{argv[0]};
    for (auto& d : defaults) args.push_back(d.data());
    for (int k = 1; k < argc; ++k) args.push_back(argv[k]);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
