// A connection setup is walked by the lengths inside it only once they are known to stay
// within what the server sent.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/x11/X11Connection.h"
#include "unit/WireBytes.h"

namespace toolbox {
namespace {

// A setup as a server sends it: a vendor of `vendor` bytes, one pixmap format, and two screens
// of one depth with one visual.
std::vector<uint8_t> setup(const std::string& vendor = "fake") {
    std::vector<uint8_t> bytes;
    xcb_setup_t head{};
    head.status = 1;
    head.protocol_major_version = 11;
    head.vendor_len = uint16_t(vendor.size());
    head.maximum_request_length = 65535;
    head.roots_len = 2;
    head.pixmap_formats_len = 1;
    append(bytes, head);
    bytes.insert(bytes.end(), vendor.begin(), vendor.end());
    // Pads to a multiple of 4, where the pixmap format starts: "vendor" ends at 40 + 6 = 46 and is
    // filled to 48, while "fake" ends at 44 and gets no padding.
    bytes.resize((bytes.size() + 3) & ~size_t(3));
    append(bytes, xcb_format_t{24, 32, 32, {}});
    for (int i = 0; i < 2; ++i) {
        xcb_screen_t screen{};
        screen.width_in_pixels = 640;
        screen.height_in_pixels = 480;
        screen.root_depth = 24;
        screen.allowed_depths_len = 1;
        append(bytes, screen);
        xcb_depth_t depth{};
        depth.depth = 24;
        depth.visuals_len = 1;
        append(bytes, depth);
        append(bytes, xcb_visualtype_t{});
    }
    // Counted in units of 4 bytes beyond the first 8, so it can be written only once all is
    // appended: with "fake", 196 bytes give (196 - 8) / 4 = 47.
    const uint16_t length = uint16_t((bytes.size() - 8) / 4);
    std::memcpy(bytes.data() + offsetof(xcb_setup_t, length), &length, sizeof length);
    return bytes;
}

struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* fault;  // null: holds together
};

// Takes the bytes by value, so `whole` stays intact for the next row; an offset past the end
// throws instead of writing.
std::vector<uint8_t> with(std::vector<uint8_t> bytes, size_t offset, uint8_t value) {
    bytes.at(offset) = value;
    return bytes;
}

// Leaves the length field at the full size, so a cut setup claims more than it holds.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(ServerSetup, LengthsStayWithinWhatWasSent) {
    const auto whole = setup();
    // The 4 is the vendor "fake", which needs no padding.
    const size_t screens = sizeof(xcb_setup_t) + 4 + sizeof(xcb_format_t);
    const size_t perScreen = sizeof(xcb_screen_t) + sizeof(xcb_depth_t) + sizeof(xcb_visualtype_t);
    const size_t depth = screens + sizeof(xcb_screen_t);  // the first screen's
    const size_t lastDepth = depth + perScreen;
    // `lastDepth - 1` is the last byte of the second screen, its number of depths. On a
    // little-endian machine, 0xFF in the second byte of the vendor's length turns 4 into 65284.
    // Nine visuals of 24 bytes are 216, while only 96 bytes follow the first depth.
    const std::vector<Row> rows{
        {"well-formed", whole, nullptr},
        {"a vendor of odd length", setup("vendor"), nullptr},
        {"shorter than the fixed part", cut(whole, sizeof(xcb_setup_t) - 1), "it is shorter than its fixed part"},
        {"a vendor longer than the setup", with(whole, offsetof(xcb_setup_t, vendor_len) + 1, 0xFF),
         "its vendor and pixmap formats run past its end"},
        {"more formats than sent", with(whole, offsetof(xcb_setup_t, pixmap_formats_len), 0xFF),
         "its vendor and pixmap formats run past its end"},
        {"more screens than sent", with(whole, offsetof(xcb_setup_t, roots_len), 3), "its screens run past its end"},
        {"the last screen cut short", cut(whole, screens + perScreen + sizeof(xcb_screen_t) - 1),
         "its screens run past its end"},
        {"more depths than sent", with(whole, lastDepth - 1, 2), "its depths run past its end"},
        {"more visuals than sent", with(whole, depth + offsetof(xcb_depth_t, visuals_len), 9),
         "its visuals run past its end"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const char* fault = setupFault(row.bytes);
        // No fault is null on both sides and becomes an empty string, so one exact comparison
        // serves good and bad rows.
        EXPECT_EQ(fault ? std::string(fault) : "", row.fault ? std::string(row.fault) : "");
    }
}

}  // namespace
}  // namespace toolbox
