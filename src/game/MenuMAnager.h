#pragma once

#include <tuple>
#include <vector>

#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"

// The menu scene's car selection: the first set steps forwards, the second backwards, each
// wrapping round the roster. `araba` and `aaraba` hold the sets' 61 display objects in roster
// order (slot N is arabaN).
class MenuMAnager : public host::Component {
public:
    host::Ref<host::AudioSource> clickSounds;
    std::vector<host::Ref<host::Node>> araba;
    std::vector<host::Ref<host::Node>> aaraba;
    int arabaSayisi = 1;
    int aarabaSayisi = 1;

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(MenuMAnager, clickSounds), ZORVAN_FIELD(MenuMAnager, araba),
                            ZORVAN_FIELD(MenuMAnager, aaraba), ZORVAN_FIELD(MenuMAnager, arabaSayisi),
                            ZORVAN_FIELD(MenuMAnager, aarabaSayisi)));
    }

    explicit MenuMAnager(host::Node& node) : Component(node) {}

    void BirinciArabarakamArttir();
    void ikinciArabaraRakamAzalt();

    void Start() override;
    void Update() override;
};
