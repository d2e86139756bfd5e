/*
 * Both handlers ask for the advert before the scene change, and without a loader just change
 * scene.
 */
#include "game/AdsPacer.h"

#include "host/core/Host.h"
#include "host/core/Scene.h"

void AdsPacer::restartWithsAdsMethods() {
    if (adloader) adloader->ShowAd();
    GetHost().LoadScene(GetHost().ActiveScene().BuildIndex());
}

void AdsPacer::menuWithAdsMethod() {
    if (adloader) adloader->ShowAd();
    GetHost().LoadScene("menu");
}
