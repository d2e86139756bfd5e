#pragma once

#include <tuple>

#include "ai/BaseAIConfigAsset.h"
#include "ai/RaceAIConfig.h"
#include "host/reflect/Reflect.h"

namespace Zorvan::GameBalance {

// A race driver's settings: the base settings and how it treats traffic.
struct RaceAIConfigAsset : BaseAIConfigAsset {
    Zorvan::RaceAIConfig RaceAIConfig;

    static constexpr auto Fields() {
        return std::tuple_cat(BaseAIConfigAsset::Fields(),
                              host::FieldList(ZORVAN_FIELD(RaceAIConfigAsset, RaceAIConfig)));
    }
};

}  // namespace Zorvan::GameBalance
