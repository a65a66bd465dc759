// Memory the Toolbox asks for long after start-up (the alert, the screen's composing surface,
// the buffers after a screen change) may not be there: one line and status 1, never
// std::terminate; before start-up, the start-up failure's line.
#include "Fixture.h"
#include "ProgramStart.h"

namespace {

using toolbox::KeyInput;

enum class Call { allocate, waitInput, present };

// The headless host, once told so out of memory in one call: for buffers of at least
// `smallest` pixels, or in reading input or presenting (a host's own needs there).
class ExhaustedHost final : public toolbox::HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    std::unique_ptr<toolbox::PixelBuffer> allocate(int width, int height) override {
        if (exhausted(Call::allocate) && int64_t(width) * height >= smallest) throw std::bad_alloc();
        return HeadlessHost::allocate(width, height);
    }
    std::optional<toolbox::HostInput> waitInput(std::optional<toolbox::Instant> deadline) override {
        if (exhausted(Call::waitInput)) throw std::bad_alloc();
        return HeadlessHost::waitInput(deadline);
    }
    void present(toolbox::PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) override {
        if (exhausted(Call::present)) throw std::bad_alloc();
        HeadlessHost::present(source, x, y, boxes);
    }
    std::optional<Call> failing;
    int64_t smallest = 1;

private:
    bool exhausted(Call call) const { return failing == call; }
};

struct Exhaustion {
    const char* name;
    bool started;            // past the first wait
    Call call;
    int64_t smallest;        // buffers this large or larger cannot be had
    toolbox::HostInput then;  // what needs one
    const char* line;
};

void PrintTo(const Exhaustion& c, std::ostream* os) { *os << c.name; }

class OutOfMemory : public ::testing::TestWithParam<Exhaustion> {};

const KeyInput kAbout{KeyInput::Phase::down, 'i', {true, false, false}};

}  // namespace

TEST_P(OutOfMemory, EndsWithOneLine) {
    const Exhaustion& c = GetParam();
    auto made = std::make_unique<ExhaustedHost>(640, 480);
    ExhaustedHost& host = *made;
    toolbox::Toolbox::start(std::move(made));
    EXPECT_EXIT(
        {
            host.smallest = c.smallest;
            if (!c.started) host.failing = c.call;
            startProgram();
            EventRecord e;
            WaitNextEvent(everyEvent, &e, 1, nullptr);
            host.failing = c.call;
            host.inject(c.then);
            for (int k = 0; k < 10; ++k)
                if (WaitNextEvent(everyEvent, &e, 1, nullptr)) DoEvent(&e);
            std::exit(0);
        },
        testing::ExitedWithCode(1), std::string("^[^\n]*: ") + c.line + "\n$");
}

INSTANTIATE_TEST_SUITE_P(
    Needs, OutOfMemory,
    ::testing::Values(
        Exhaustion{"TheAlertsWindow", true, Call::allocate, 1, kAbout,
                   "out of memory: cannot make a window's port of 360x120 pixels"},
        Exhaustion{"TheComposingSurface", true, Call::allocate, 640 * 480, kAbout,
                   "out of memory: cannot make the screen's composing surface of 640x480 pixels"},
        Exhaustion{"APortAfterAScreenChange", true, Call::allocate, 1, toolbox::ScreenChange{800, 600},
                   "out of memory: cannot make a window's port of 800x600 pixels"},
        Exhaustion{"TheHostsInput", true, Call::waitInput, 1, kAbout, "out of memory: cannot read the display's input"},
        Exhaustion{"TheHostsPresent", true, Call::present, 1, kAbout, "out of memory: cannot present to the display"},
        Exhaustion{"TheWindowAtStartUp", false, Call::allocate, 1, kAbout,
                   "cannot make a window's port of 640x480 pixels: out of memory"}),
    caseName);
