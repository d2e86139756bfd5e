/*
 * Picks an advert unit id by platform on waking, then asks the host's advert service to load or
 * show that unit. LoadAd and ShowAd both read the id Awake stored, so they need Awake to have run.
 * Without an advert service they only log, and a reported failure ends as a log line too.
 */
#include "game/InterstitialAd.h"

#include "host/core/AdvertService.h"
#include "host/core/Application.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Ref.h"

void InterstitialAd::Awake() {
    const bool iOS = GetHost().Statics<host::Application>().Platform() == host::RuntimePlatform::IPhone;
    // Any platform other than iPhone, desktop included, takes the Android id.
    _adUnitId = iOS ? _iOsAdUnitId : _androidAdUnitId;
}

void InterstitialAd::LoadAd() {
    host::Host& h = GetHost();
    h.GetLog().Info("Loading Ad: {0}", _adUnitId);
    auto* service = h.Service<host::AdvertService>();
    if (!service) return;
    // The answer may come after a scene change has destroyed this component: it logs on the host.
    host::Host* at = &h;
    host::AdvertService::LoadListener listener;
    listener.Failed = [at](const std::string& unit, host::AdvertService::Error error,
                           const std::string& message) {
        at->GetLog().Info("Error loading Ad Unit: {0} - {1} - {2}", unit, host::ErrorName(error), message);
    };
    service->Load(_adUnitId, std::move(listener));
}

void InterstitialAd::ShowAd() {
    host::Host& h = GetHost();
    h.GetLog().Info("Showing Ad: {0}", _adUnitId);
    auto* service = h.Service<host::AdvertService>();
    if (!service) return;
    // As in LoadAd, the listener holds the host and not this component.
    host::Host* at = &h;
    host::AdvertService::ShowListener listener;
    listener.Failed = [at](const std::string& unit, host::AdvertService::Error error,
                           const std::string& message) {
        at->GetLog().Info("Error showing Ad Unit {0}: {1} - {2}", unit, host::ErrorName(error), message);
    };
    service->Show(_adUnitId, std::move(listener));
}
