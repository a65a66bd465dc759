// The X screen's scale: GDK_SCALE when it is a whole number above 0, else the resource
// database's Xft.dpi over 96 as it is (never under 1), else 1.
#include <gtest/gtest.h>

#include <optional>

#include "host/x11/ServerQuestions.h"

namespace toolbox {
namespace {

struct Case {
    const char* gdkScale;  // null: unset
    const char* resources;
    double factor;
};

TEST(ScaleChoiceTest, TakesGdkScaleThenXftDpiThenOne) {
    const Case cases[] = {
        {nullptr, "", 1},
        {nullptr, "Xft.dpi:\t96\n", 1},
        // Fractional, as the desktop's toolkits draw it: not rounded to a whole step.
        {nullptr, "Xft.dpi:\t120\n", 1.25},
        {nullptr, "Xft.dpi:\t144\n", 1.5},
        {nullptr, "Xft.dpi:\t168\n", 1.75},
        {nullptr, "Xft.dpi:\t192\n", 2},
        {nullptr, "Xft.dpi:\t100.8\n", 1.05},
        {nullptr, "Xft.dpi:\t288.0\n", 3},
        {nullptr, "Xft.dpi:\t48\n", 1},  // never under 1
        // Among other resources, spaced either way, with or without the last newline.
        {nullptr, "*customization:\t-color\nXft.antialias:\t1\nXft.dpi:  192  \nXft.hinting:\t1\n", 2},
        {nullptr, "Xft.dpi:192", 2},
        // The database's later line wins; a comment or another resource is not Xft.dpi.
        {nullptr, "Xft.dpi:\t96\nXft.dpi:\t192\n", 2},
        {nullptr, "!Xft.dpi:\t192\nXft.dpiX:\t192\nXterm.Xft.dpi:\t192\n", 1},
        // What is not a positive number is not a dpi.
        {nullptr, "Xft.dpi:\tbig\n", 1},
        {nullptr, "Xft.dpi:\t-192\n", 1},
        {nullptr, "Xft.dpi:\t192dpi\n", 1},
        {nullptr, "Xft.dpi:\n", 1},
        // GDK_SCALE comes first when it is a positive whole number, and is ignored otherwise.
        {"2", "", 2},
        {"3", "Xft.dpi:\t96\n", 3},
        {"1", "Xft.dpi:\t192\n", 1},
        {"0", "Xft.dpi:\t192\n", 2},
        {"-2", "", 1},
        {"1.5", "Xft.dpi:\t192\n", 2},
        {"1.5", "Xft.dpi:\t144\n", 1.5},
        {"2", "Xft.dpi:\t144\n", 2},
        {"two", "", 1},
        {"", "Xft.dpi:\t192\n", 2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(chooseScale(c.gdkScale, c.resources).factor(), c.factor)
            << "GDK_SCALE=" << (c.gdkScale ? c.gdkScale : "(unset)") << " resources \"" << c.resources << '"';
}

// Xft.dpi is asked of the database as Xft asks it, by the resource rules: every pattern that
// matches the name "Xft.dpi" gives it (the most specific wins), and one for another program
// or another resource gives nothing.
TEST(ScaleChoiceTest, XftDpiIsReadByTheResourceRules) {
    const struct {
        const char* resources;
        std::optional<double> dpi;
    } cases[] = {
        {"Xft.dpi: 144\n", 144},
        {"*dpi: 144\n", 144},
        {"Xft*dpi: 144\n", 144},
        {"*.dpi: 144\n", 144},
        {"?.dpi: 144\n", 144},
        {"Xft.*.dpi: 144\n", 144},
        {"*.*dpi: 144\n", 144},
        {"*Xft.dpi: 144\n", 144},
        {"Xft.Dpi: 144\n", std::nullopt},
        {"Foo.dpi: 144\n", std::nullopt},
        {"Xft.dpi.x: 144\n", std::nullopt},
        {"Foo*dpi: 144\n", std::nullopt},
        {"*Foo.dpi: 144\n", std::nullopt},
        {"Xft.Foo: 144\n", std::nullopt},
        {"! Xft.dpi: 144\n", std::nullopt},
        {"Xft.dpi.: 144\n", std::nullopt},
        {"Xft..dpi: 144\n", 144},
        // A directive is not followed: any client may write the database, and a FIFO named
        // there would block the reading for ever.
        {"#include \"/dev/stdin\"\n", std::nullopt},
        {"Xft.dpi: 120\n  #include \"/dev/stdin\"\n", 120},
        // A value continued on the next line, whatever that line begins with.
        {"Xft.dpi: 1\\\n#44\n", std::nullopt},
        {"Xft.dpi: 1\\\n44\n", 144},
        // The more specific binding wins whatever the order.
        {"Xft.dpi: 192\n*dpi: 144\n", 192},
        {"*dpi: 144\nXft.dpi: 192\n", 192},
        {"*dpi: 144\nXft*dpi: 120\n", 120},
    };
    for (const auto& c : cases) EXPECT_EQ(resourceDpi(c.resources), c.dpi) << '"' << c.resources << '"';
}

}  // namespace
}  // namespace toolbox
