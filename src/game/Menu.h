/*
 * Pairs buttons with scenes, can keep a main menu panel hidden, and stores a gamepad choice for
 * each of two players. Awake turns the pairs into click subscriptions, so a pair added to the list
 * afterwards gets no handler. The gamepad choices live in the host's prefs and not in members, so
 * each getter reads the store again.
 */
#pragma once

#include <tuple>
#include <vector>

#include "foundation/SceneField.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Prefs.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiButton.h"

// Buttons that load scenes, and a main menu Escape may hide.
class Menu : public host::Component {
public:
    struct ButtonScene {
        host::Ref<host::UiButton> Btn;
        Zorvan::SceneField Scene;

        static constexpr auto Fields() {
            return host::FieldList(ZORVAN_FIELD(ButtonScene, Btn), ZORVAN_FIELD(ButtonScene, Scene));
        }
    };

    std::vector<ButtonScene> ButtonScenes;
    // When true, MainParent starts hidden and Escape toggles it; when false, this component leaves
    // it alone.
    bool CanHideMainMenu = false;
    host::Ref<host::Node> MainParent;
    // Hidden on waking on touch platforms.
    host::Ref<host::Node> HelpTextGO;

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(Menu, ButtonScenes), ZORVAN_FIELD(Menu, CanHideMainMenu),
                            ZORVAN_FIELD(Menu, MainParent), ZORVAN_FIELD(Menu, HelpTextGO)));
    }

    explicit Menu(host::Node& node) : Component(node) {}

    // The gamepads last picked for players one and two (prefs "GamePadP1", "GamePadP2").
    int LastSelectedGamepadP1() const { return GetHost().GetPrefs().GetInt("GamePadP1", 0); }
    void SetLastSelectedGamepadP1(int pad) { GetHost().GetPrefs().SetInt("GamePadP1", pad); }
    int LastSelectedGamepadP2() const { return GetHost().GetPrefs().GetInt("GamePadP2", 0); }
    void SetLastSelectedGamepadP2(int pad) { GetHost().GetPrefs().SetInt("GamePadP2", pad); }

    void Awake() override;
    void Update() override;

private:
    // One for each entry that has a button; the handlers capture this component.
    std::vector<host::Subscription> clicks_;
};
