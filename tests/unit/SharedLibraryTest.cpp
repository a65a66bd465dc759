#include <gtest/gtest.h>

#include <string>

#include "core/SharedLibrary.h"

namespace {

// A library that is not there, and a function a library lacks, are each one line naming them.
TEST(SharedLibrary, SaysWhatCannotBeLoaded) {
    std::string cause;
    EXPECT_FALSE(toolbox::SharedLibrary::open("libbarslide-none.so.7", cause));
    EXPECT_EQ(cause.find("cannot load libbarslide-none.so.7: "), 0u) << cause;
    EXPECT_EQ(cause.find('\n'), std::string::npos) << cause;

    const auto libm = toolbox::SharedLibrary::open("libm.so.6", cause);
    ASSERT_TRUE(libm) << cause;
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(libm->find(cosine, "cos", cause)) << cause;
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_FALSE(libm->find(cosine, "barslide_none", cause));
    EXPECT_NE(cause.find("libm.so.6 has no barslide_none"), std::string::npos) << cause;
}

}  // namespace
