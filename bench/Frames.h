// The two frames the program's own frame is weighed against: the same drawing flushed the
// naive way (the whole window), and the floor (the same pixels filled and copied with plain
// memset and memcpy, nothing else).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <Toolbox.h>

namespace bench {

// The bars' position and the band last drawn, moved as the program moves them.
struct Motion {
    int32_t i = 0;
    int32_t step = 15;
    int32_t prevLeft = 0, prevRight = 0;  // empty before the first frame
    std::optional<int32_t> prevI;         // where the bars were drawn last, none before the first frame

    void advance(int32_t right);
};

// The program's frame, but flushing the whole window's port instead of the band.
class WholeWindowFrame {
public:
    explicit WholeWindowFrame(WindowRef window);
    ~WholeWindowFrame();
    void draw();

private:
    WindowRef window_;
    RgnHandle whole_;
    Motion motion_;
};

// The pixels a frame changes, and nothing else: of each bar, the strip it leaves filled black
// and the strip it takes filled white (the first frame: the bars), each copied to the screen,
// row by row.
class FloorFrame {
public:
    FloorFrame(int width, int height);
    void draw();

private:
    void fill(int32_t left, int32_t right, int value);
    void copy(int32_t left, int32_t right);
    void change(int32_t left, int32_t right, int value);

    int width_, height_;
    std::vector<uint32_t> port_, screen_;
    Motion motion_;
};

}  // namespace bench
