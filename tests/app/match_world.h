// A match as the game builds it, on the headless device: the program-wide resources loaded from the
// generated Media beside the game (for the real meshes and animation periods), the settings at their
// initial values, the generator seeded per match. Effects and settings are program-wide: each test
// leaves them as a new run has them.
#pragma once

#include "app/match.h"
#include "app/match_settings.h"
#include "effects/effect.h"
#include "platform/headless/headless_device.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <filesystem>

class MATCH_WORLD : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(VARDEK_BIN_DIR);
        device = CreateHeadlessDevice();
        resources = std::make_unique<MATCH_RESOURCES>(*device);
    }
    static void TearDownTestSuite()
    {
        resources.reset();
        EXPECT_EQ(device->LiveResources(), 0u) << "left on the device at the end of the program";
        device.reset();
        std::filesystem::current_path(previous);
    }
    ~MATCH_WORLD() override
    {
        unitLimitSetting = 30;
        unitGrowthSetting = 2;
    }
    // A new match of count sides on the map of seed.
    std::unique_ptr<MATCH> NewMatch(uint32_t seed, int32_t count, bool allComputer)
    {
        auto match = std::make_unique<MATCH>(device.get());
        SRand(seed);
        match->New(count, allComputer);
        return match;
    }

    static inline std::filesystem::path previous;
    static inline std::unique_ptr<DEVICE> device;
    static inline std::unique_ptr<MATCH_RESOURCES> resources;
};
