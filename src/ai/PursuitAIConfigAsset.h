#pragma once

#include <tuple>

#include "ai/BaseAIConfigAsset.h"
#include "ai/PursuitAIConfig.h"
#include "host/reflect/Reflect.h"

namespace Zorvan::GameBalance {

// A chaser's settings: the base settings and how it notices its target.
struct PursuitAIConfigAsset : BaseAIConfigAsset {
    Zorvan::PursuitAIConfig PursuitAIConfig;

    static constexpr auto Fields() {
        return std::tuple_cat(BaseAIConfigAsset::Fields(),
                              host::FieldList(ZORVAN_FIELD(PursuitAIConfigAsset, PursuitAIConfig)));
    }
};

}  // namespace Zorvan::GameBalance
