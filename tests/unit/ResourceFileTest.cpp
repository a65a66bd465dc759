/*
 * Feeds JSON resource texts to the parser and checks what comes out. One valid text goes through
 * ResourceManager, and its menu bar, menu, alert and icon are looked up by number. A table of
 * faulty texts then goes through the same load, with a part of the expected error message beside
 * each. A last table goes straight to ResourceFile::parse with texts that sit exactly on a limit.
 * Small builders wrap a fragment in the least file around it, so that a row shows little but the
 * point it tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Fixture.h"
#include "resources/ResourceManager.h"

using toolbox::ResourceFile;
using toolbox::ResourceManager;

namespace {

// The callers pass an element with its comma at the end and add a last one without it, since JSON
// allows no trailing comma: 64 copies plus one make a list of 65. With n at 0 the result is empty.
std::string repeated(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// The items go in as raw JSON, neither quoted nor checked, so a row can pass broken ones; an empty
// string gives a menu with no items. The tables find this menu again under number 5.
std::string menuWith(const std::string& items) {
    return R"({"menus":[{"id":5,"title":"M","items":[)" + items + "]}]}";
}

// Bounds must be a whole JSON object, such as kBox, while items is the inside of an array and may
// be empty.
std::string alertWith(const std::string& bounds, const std::string& items) {
    return R"({"alerts":[{"id":7,"bounds":)" + bounds + R"(,"items":[)" + items + "]}]}";
}

// An alert 50 high and 100 wide; the rows for items that reach outside count on these numbers. It
// has to stand above kValid, whose initialiser reads it: strings at namespace scope in one file
// are built in the order they are defined.
const std::string kBox = R"({"top":0,"left":0,"bottom":50,"right":100})";

// One resource of each kind, tied together as the parser demands: bar 1 names menu 5, which the
// file defines. The tests look up the numbers 1, 5, 7 and 9, so a change here has to be made there
// too.
const std::string kValid =
    R"({"menuBars":[{"id":1,"menus":[5]}],
        "menus":[{"id":5,"title":"M","items":[{"text":"A","key":"a"},{"separator":true},{"text":"B","enabled":false}]}],
        "alerts":[{"id":7,"bounds":)" +
    kBox + R"(,"items":[{"kind":"button","text":"OK","bounds":{"top":10,"left":10,"bottom":30,"right":90}}]}],
        "icons":[{"id":9,"rows":["#..","##."]}]})";

// Rows carry their own quotes, which lets a caller pass a bare 7 as a row that is not text.
std::string iconWith(const std::string& rows) { return R"({"icons":[{"id":9,"rows":[)" + rows + "]}]}"; }

}  // namespace

TEST(ResourceFile, ValidFileGivesEveryResource) {
    ResourceManager resources;
    std::string error;
    // Later checks follow pointers into the loaded resources, so a failed load has to stop the
    // test here and show its reason.
    ASSERT_TRUE(resources.load(kValid, error)) << error;
    ASSERT_NE(resources.menuBar(1), nullptr);
    EXPECT_EQ(*resources.menuBar(1), std::vector<SInt16>{5});
    const auto* menu = resources.menu(5);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 3u);
    EXPECT_EQ(menu->items[0].key, 'a');
    EXPECT_TRUE(menu->items[1].separator());
    EXPECT_FALSE(menu->items[2].enabled);
    const auto* alert = resources.alert(7);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->bounds.right, 100);
    ASSERT_EQ(alert->items.size(), 1u);
    EXPECT_EQ(alert->items[0].kind, toolbox::AlertItemResource::Kind::button);
    EXPECT_EQ(alert->items[0].bounds.bottom, 30);
    // A number the file does not define gives null, not a neighbouring menu or an empty one.
    EXPECT_EQ(resources.menu(6), nullptr);
    const auto* icon = resources.icon(9);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 3);
    EXPECT_EQ(icon->height, 2);
    // Pixels run row by row from the top, '#' white and '.' black: "#.." gives W, B, B and "##."
    // gives W, W, B. Three columns by two rows also tell width from height if the two are swapped.
    constexpr uint32_t W = 0xFFFFFFFF, B = 0xFF000000;
    EXPECT_EQ(icon->pixels, (std::vector<uint32_t>{W, B, B, W, W, B}));
}

// A row of the rejection table, shown by name in the test's output.
struct BadFile {
    const char* name;
    std::string text;
    const char* says;  // a part of the error message
};

// GoogleTest finds this by the argument's type, so it must stay in BadFile's namespace. Without it
// a failure would dump the row's contents instead of its name.
void PrintTo(const BadFile& file, std::ostream* os) { *os << file.name; }

class ResourceFileRejects : public ::testing::TestWithParam<BadFile> {};

TEST_P(ResourceFileRejects, WithAReasonAndKeepsNothing) {
    ResourceManager resources;
    std::string error;
    // The valid file goes in first so that there is something to lose. On a fresh manager the null
    // checks below would pass even if a failed load left the old resources in place.
    ASSERT_TRUE(resources.load(kValid, error)) << error;
    EXPECT_FALSE(resources.load(GetParam().text, error));
    // Only a part is compared, often with the path of the faulty field, so the wording around it
    // may change. It still shows that the file was refused for the intended fault and not for
    // another.
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    EXPECT_EQ(resources.menuBar(1), nullptr);
    EXPECT_EQ(resources.menu(5), nullptr);
    EXPECT_EQ(resources.alert(7), nullptr);
    EXPECT_EQ(resources.icon(9), nullptr);
}

// Counted rows go one past the limit: 64 items plus one, 32 menus plus one, a text of 256
// characters. The 33 menus share number 1, so the count must be refused before the duplicate is.
// DeepNesting is about 60,000 bytes, under the 65,536 allowed, so that depth and not size rejects
// it. In ControlCharacter the raw string keeps the backslash, and the line break appears only once
// JSON decodes it. ItemPastAlertRight ends at 101 in an alert 100 wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceFileRejects,
    ::testing::Values(
        BadFile{"Empty", "", "unexpected end of input"},
        BadFile{"Truncated", kValid.substr(0, kValid.size() / 2), "parse error"},
        BadFile{"NotAnObject", "[1,2]", "the file: expected an object"},
        BadFile{"UnknownField", R"({"menu":[]})", "unknown field \"menu\""},
        BadFile{"IdAsString", R"({"menus":[{"id":"5","title":"M","items":[]}]})", "menus[0].id: expected a whole"},
        BadFile{"IdOutOfRange", R"({"menus":[{"id":40000,"title":"M","items":[]}]})", "menus[0].id"},
        BadFile{"HugeUnsignedId", R"({"menus":[{"id":18446744073709551615,"title":"M","items":[]}]})", "menus[0].id"},
        BadFile{"FractionalId", R"({"menus":[{"id":5.5,"title":"M","items":[]}]})", "menus[0].id"},
        BadFile{"MissingTitle", R"({"menus":[{"id":5,"items":[]}]})", "missing field \"title\""},
        BadFile{"ItemsNotArray", R"({"menus":[{"id":5,"title":"M","items":{}}]})", "items: expected an array"},
        BadFile{"TooManyItems", menuWith(repeated(R"({"text":"x"},)", 64) + R"({"text":"x"})"), "more than 64"},
        BadFile{"TooManyMenus", R"({"menus":[)" + repeated(R"({"id":1,"title":"M","items":[]},)", 32) +
                                    R"({"id":1,"title":"M","items":[]}]})",
                "more than 32"},
        BadFile{"LongText", menuWith(R"({"text":")" + std::string(256, 'x') + R"("})"), "longer than 255"},
        BadFile{"EmptyText", menuWith(R"({"text":""})"), "empty text"},
        BadFile{"ControlCharacter", menuWith(R"({"text":"a\nb"})"), "control character"},
        BadFile{"KeyTwoCharacters", menuWith(R"({"text":"A","key":"ab"})"), "key: expected one printable"},
        BadFile{"KeyNumber", menuWith(R"({"text":"A","key":7})"), "key: expected one printable"},
        BadFile{"EnabledNotBoolean", menuWith(R"({"text":"A","enabled":1})"), "expected true or false"},
        BadFile{"SeparatorWithText", menuWith(R"({"separator":true,"text":"A"})"), "no other fields"},
        BadFile{"DuplicateMenu", R"({"menus":[{"id":5,"title":"M","items":[]},{"id":5,"title":"N","items":[]}]})",
                "menus[1].id: number used twice"},
        BadFile{"BarNamesMissingMenu", R"({"menuBars":[{"id":1,"menus":[9]}]})", "menuBars[0].menus[0]: no menu 9"},
        BadFile{"BarNamesMenuTwice",
                R"({"menus":[{"id":5,"title":"M","items":[]}],"menuBars":[{"id":1,"menus":[5,5]}]})", "twice"},
        BadFile{"EmptyAlertBounds", alertWith(R"({"top":0,"left":0,"bottom":0,"right":100})", ""),
                "bounds: empty rectangle"},
        BadFile{"AbsurdAlertSize", alertWith(R"({"top":0,"left":0,"bottom":50,"right":100000})", ""),
                "bounds.right"},
        BadFile{"ItemOutsideAlert",
                alertWith(kBox, R"({"kind":"text","text":"t","bounds":{"top":0,"left":0,"bottom":60,"right":10}})"),
                "reaches outside the alert"},
        BadFile{"ItemPastAlertRight",
                alertWith(kBox, R"({"kind":"button","text":"t","bounds":{"top":0,"left":90,"bottom":20,"right":101}})"),
                "items[0].bounds: reaches outside the alert"},
        BadFile{"UnknownItemKind",
                alertWith(kBox, R"({"kind":"icon","text":"t","bounds":{"top":0,"left":0,"bottom":6,"right":10}})"),
                "kind: expected"},
        BadFile{"IconWithoutRows", iconWith(""), "icons[0].rows: no rows"},
        BadFile{"IconRowNotText", iconWith("7"), "icons[0].rows[0]: expected a string"},
        BadFile{"IconRowEmpty", iconWith(R"("")"), "rows[0]: expected 1 to 64 pixels"},
        BadFile{"IconTooWide", iconWith('"' + std::string(65, '#') + '"'), "rows[0]: expected 1 to 64 pixels"},
        BadFile{"IconTooTall", iconWith(repeated(R"("#",)", 64) + R"("#")"), "rows: more than 64"},
        BadFile{"IconRowsUneven", iconWith(R"("##","#")"), "rows[1]: not as wide as the first row"},
        BadFile{"IconUnknownPixel", iconWith(R"("#x")"), "rows[0]: expected only '#' (white) and '.' (black)"},
        BadFile{"IconUnknownField", R"({"icons":[{"id":9,"rows":["#"],"mask":["#"]}]})", "unknown field \"mask\""},
        BadFile{"DuplicateIcon", R"({"icons":[{"id":9,"rows":["#"]},{"id":9,"rows":["."]}]})",
                "icons[1].id: number used twice"},
        BadFile{"DeepNesting", R"({"menus":)" + std::string(30000, '[') + std::string(30000, ']') + "}",
                "nested deeper than 8"},
        BadFile{"NestedDeeperThanAllowed", R"({"menus":)" + std::string(20, '[') + std::string(20, ']') + "}",
                "nested deeper than 8"},
        BadFile{"TooLarge", std::string(ResourceFile::kMaxBytes + 1, ' '), "larger than 65536 bytes"},
        BadFile{"InvalidUtf8", menuWith("{\"text\":\"\xff\"}"), "parse error"}),
    caseName);

namespace {

// `count` menus numbered 1 up, each with no items, as entries of "menus".
std::string menusNumbered(size_t count) {
    // Numbers must differ because a number used twice is refused, so repeated() would not do for a
    // file that has to load.
    std::string menus;
    for (size_t id = 1; id <= count; ++id)
        menus += (id > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + R"(,"title":"M","items":[]})";
    return menus;
}

// Gives "1,2,3" for 3, the inside of a bar's menu list. They match the numbers menusNumbered
// gives, as a bar may name only menus that exist, and none twice.
std::string idsUpTo(size_t count) {
    std::string ids;
    for (size_t id = 1; id <= count; ++id) ids += (id > 1 ? "," : "") + std::to_string(id);
    return ids;
}

// A text that just fits, with the way to measure it once parsed.
struct AtTheLimit {
    const char* name;
    std::string text;
    // Reads the measured amount from the parsed file. The lookups use at(), which throws if the
    // entry is absent, so a lost menu or alert fails the test.
    std::function<size_t(const ResourceFile&)> count;
    // Mostly one of the parser's own constants, while many of the texts are built from plain
    // numbers such as 63 + 1. Changing such a constant means changing its text as well.
    size_t limit;
};

// Keeps the output to the name; the text of one row is 65,536 bytes long.
void PrintTo(const AtTheLimit& file, std::ostream* os) { *os << file.name; }

class ResourceFileTakes : public ::testing::TestWithParam<AtTheLimit> {};

}  // namespace

// Each limit is the most a file may hold, not the least it may not: a file that reaches it
// exactly loads whole.
TEST_P(ResourceFileTakes, AFileThatReachesALimitExactly) {
    std::string error;
    // Parsed without a manager, because the counts need the whole maps and not lookups by number.
    const auto file = ResourceFile::parse(GetParam().text, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(GetParam().count(*file), GetParam().limit);
}

// ItemsOfAnAlert puts 16 items on the same small rectangle, which is allowed as long as it lies
// within the alert. Bytes pads a 55-byte file with spaces up to kMaxBytes: they count towards the
// size but add nothing to the JSON, so its check is that the one menu is there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceFileTakes,
    ::testing::Values(
        AtTheLimit{"ItemsOfAMenu", menuWith(repeated(R"({"text":"x"},)", 63) + R"({"text":"x"})"),
                   [](const ResourceFile& f) { return f.menus.at(5).items.size(); }, ResourceFile::kMaxItems},
        AtTheLimit{"Menus", R"({"menus":[)" + menusNumbered(ResourceFile::kMaxMenus) + "]}",
                   [](const ResourceFile& f) { return f.menus.size(); }, ResourceFile::kMaxMenus},
        AtTheLimit{"MenusOfABar",
                   R"({"menus":[)" + menusNumbered(16) + R"(],"menuBars":[{"id":1,"menus":[)" + idsUpTo(16) + "]}]}",
                   [](const ResourceFile& f) { return f.menuBars.at(1).size(); }, ResourceFile::kMaxMenusInBar},
        AtTheLimit{"Text", menuWith(R"({"text":")" + std::string(255, 'x') + R"("})"),
                   [](const ResourceFile& f) { return f.menus.at(5).items.at(0).text.size(); }, ResourceFile::kMaxText},
        AtTheLimit{"ItemsOfAnAlert",
                   alertWith(kBox, repeated(R"({"kind":"text","text":"t","bounds":{"top":0,"left":0,"bottom":6,"right":10}},)", 15) +
                                       R"({"kind":"text","text":"t","bounds":{"top":0,"left":0,"bottom":6,"right":10}})"),
                   [](const ResourceFile& f) { return f.alerts.at(7).items.size(); }, ResourceFile::kMaxAlertItems},
        AtTheLimit{"AlertSize", alertWith(R"({"top":0,"left":0,"bottom":2048,"right":2048})", ""),
                   [](const ResourceFile& f) { return size_t(f.alerts.at(7).bounds.right); }, size_t(ResourceFile::kMaxAlertSize)},
        AtTheLimit{"IconRows", iconWith(repeated(R"("#",)", 63) + R"("#")"),
                   [](const ResourceFile& f) { return size_t(f.icons.at(9).height); }, ResourceFile::kMaxIconSize},
        AtTheLimit{"IconWidth", iconWith('"' + std::string(64, '#') + '"'),
                   [](const ResourceFile& f) { return size_t(f.icons.at(9).width); }, ResourceFile::kMaxIconSize},
        AtTheLimit{"Icons", R"({"icons":[{"id":1,"rows":["#"]},{"id":2,"rows":["#"]},{"id":3,"rows":["#"]},{"id":4,"rows":["#"]}]})",
                   [](const ResourceFile& f) { return f.icons.size(); }, ResourceFile::kMaxIcons},
        AtTheLimit{"Bytes", menuWith(R"({"text":"x"})") + std::string(ResourceFile::kMaxBytes - menuWith(R"({"text":"x"})").size(), ' '),
                   [](const ResourceFile& f) { return f.menus.size(); }, size_t(1)}),
    caseName);
