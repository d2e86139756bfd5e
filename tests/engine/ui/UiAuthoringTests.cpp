/*
 * Takes a JSON template all the way to a working interface. The template is written to a temporary
 * asset folder, instantiated through the resource service, and then driven frame by frame with a
 * touch and an animator parameter. Checks go from the loaded fields to layout, drawing, clicking
 * and animation, and later steps build on the state left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/JsonResources.h"
#include "host/core/Screen.h"
#include "host/input/Input.h"
#include "host/reflect/Resources.h"
#include "host/render/MeshRenderer.h"
#include "host/ui/Animator.h"
#include "host/ui/Canvas.h"
#include "host/ui/RegisterUiComponents.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiEventSystem.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "host/ui/UiText.h"
#include "support/TestHost.h"

namespace {

// A template with a canvas, a button with a label, and a lamp animator: everything a scene file
// can say about the toolkit reaches the components, and the instance works.
TEST(UiAuthoring, TemplatesBuildWorkingUi) {
    test::TempAssets assets;
    assets.Write("templates/hud.json", R"({
  "name": "Hud",
  "components": [{"type": "UiRect"}, {"type": "Canvas", "ReferenceResolution": [400, 300], "SortOrder": 2}],
  "children": [
    {"name": "Lights", "id": "lights",
     "components": [
       {"type": "UiRect", "AnchorMin": [1, 0], "AnchorMax": [1, 0], "Pivot": [1, 0],
        "AnchoredPosition": [-10, 10], "SizeDelta": [50, 40]},
       {"type": "UiImage", "Color": "#ff8000", "FillMethod": "Radial360", "FillOrigin": 2, "FillAmount": 0.5},
       {"type": "UiButton", "TargetGraphic": "lights", "PressedColor": [0.5, 0.5, 0.5], "FadeDuration": 0}
     ],
     "children": [
       {"name": "Label", "components": [
         {"type": "UiRect", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "SizeDelta": [0, 0]},
         {"type": "UiText", "Text": "Lights", "FontSize": 12, "Alignment": "MiddleCenter", "Wrap": true}
       ]}
     ]},
    {"name": "Lamp", "id": "lamp",
     "components": [
       {"type": "MeshRenderer"},
       {"type": "Animator",
        "Parameters": [{"Name": "LightIsOn"}],
        "States": [
          {"Name": "Off", "Tracks": [{"Target": "lamp", "ComponentType": "MeshRenderer", "Property": "_EmissionColor",
                                      "Type": "Color", "ColorValue": [0, 0, 0]}],
           "Transitions": [{"To": "On", "Conditions": [{"Parameter": "LightIsOn", "Value": true}]}]},
          {"Name": "On", "FadeTime": 0, "Tracks": [{"ComponentType": "MeshRenderer", "Property": "_EmissionColor",
                                      "Type": "Color", "ColorValue": [1, 1, 1]}],
           "Transitions": [{"To": "Off", "Conditions": [{"Parameter": "LightIsOn", "Value": false}]}]}
        ]}
     ]}
  ]
})");
    test::TestHost t;
    // The component types are registered before the template is instantiated, as its "type" names
    // have to be found in the registry. MeshRenderer is registered on its own line for the lamp.
    host::RegisterUiComponents(t.Registry());
    t.Registry().Register<host::MeshRenderer>("MeshRenderer");
    engine::JsonResources::Install(t.host, assets.Root());
    auto& input = t.host.Install(std::make_unique<host::Input>(t.host));
    t.host.Install(std::make_unique<host::UiSystem>(t.host));
    t.host.Install(std::make_unique<host::UiEventSystem>(t.host));
    t.host.Statics<host::Screen>().SetSize(800, 600);  // scale 2

    host::Node* hud = host::Instantiate(t.host, "hud");
    ASSERT_NE(hud, nullptr) << ::testing::PrintToString(t.Errors());
    host::Node& lights = *hud->Find("Lights");
    auto* button = lights.GetComponent<host::UiButton>();
    auto* image = lights.GetComponent<host::UiImage>();
    ASSERT_TRUE(button && image);
    // The template names the target by the id "lights", which has to resolve to the image on that
    // same node.
    EXPECT_EQ(button->TargetGraphic.Get(), image);
    EXPECT_EQ(hud->Find("Lights/Label")->GetComponent<host::UiText>()->Alignment,
              host::UiTextAnchor::MiddleCenter);
    int clicks = 0;
    auto sub = button->OnClick.Subscribe([&] { ++clicks; });

    t.Frame();
    // The rect is anchored to the bottom-right corner and everything is doubled by the scale. The
    // right edge is 10 units in and the width is 50, so x is 800 - 2 * (10 + 50) = 680, and y is 2
    // * 10 = 20.
    const host::Rect r = lights.GetComponent<host::UiRect>()->ScreenRect();
    EXPECT_FLOAT_EQ(r.x, 800 - 120);
    EXPECT_FLOAT_EQ(r.y, 20);
    const auto quads = t.host.Service<host::UiSystem>()->DrawList().Quads();
    ASSERT_EQ(quads.size(), 2u);  // half a radial fill from the top: two quadrants; no font: no text
    // The hex colour #ff8000 has 0x80 = 128 for green, hence 128 / 255, and alpha is 1 when left
    // out.
    EXPECT_EQ(quads[0].color, host::Color(1, 128.0f / 255, 0, 1));

    // The rect is 100 by 80 pixels, so the touch lands at 730, 60. FadeDuration 0 makes the
    // pressed tint complete within a single frame.
    input.SetTouch(0, r.Center());
    t.Frame();
    EXPECT_EQ(image->Tint(), host::Color(0.5f, 0.5f, 0.5f, 1));
    // The press has already been seen by one frame. Lifting the touch while still over the button
    // completes the click in the next.
    input.EndTouch(0);
    t.Frame();
    EXPECT_EQ(clicks, 1);

    auto* animator = hud->Find("Lamp")->GetComponent<host::Animator>();
    auto* renderer = hud->Find("Lamp")->GetComponent<host::MeshRenderer>();
    // Off is the first state listed in the template, and the animator is in it before any
    // parameter has been set.
    EXPECT_TRUE(animator->IsInState("Off"));
    animator->SetBool("LightIsOn", true);
    // One frame is enough to take the transition and write the colour, since On has FadeTime 0.
    // Its track names no Target, so it applies to the animator's own node, where the MeshRenderer
    // is.
    t.Frame();
    EXPECT_EQ(renderer->Properties().GetColor("_EmissionColor"), host::Color(1, 1, 1, 1));
    // Checked last so that it covers errors from loading, layout, input and animation alike.
    EXPECT_TRUE(t.Errors().empty()) << ::testing::PrintToString(t.Errors());
}

}  // namespace
