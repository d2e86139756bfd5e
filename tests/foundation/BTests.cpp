/*
 * Checks the settings that B hands out for the current host: one JSON asset is loaded on demand,
 * its parts are reached through the same object, and a missing asset gives null. The fixture pairs
 * a host with a temporary asset directory, and its tests write the file, install the resources,
 * then ask. The last test reads the real assets instead and needs an environment variable to find
 * them.
 */
#include "foundation/B.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/scene/JsonResources.h"
#include "foundation/RegisterFoundationComponents.h"
#include "support/TestHost.h"

namespace {

class BTest : public ::testing::Test {
protected:
    // Not part of SetUp, so that a test can put its file in place before the resources are
    // installed.
    void Install() {
        Zorvan::RegisterFoundationComponents(t_.Registry());
        engine::JsonResources::Install(t_.host, assets_.Root());
    }

    test::TestHost t_;
    test::TempAssets assets_;
};

TEST_F(BTest, LoadsTheSettingsAssetOnceAndHandsOutItsParts) {
    assets_.Write("Settings.json", R"({
        // both parts nested in the one file
        "GameSettings": { "EnumMeasurementSystem": "Mile", "AvailableVehicles": [] },
        "ResourcesSettings": {}
    })");
    Install();

    Zorvan::GameBalance::Settings* settings = Zorvan::B::Settings();
    ASSERT_NE(settings, nullptr) << ::testing::PrintToString(t_.Errors());
    // The same pointer twice means the asset was not parsed again.
    EXPECT_EQ(Zorvan::B::Settings(), settings);
    ASSERT_EQ(Zorvan::B::GameSettings(), &settings->GameSettings);
    EXPECT_EQ(Zorvan::B::ResourcesSettings(), &settings->ResourcesSettings);
    EXPECT_EQ(Zorvan::B::GameSettings()->EnumMeasurementSystem, Zorvan::MeasurementSystem::Mile);
    EXPECT_TRUE(Zorvan::B::GameSettings()->AvailableVehicles.empty());
    EXPECT_TRUE(Zorvan::B::ResourcesSettings()->DefaultGroundDetection.Empty());
    EXPECT_TRUE(t_.Errors().empty());
}

TEST_F(BTest, WithoutASettingsAssetEverythingIsNoneAndSaidOnce) {
    Install();
    EXPECT_EQ(Zorvan::B::Settings(), nullptr);
    EXPECT_EQ(Zorvan::B::GameSettings(), nullptr);
    EXPECT_EQ(Zorvan::B::ResourcesSettings(), nullptr);
    // Three lookups failed but one error was logged, so a failed load must not be reported anew by
    // each accessor.
    EXPECT_EQ(t_.Errors().size(), 1u) << ::testing::PrintToString(t_.Errors());
}

TEST_F(BTest, EachHostLoadsItsOwnSettings) {
    assets_.Write("Settings.json", R"({"GameSettings": {"EnumMeasurementSystem": "Mile"}})");
    Install();
    ASSERT_NE(Zorvan::B::GameSettings(), nullptr);
    {
        test::TestHost other;  // current while it lives, and without resources
        EXPECT_EQ(Zorvan::B::Settings(), nullptr);
    }
    // The first host is current again, and the null found under the other one must not have
    // replaced its settings.
    ASSERT_NE(Zorvan::B::GameSettings(), nullptr);
    EXPECT_EQ(Zorvan::B::GameSettings()->EnumMeasurementSystem, Zorvan::MeasurementSystem::Mile);
}

TEST(B, TheShippedSettingsLoad) {
    const char* source = std::getenv("ZORVAN_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "ZORVAN_SOURCE_DIR is not set";
    test::TestHost t;
    Zorvan::RegisterFoundationComponents(t.Registry());
    engine::JsonResources::Install(t.host, std::filesystem::path(source) / "assets");
    EXPECT_NE(Zorvan::B::GameSettings(), nullptr) << ::testing::PrintToString(t.Errors());
}

}  // namespace
