// The Toolbox on a headless host with a small menu bar of its own: menu 5 ("File") and
// menu 6 ("Edit"), in menu bar 1.
#pragma once

#include <string>

#include "Fixture.h"

inline SInt32 menuResult(SInt16 menu, SInt16 item) { return static_cast<SInt32>(menu) << 16 | item; }

class MenuTest : public ToolboxTest {
protected:
    static constexpr SInt16 kFile = 5, kEdit = 6;

    void SetUp() override {
        ToolboxTest::SetUp();
        std::string error;
        ASSERT_TRUE(toolbox::resourceManager().load(kResources, error)) << error;
    }


    void installBar() {
        Handle bar = GetNewMBar(1);
        ASSERT_NE(bar, nullptr);
        SetMenuBar(bar);
    }

private:
    static constexpr const char* kResources = R"({
      "menuBars": [{"id": 1, "menus": [5, 6]}],
      "menus": [
        {"id": 5, "title": "File", "items": [
          {"text": "Open", "key": "o"},
          {"separator": true},
          {"text": "Print", "key": "P", "enabled": false},
          {"text": "Close", "key": "W"}]},
        {"id": 6, "title": "Edit", "items": [
          {"text": "Copy", "key": "C"}]}]})";
};
