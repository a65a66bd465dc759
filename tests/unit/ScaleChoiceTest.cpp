// The X screen's scale: GDK_SCALE when it is a whole number above 0, else the resource
// database's Xft.dpi over 96 as it is (never under 1), else 1.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace toolbox
