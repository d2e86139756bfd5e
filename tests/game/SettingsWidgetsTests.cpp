/*
 * Tests the settings and menu widgets on a test host: the quality switch, the frame-rate cap
 * toggle, the frame counter and the menu. Components are wired up on nodes, frames are run so that
 * they start, and button clicks or key states then drive them. Results are read where a user or
 * the host would see them: in label text, host settings, stored preferences, active nodes and
 * loaded scenes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/FPSCounter.h"
#include "game/Menu.h"
#include "game/QualitySwitch.h"
#include "game/TargetFrameSwitch.h"
#include "host/core/Application.h"
#include "host/core/Prefs.h"
#include "host/input/Input.h"
#include "host/render/QualitySettings.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiText.h"
#include "support/TestHost.h"

namespace {

TEST(QualitySwitch, ClickWrapsAfterTheLastLevelAndStoresIt) {
    test::TestHost t;
    auto& quality = t.host.Statics<host::QualitySettings>();
    quality.SetLevels({{.Name = "Low"}, {.Name = "Mid"}, {.Name = "Top"}}, 1);
    // The stored 2 differs from the host's current level 1, so the check after the first frame
    // shows that the stored value wins.
    t.host.GetPrefs().SetInt("Quality", 2);
    host::Node& node = t.host.CreateNode("quality");
    auto* button = node.AddComponent<host::UiButton>();
    auto* text = t.host.CreateNode("label").AddComponent<host::UiText>();
    node.AddComponent<QualitySwitch>()->CurrentFpsText = text;
    t.Frame();
    EXPECT_EQ(quality.GetQualityLevel(), 2);
    EXPECT_EQ(text->Text, "Quality: Top");
    // From 2, the last of three levels, the click has to wrap to 0, and setting, preference and
    // label must all follow.
    button->OnClick.SafeInvoke();
    EXPECT_EQ(quality.GetQualityLevel(), 0);
    // The fallback of -1 cannot be confused with a stored level 0.
    EXPECT_EQ(t.host.GetPrefs().GetInt("Quality", -1), 0);
    EXPECT_EQ(text->Text, "Quality: Low");
}

TEST(QualitySwitch, NothingStoredStartsAtTheHostsLevel) {
    test::TestHost t;
    auto& quality = t.host.Statics<host::QualitySettings>();
    quality.SetLevels({{.Name = "Low"}, {.Name = "Mid"}, {.Name = "Top"}}, 1);
    auto* q = t.host.CreateNode("quality").AddComponent<QualitySwitch>();
    t.Frame();
    EXPECT_EQ(q->QualityIndex(), 1);
    // Starting at the host's level must not store it as if it had been chosen.
    EXPECT_FALSE(t.host.GetPrefs().HasKey("Quality"));
}

TEST(TargetFrameSwitch, StartsAtThePlatformCapAndToggles) {
    test::TestHost t;
    auto& app = t.host.Statics<host::Application>();
    // Starts away from 60, so the first check proves that the switch applied its own cap when it
    // started.
    app.SetTargetFrameRate(30);
    host::Node& node = t.host.CreateNode("fps");
    auto* button = node.AddComponent<host::UiButton>();
    auto* text = node.AddComponent<host::UiText>();
    node.AddComponent<TargetFrameSwitch>()->CurrentFpsText = text;
    t.Frame();
    EXPECT_EQ(app.TargetFrameRate(), 60);  // a desktop
    EXPECT_EQ(text->Text, "Max FPS: 60");
    button->OnClick.SafeInvoke();
    EXPECT_EQ(app.TargetFrameRate(), 30);
    EXPECT_EQ(text->Text, "Max FPS: 30");
    button->OnClick.SafeInvoke();
    EXPECT_EQ(app.TargetFrameRate(), 60);
}

TEST(FPSCounter, ShowsSixtyAboutEveryThirdOfASecondAtSixtyFrames) {
    test::TestHost t;
    host::Node& node = t.host.CreateNode("fps");
    auto* text = node.AddComponent<host::UiText>();
    auto* counter = node.AddComponent<FPSCounter>();
    t.host.GetTime().SetTimeScale(0.3f);  // slow motion changes nothing of the real frame rate
    std::vector<int> shownAt;
    for (int frame = 1; frame <= 120; ++frame) {
        t.host.Frame(1.0f / 60);
        // A count back at zero marks a frame on which the counter has just refreshed its text.
        if (counter->FpsCount == 0) {
            shownAt.push_back(frame);
            EXPECT_EQ(text->Text, "60") << frame;
        }
    }
    // Without this the loop below could pass by comparing nothing. The 120 frames are two seconds,
    // room for about six updates.
    ASSERT_GE(shownAt.size(), 5u);
    // Frame gaps become seconds: 19 frames are 0.317 s and 20 are 0.333 s, both within 0.02 of
    // 0.32.
    for (std::size_t i = 1; i < shownAt.size(); ++i)
        EXPECT_NEAR((shownAt[i] - shownAt[i - 1]) / 60.0, 0.32, 0.02);
}

TEST(Menu, EscapeTogglesTheMainMenuOnlyWhenItMayHide) {
    for (bool canHide : {false, true}) {
        test::TestHost t;
        auto* input = &t.host.Install(std::make_unique<host::Input>(t.host));
        host::Node& main = t.host.CreateNode("main");
        host::Node& help = t.host.CreateNode("help");
        auto* menu = t.host.CreateNode("menu").AddComponent<Menu>();
        menu->CanHideMainMenu = canHide;
        menu->MainParent = &main;
        menu->HelpTextGO = &help;
        // Run by hand once the fields are set, so the activity checked next comes from these
        // values.
        menu->Awake();
        EXPECT_EQ(main.ActiveSelf(), !canHide);
        EXPECT_TRUE(help.ActiveSelf());  // a desktop keeps the keyboard help
        input->SetKey(host::KeyCode::Escape, true);
        t.Frame();
        input->SetKey(host::KeyCode::Escape, false);
        t.Frame();
        // Both cases end with the menu shown, by different routes: when it may not hide it was
        // shown already and Escape leaves it, otherwise it began hidden and Escape opens it.
        EXPECT_EQ(main.ActiveSelf(), true) << canHide;
    }
}

TEST(Menu, ButtonsLoadTheirOwnScenes) {
    test::TestHost t;
    std::vector<std::string> loaded;
    t.host.SetSceneSource({"menu", "proving_ground", "circuit"}, [&](host::Host&, std::string_view name) {
        loaded.emplace_back(name);
        return true;
    });
    host::Node& node = t.host.CreateNode("menu");
    // The node stays inactive until ButtonScenes is filled, so the menu becomes active with its
    // buttons already listed.
    node.SetActive(false);
    auto* a = t.host.CreateNode("a").AddComponent<host::UiButton>();
    auto* b = t.host.CreateNode("b").AddComponent<host::UiButton>();
    auto* menu = node.AddComponent<Menu>();
    menu->ButtonScenes = {{a, {{}, "proving_ground"}}, {b, {{}, "circuit"}}};
    node.SetActive(true);
    b->OnClick.SafeInvoke();
    t.Frame();
    // Exactly one load, and the one paired with the clicked button; a frame runs first so that the
    // load can take place.
    EXPECT_EQ(loaded, std::vector<std::string>{"circuit"});
}

}  // namespace
