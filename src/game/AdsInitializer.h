/*
 * Declares the component that starts adverts from Awake, with its ids, test switch and
 * interstitial set through Fields.
 */
#pragma once

#include <string>
#include <tuple>

#include "game/InterstitialAd.h"
#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"

// Starts the advert service when its scene is built and asks for the first advert.
class AdsInitializer : public host::Component {
public:
    std::string _androidGameId;
    std::string _iOSGameId;
    bool _testMode = true;
    // Worked out by InitializeAds from the two ids above; it is left out of Fields because it is a
    // result, not a setting.
    std::string _gameId;
    // May be empty: initialisation still runs, but no advert is then requested.
    host::Ref<InterstitialAd> interstitialAd;

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(AdsInitializer, _androidGameId),
                            ZORVAN_FIELD(AdsInitializer, _iOSGameId), ZORVAN_FIELD(AdsInitializer, _testMode),
                            ZORVAN_FIELD(AdsInitializer, interstitialAd)));
    }

    explicit AdsInitializer(host::Node& node) : Component(node) {}

    void InitializeAds();
    void OnInitializationComplete();
    void OnInitializationFailed(const char* error, const std::string& message);

    void Awake() override { InitializeAds(); }
};
