/*
 * Checks how a Keyboard turns key codes into Toolbox characters and modifiers, using real xkb
 * keymaps for several layouts. The table-driven test plays both sides of a display connection: one
 * xkb state takes the key presses, and its serialized masks are then passed to the keyboard, which
 * translates a single further key. The other tests cover a keyboard that has no keymap yet and one
 * that gets its keymap as text. A keymap must be set before masks or keys can mean anything, and
 * xkb objects are wrapped by the keyboard's own() as soon as they are made.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Fixture.h"
#include "host/Keyboard.h"

using toolbox::HostModifiers;
using toolbox::Keyboard;
using toolbox::KeyInput;
using toolbox::XkbKeymap;
using toolbox::XkbState;

namespace {

// Compiles the keymap in the keyboard's own xkb context. The result is empty if the layouts cannot
// be compiled, so callers check it before use.
XkbKeymap keymapOf(Keyboard& keyboard, const char* layouts) {
    const xkb_rule_names names{"evdev", "pc105", layouts, "", ""};
    return keyboard.own(xkb_keymap_new_from_names(keyboard.context(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

// Finds a key by its place on the board, not by what it types: AD01 is the same key on each
// layout, Q on a US one and A on a French one.
xkb_keycode_t keyNamed(xkb_keymap* keymap, const char* name) {
    const xkb_keycode_t key = xkb_keymap_key_by_name(keymap, name);
    EXPECT_NE(key, XKB_KEYCODE_INVALID) << name;
    return key;
}

struct KeyCase {
    const char* name;
    const char* layouts;
    // Counts from zero within layouts: with "us,ru", 1 selects the Russian one.
    xkb_layout_index_t lockedLayout;
    std::vector<const char*> held;
    const char* key;
    // Without a value, the key must give no input at all, and the modifiers below are not
    // compared.
    std::optional<uint8_t> character;
    HostModifiers modifiers;
};

// Found by GoogleTest through the type's namespace; a failing case is then printed by name and not
// as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

// The members come in the order command, option, shift.
constexpr HostModifiers kNone{}, kCommand{true, false, false}, kOption{false, true, false},
    kShift{false, false, true}, kCommandShift{true, false, true};

class KeyboardTranslates : public ::testing::TestWithParam<KeyCase> {};

// As a host does it: the server's own state takes the presses, the keyboard only the masks.
TEST_P(KeyboardTranslates, HeldKeysAndKeyGiveCharacterAndModifiers) {
    const KeyCase& c = GetParam();
    Keyboard keyboard;
    XkbKeymap keymap = keymapOf(keyboard, c.layouts);
    ASSERT_TRUE(keymap) << c.layouts;
    XkbState server = keyboard.own(xkb_state_new(keymap.get()));
    // The layout is locked before any key goes down, so that the held keys are already read in it.
    xkb_state_update_mask(server.get(), 0, 0, 0, 0, 0, c.lockedLayout);
    // Pressing is enough for a locking key too: CAPS leaves its modifier in the locked mask, LFSH
    // in the depressed one.
    for (const char* name : c.held) xkb_state_update_key(server.get(), keyNamed(keymap.get(), name), XKB_KEY_DOWN);
    const xkb_keycode_t key = keyNamed(keymap.get(), c.key);

    XkbState state = keyboard.own(xkb_state_new(keymap.get()));
    // setKeymap takes over the reference it is given, so it gets an additional one and keymap
    // stays usable here.
    keyboard.setKeymap(keyboard.own(xkb_keymap_ref(keymap.get())), std::move(state));
    // Modifiers and layout each travel in three parts, depressed, latched and locked. The keyboard
    // never sees the held keys themselves.
    keyboard.updateMask(xkb_state_serialize_mods(server.get(), XKB_STATE_MODS_DEPRESSED),
                        xkb_state_serialize_mods(server.get(), XKB_STATE_MODS_LATCHED),
                        xkb_state_serialize_mods(server.get(), XKB_STATE_MODS_LOCKED),
                        xkb_state_serialize_layout(server.get(), XKB_STATE_LAYOUT_DEPRESSED),
                        xkb_state_serialize_layout(server.get(), XKB_STATE_LAYOUT_LATCHED),
                        xkb_state_serialize_layout(server.get(), XKB_STATE_LAYOUT_LOCKED));

    const auto input = keyboard.translate(key, KeyInput::Phase::down);
    if (!c.character) {
        EXPECT_FALSE(input) << "gave character " << int(input->character);
        return;
    }
    ASSERT_TRUE(input) << "no character";
    EXPECT_EQ(int(input->character), int(*c.character));
    EXPECT_EQ(input->modifiers.command, c.modifiers.command);
    EXPECT_EQ(input->modifiers.option, c.modifiers.option);
    EXPECT_EQ(input->modifiers.shift, c.modifiers.shift);
}

// With Control held, a key whose layout has no Latin letter there falls back to one that does:
// AD01 gives q under Russian. A layout's own character wins where there is one, so AC01 gives q
// under French, and the German umlaut key keeps 0x8A. AltGr picks a level and does not count as
// option, unlike the left Alt. The case names become test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, KeyboardTranslates,
    ::testing::Values(
        // Command keys on any layout.
        KeyCase{"us_CtrlQ", "us", 0, {"LCTL"}, "AD01", 'q', kCommand},
        KeyCase{"ru_CtrlQ", "ru", 0, {"LCTL"}, "AD01", 'q', kCommand},
        KeyCase{"gr_CtrlQ_NotItsSemicolon", "gr", 0, {"LCTL"}, "AD01", 'q', kCommand},
        KeyCase{"usru_SecondLayout_CtrlQ", "us,ru", 1, {"LCTL"}, "AD01", 'q', kCommand},
        KeyCase{"usru_SecondLayout_SuperQ", "us,ru", 1, {"LWIN"}, "AD01", 'q', kCommand},
        KeyCase{"usru_SecondLayout_CtrlShiftSlash", "us,ru", 1, {"LCTL", "LFSH"}, "AB10", '?', kCommandShift},
        KeyCase{"fr_CtrlQ_WhereUsHasA", "fr", 0, {"LCTL"}, "AC01", 'q', kCommand},
        KeyCase{"fr_CtrlPeriod_IsShiftSemicolon", "fr", 0, {"LCTL", "LFSH"}, "AB08", '.', kCommandShift},
        KeyCase{"de_CtrlAUmlaut_KeepsItsLetter", "de", 0, {"LCTL"}, "AC11", 0x8A, kCommand},
        KeyCase{"ru_CtrlReturn", "ru", 0, {"LCTL"}, "RTRN", 0x0D, kCommand},
        // Levels and modifiers.
        KeyCase{"us_ShiftA", "us", 0, {"LFSH"}, "AC01", 'A', kShift},
        KeyCase{"us_CapsLockA", "us", 0, {"CAPS"}, "AC01", 'A', kNone},
        KeyCase{"us_AltA", "us", 0, {"LALT"}, "AC01", 'a', kOption},
        KeyCase{"de_AltGrQ_IsAt", "de", 0, {"RALT"}, "AD01", '@', kNone},
        // The Toolbox's character set.
        KeyCase{"de_AUmlaut", "de", 0, {}, "AC11", 0x8A, kNone},
        KeyCase{"fr_EAcute", "fr", 0, {}, "AE02", 0x8E, kNone},
        KeyCase{"ru_ShortI_HasNoCharacter", "ru", 0, {}, "AD01", std::nullopt, kNone},
        KeyCase{"de_DeadCircumflex_HasNoCharacter", "de", 0, {}, "TLDE", std::nullopt, kNone},
        KeyCase{"us_ShiftOnItsOwn_HasNoCharacter", "us", 0, {}, "LFSH", std::nullopt, kNone},
        // The keys with control codes.
        KeyCase{"Return", "us", 0, {}, "RTRN", 0x0D, kNone}, KeyCase{"KeypadEnter", "us", 0, {}, "KPEN", 0x03, kNone},
        KeyCase{"Escape", "us", 0, {}, "ESC", 0x1B, kNone}, KeyCase{"Tab", "us", 0, {}, "TAB", 0x09, kNone},
        KeyCase{"ShiftTab", "us", 0, {"LFSH"}, "TAB", 0x09, kShift},
        KeyCase{"BackSpace", "us", 0, {}, "BKSP", 0x08, kNone}, KeyCase{"Delete", "us", 0, {}, "DELE", 0x7F, kNone},
        KeyCase{"Left", "us", 0, {}, "LEFT", 0x1C, kNone}, KeyCase{"Right", "us", 0, {}, "RGHT", 0x1D, kNone},
        KeyCase{"Up", "us", 0, {}, "UP", 0x1E, kNone}, KeyCase{"Down", "us", 0, {}, "DOWN", 0x1F, kNone}),
    caseName);

// Keys may arrive before the first keymap does, so translating, repeating and reading modifiers
// must all work without one and yield nothing.
TEST(Keyboard, WithoutAKeymapNoKeyGivesAnything) {
    Keyboard keyboard;
    for (xkb_keycode_t key = 8; key < 256; ++key) EXPECT_FALSE(keyboard.translate(key, KeyInput::Phase::down)) << key;
    EXPECT_FALSE(keyboard.repeats(38));
    EXPECT_FALSE(keyboard.modifiers().command);
}

// The text form, as a Wayland compositor shares it: NUL-terminated, its size counting the NUL.
TEST(Keyboard, TakesAKeymapAsText) {
    Keyboard keyboard;
    const XkbKeymap de = keymapOf(keyboard, "de");
    ASSERT_TRUE(de);
    // xkb returns the text in memory from malloc, which the caller must release with free.
    const std::unique_ptr<char, decltype(&free)> text(xkb_keymap_get_as_string(de.get(), XKB_KEYMAP_FORMAT_TEXT_V1),
                                                      &free);
    ASSERT_TRUE(text);
    ASSERT_TRUE(keyboard.setKeymap(std::string_view(text.get(), strlen(text.get()) + 1)));
    // The code is looked up in the original keymap but used on the keyboard's parsed copy, which
    // works because the text form keeps the key codes.
    const xkb_keycode_t aUmlaut = keyNamed(de.get(), "AC11");
    ASSERT_TRUE(keyboard.translate(aUmlaut, KeyInput::Phase::down));
    EXPECT_EQ(keyboard.translate(aUmlaut, KeyInput::Phase::down)->character, 0x8A);
    EXPECT_TRUE(keyboard.repeats(aUmlaut));
    // The keymap itself says which keys repeat: a letter does, a Shift key does not.
    EXPECT_FALSE(keyboard.repeats(keyNamed(de.get(), "LFSH")));

    // Text that does not parse is refused before it replaces anything, so the German keymap goes
    // on translating.
    EXPECT_FALSE(keyboard.setKeymap("xkb_keymap { this is no keymap"));
    ASSERT_TRUE(keyboard.translate(aUmlaut, KeyInput::Phase::down)) << "the keymap that was there stays";
    EXPECT_EQ(keyboard.translate(aUmlaut, KeyInput::Phase::down)->character, 0x8A);
}

}  // namespace
