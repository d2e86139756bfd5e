/*
 * Shows a card when a scene load is requested and destroys it at the next BeforeFrame event. A
 * request made while the card is up, or without the template, adds nothing.
 */
#include "engine/ui/LoadingIndicator.h"

#include <memory>

#include "host/core/Node.h"
#include "host/reflect/Resources.h"

namespace engine {

LoadingIndicator::LoadingIndicator(host::Host& host) : host_(host) {
    request_ = host_.SceneLoadRequested.Subscribe([this](const std::string&) {
        if (card_ || !host_.Service<host::Resources>() ||
            !host_.Service<host::Resources>()->HasTemplate("loading_card"))
            return;
        if (host::Node* card = host::Instantiate(host_, "loading_card")) {
            // Keeps the card alive through the scene switch it announces.
            host_.DontDestroyOnLoad(*card);
            card_ = card;
            shownThisFrame_ = true;
        }
    });
    frame_ = host_.BeforeFrame.Subscribe([this](float) {
        if (shownThisFrame_) {
            shownThisFrame_ = false;
            if (card_) host_.Destroy(*card_);
            card_ = nullptr;
        }
    });
}

void LoadingIndicator::Install(host::Host& host) {
    host.Install<LoadingIndicator>(std::make_unique<LoadingIndicator>(host));
}

}  // namespace engine
