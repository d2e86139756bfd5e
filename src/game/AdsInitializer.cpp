/*
 * Picks the game id for the platform, starts the advert service and, once it reports success, asks
 * the interstitial for its first advert. A failure is only logged.
 */
#include "game/AdsInitializer.h"

#include "host/core/AdvertService.h"
#include "host/core/Application.h"
#include "host/core/Host.h"
#include "host/core/Log.h"

void AdsInitializer::InitializeAds() {
    host::Host& h = GetHost();
    // Each platform other than IPhone takes the Android id, desktop included.
    const bool iOS = h.Statics<host::Application>().Platform() == host::RuntimePlatform::IPhone;
    _gameId = iOS ? _iOSGameId : _androidGameId;
    auto* service = h.Service<host::AdvertService>();
    if (!service) return;
    // The service may answer after this component is gone, so the callbacks hold a Ref and do
    // nothing once it reads none.
    host::Ref<AdsInitializer> self(this);
    host::AdvertService::InitListener listener;
    listener.Complete = [self] {
        if (AdsInitializer* a = self.Get()) a->OnInitializationComplete();
    };
    listener.Failed = [self](host::AdvertService::Error error, const std::string& message) {
        if (AdsInitializer* a = self.Get()) a->OnInitializationFailed(host::ErrorName(error), message);
    };
    service->Initialize(_gameId, _testMode, std::move(listener));
}

void AdsInitializer::OnInitializationComplete() {
    GetHost().GetLog().Info("Advert service initialised");
    if (interstitialAd) interstitialAd->LoadAd();
}

void AdsInitializer::OnInitializationFailed(const char* error, const std::string& message) {
    GetHost().GetLog().Info("Advert service failed to initialise: {0} - {1}", error, message);
}
