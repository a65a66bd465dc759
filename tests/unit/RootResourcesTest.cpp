// The resource database's text is taken from the GetProperty reply only as far as the reply
// holds it: its value length is the server's word.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <string>
#include <vector>

#include "host/x11/ServerQuestions.h"
#include "unit/WireBytes.h"

namespace toolbox {
namespace {

std::vector<uint8_t> reply(uint32_t valueLength, const std::string& value) {
    std::vector<uint8_t> bytes;
    xcb_get_property_reply_t head{};
    head.response_type = 1;
    head.format = 8;
    head.type = XCB_ATOM_STRING;
    head.value_len = valueLength;
    append(bytes, head);
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
}

TEST(RootResources, TheTextLiesWithinTheReply) {
    const std::string db = "Xft.dpi:\t192\n";
    struct Row {
        const char* reply;
        std::vector<uint8_t> bytes;
        std::string text;
    } const rows[]{
        {"as sent", reply(uint32_t(db.size()), db), db},
        {"padded", reply(uint32_t(db.size()), db + std::string(3, '\0')), db},
        {"empty", reply(0, ""), ""},
        {"one byte past", reply(uint32_t(db.size() + 1), db), ""},
        {"2^32-1 bytes", reply(0xFFFFFFFF, db), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reply);
        EXPECT_EQ(propertyText(row.bytes), row.text);
    }
}

}  // namespace
}  // namespace toolbox
