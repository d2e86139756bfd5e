/*
 * Loads input maps through the JSON resources and checks both outcomes: the map in the source tree
 * has the listed names and answers to keys, while a faulty one is refused and leaves the earlier
 * axes in place. In both tests the asset types are registered and the resources installed before
 * the axes are loaded.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/scene/JsonResources.h"
#include "host/input/Input.h"
#include "host/input/RegisterInputAssets.h"
#include "support/TestHost.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(InputMap, TheShippedMapHasEveryNameTheGameReads) {
    const char* source = std::getenv("ZORVAN_SOURCE_DIR");
    // Must come before the path is built, since a path made from a null pointer is undefined
    // behaviour.
    if (!source) GTEST_SKIP() << "ZORVAN_SOURCE_DIR is not set";
    test::TestHost t;
    host::RegisterInputAssets(t.Registry());
    engine::JsonResources::Install(t.host, std::filesystem::path(source) / "assets");
    host::Input& input = t.host.Install(std::make_unique<host::Input>(t.host));
    ASSERT_TRUE(input.LoadAxes()) << ::testing::PrintToString(t.Errors());
    for (const char* name :
         {"Vertical", "Horizontal", "Pitch", "HandBrake", "Boost", "NextGear", "PrevGear", "ConnectTrailer",
          "ResetCar", "ChangeView", "SwitchLights", "LeftTurn", "RightTurn", "AlarmTurn"})
        EXPECT_TRUE(input.HasAxis(name)) << name;

    input.SetKey(host::KeyCode::W, true);
    input.SetKey(host::KeyCode::Space, true);
    // One frame only: GetButtonDown holds just for the frame in which the button goes down.
    t.Frame();
    EXPECT_GT(input.GetAxis("Vertical"), 0);
    EXPECT_TRUE(input.GetButtonDown("HandBrake"));
    EXPECT_TRUE(t.Errors().empty()) << ::testing::PrintToString(t.Errors());
}

TEST(InputMap, ABadEntryIsReportedWhereItIsAndKeepsTheOldMap) {
    test::TempAssets assets;
    assets.Write("input.json", R"({
    "Axes": [
        {"Name": "Vertical", "Positive": "UpArow"}
    ]
})");
    test::TestHost t;
    host::RegisterInputAssets(t.Registry());
    engine::JsonResources::Install(t.host, assets.Root());
    host::Input& input = t.host.Install(std::make_unique<host::Input>(t.host));
    host::InputAxisConfig old;
    old.Name = "Old";
    input.SetAxes({old});
    EXPECT_FALSE(input.LoadAxes("input"));
    EXPECT_THAT(t.Errors(),
                ElementsAre(HasSubstr(assets.Path("input.json") +
                                      ":3:42: InputSettings.Axes[0].Positive: unknown KeyCode 'UpArow'")));
    EXPECT_TRUE(input.HasAxis("Old"));
}

}  // namespace
