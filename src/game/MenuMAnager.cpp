/*
 * Steps two car numbers on clicks, and on each update passes them to SelectInSet with the matching
 * flags and objects. The flags are the host-wide selection, which Start marks as chosen.
 */
#include "game/MenuMAnager.h"

#include "game/CarSelectionSet.h"
#include "game/GameStatsSc.h"

void MenuMAnager::BirinciArabarakamArttir() {
    if (clickSounds) clickSounds->Play();
    // Past the end it wraps to the first car: 61 becomes 62, then 1.
    if (++arabaSayisi > GameStatsSc::CarCount) arabaSayisi = 1;
}

void MenuMAnager::ikinciArabaraRakamAzalt() {
    if (clickSounds) clickSounds->Play();
    // Wraps the other way: 1 becomes 0, then 61.
    if (--aarabaSayisi <= 0) aarabaSayisi = GameStatsSc::CarCount;
}

void MenuMAnager::Start() {
    GameStatsSc::Flags& flags = GameStatsSc::Selection(GetHost());
    flags.car[0] = true;
    flags.ccar[0] = true;
    flags.chosen = true;
    // Only the objects follow car1 and ccar1 here; the first update puts the other flags right.
    for (std::size_t i = 0; i < araba.size(); ++i)
        if (host::Node* o = araba[i].Get()) o->SetActive(i == 0);
    for (std::size_t i = 0; i < aaraba.size(); ++i)
        if (host::Node* o = aaraba[i].Get()) o->SetActive(i == 0);
}

void MenuMAnager::Update() {
    GameStatsSc::Flags& flags = GameStatsSc::Selection(GetHost());
    SelectInSet(arabaSayisi, flags.car, araba);
    SelectInSet(aarabaSayisi, flags.ccar, aaraba);
}
