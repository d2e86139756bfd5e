/*
 * Declares a component with one advert unit id per platform and separate calls to load and to show
 * the unit in use.
 */
#pragma once

#include <string>
#include <tuple>

#include "host/core/Component.h"
#include "host/reflect/Fields.h"

// One full-screen advert unit: loads it, shows it, and logs what goes wrong.
class InterstitialAd : public host::Component {
public:
    std::string _androidAdUnitId = "Interstitial_Android";
    std::string _iOsAdUnitId = "Interstitial_iOS";
    // Derived by Awake from the two ids above, so it is not among the Fields; empty until then.
    std::string _adUnitId;

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(InterstitialAd, _androidAdUnitId),
                                              ZORVAN_FIELD(InterstitialAd, _iOsAdUnitId)));
    }

    explicit InterstitialAd(host::Node& node) : Component(node) {}

    void LoadAd();
    void ShowAd();

    void Awake() override;
};
