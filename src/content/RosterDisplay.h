#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "game/MenuMAnager.h"
#include "game/Roster.h"
#include "host/core/Component.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiText.h"

namespace content {

// The menu's show cars: every roster car's body, twice, each in an inactive slot (a body is built
// only when its slot is first shown), the first set on FirstStand and the second on SecondStand.
// The slots become the sets of the MenuMAnager on the same node (which must come after this
// component); the captions name the selected cars.
class RosterDisplay : public host::Component {
public:
    host::AssetRef<Roster> RosterAsset{"roster"};
    host::Ref<host::Node> FirstStand;
    host::Ref<host::Node> SecondStand;
    host::Ref<host::UiText> FirstCaption;
    host::Ref<host::UiText> SecondCaption;

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(RosterDisplay, RosterAsset), ZORVAN_FIELD(RosterDisplay, FirstStand),
                            ZORVAN_FIELD(RosterDisplay, SecondStand),
                            ZORVAN_FIELD(RosterDisplay, FirstCaption),
                            ZORVAN_FIELD(RosterDisplay, SecondCaption)));
    }

    explicit RosterDisplay(host::Node& node) : Component(node) {}

    void Awake() override;
    void Update() override;

private:
    std::vector<std::string> captions_;
};

}  // namespace content
