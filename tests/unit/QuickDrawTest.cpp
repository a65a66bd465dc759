#include "Fixture.h"

TEST_F(ToolboxTest, SetRectTakesLeftTopRightBottom) {
    Rect r;
    SetRect(&r, 1, 2, 3, 4);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
}
