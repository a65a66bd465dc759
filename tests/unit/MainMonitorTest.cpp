// A RandR GetMonitors reply names the main screen only once all of it is known to lie within
// what the server sent: the monitor count and each monitor's outputs are the server's word.
#include <gtest/gtest.h>
#include <xcb/randr.h>

#include <vector>

#include "host/x11/ServerQuestions.h"
#include "unit/WireBytes.h"

namespace toolbox {
namespace {

struct Monitor {
    int16_t x, y;
    uint16_t width, height;
    bool primary = false;
    uint16_t outputs = 1;  // as the monitor says
    uint16_t sent = 1;     // as many as follow it
};

// A reply as the server sends it, saying it holds `count` monitors.
std::vector<uint8_t> reply(uint32_t count, const std::vector<Monitor>& monitors) {
    std::vector<uint8_t> bytes;
    xcb_randr_get_monitors_reply_t head{};
    head.response_type = 1;  // a reply
    head.nMonitors = count;
    append(bytes, head);
    for (const auto& m : monitors) {
        xcb_randr_monitor_info_t info{};
        info.primary = m.primary;
        info.nOutput = m.outputs;
        info.x = m.x, info.y = m.y, info.width = m.width, info.height = m.height;
        append(bytes, info);
        for (int i = 0; i < m.sent; ++i) append(bytes, xcb_randr_output_t(0x40 + i));
    }
    return bytes;
}

struct Row {
    const char* reply;
    std::vector<uint8_t> bytes;
    pixman_box32_t main;
};

TEST(MainMonitor, TakenFromTheReplyOnlyWhereItHoldsTogether) {
    const pixman_box32_t whole{0, 0, 1024, 768};
    const Monitor left{0, 0, 1920, 1080}, right{1920, 0, 1280, 1024, true};
    std::vector<uint8_t> truncated = reply(1, {left});
    truncated.resize(20);
    const std::vector<Row> rows{
        {"the primary, second", reply(2, {left, right}), {1920, 0, 3200, 1024}},
        {"none primary: the first", reply(2, {left, {1920, 0, 1280, 1024}}), {0, 0, 1920, 1080}},
        {"the first with an area", reply(2, {{0, 0, 0, 0, true}, right}), {1920, 0, 3200, 1024}},
        {"no monitors", reply(0, {}), whole},
        {"count past the length", reply(3, {left, right}), whole},
        {"count of 2^32-1", reply(0xFFFFFFFF, {left}), whole},
        {"outputs past the end", reply(2, {left, {1920, 0, 1280, 1024, true, 2, 1}}), whole},
        {"65535 outputs, none sent", reply(1, {{0, 0, 1920, 1080, true, 65535, 0}}), whole},
        {"no outputs", reply(1, {{0, 0, 800, 600, false, 0, 0}}), {0, 0, 800, 600}},
        {"shorter than its head", truncated, whole},
        {"65535x65535 at -32768", reply(1, {{-32768, -32768, 65535, 65535, true}}), {-32768, -32768, 32767, 32767}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reply);
        const pixman_box32_t main = mainMonitorIn(row.bytes, whole);
        EXPECT_EQ(main.x1, row.main.x1);
        EXPECT_EQ(main.y1, row.main.y1);
        EXPECT_EQ(main.x2, row.main.x2);
        EXPECT_EQ(main.y2, row.main.y2);
    }
}

}  // namespace
}  // namespace toolbox
