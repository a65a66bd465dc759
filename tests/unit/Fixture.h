// The Toolbox started afresh on a headless host for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Toolbox.h"
#include "core/Toolbox.h"
#include "host/HeadlessHost.h"

class ToolboxTest : public ::testing::Test {
protected:
    void startToolbox(int width, int height) {
        auto host = std::make_unique<toolbox::HeadlessHost>(width, height);
        host_ = host.get();
        toolbox::Toolbox::start(std::move(host));
    }
    void SetUp() override { startToolbox(640, 480); }

    toolbox::HeadlessHost& host() { return *host_; }

    static constexpr uint32_t kBlack = 0xFF000000u;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

private:
    toolbox::HeadlessHost* host_ = nullptr;
};
