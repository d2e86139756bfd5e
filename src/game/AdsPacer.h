#pragma once

#include <tuple>

#include "game/InterstitialAd.h"
#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"

// The restart and menu buttons that show an advert first. The scene change is asked for at once;
// the advert is drawn over the game by the service.
class AdsPacer : public host::Component {
public:
    host::Ref<InterstitialAd> adloader;

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(), host::FieldList(ZORVAN_FIELD(AdsPacer, adloader)));
    }

    explicit AdsPacer(host::Node& node) : Component(node) {}

    void restartWithsAdsMethods();
    void menuWithAdsMethod();
};
