#pragma once

#include <tuple>

#include "ai/BaseAIConfigAsset.h"
#include "ai/DriftAIConfig.h"
#include "host/reflect/Reflect.h"

namespace Zorvan::GameBalance {

// A drift driver's settings: the base settings and its forward ray.
struct DriftAIConfigAsset : BaseAIConfigAsset {
    Zorvan::DriftAIConfig DriftAIConfig;

    static constexpr auto Fields() {
        return std::tuple_cat(BaseAIConfigAsset::Fields(),
                              host::FieldList(ZORVAN_FIELD(DriftAIConfigAsset, DriftAIConfig)));
    }
};

}  // namespace Zorvan::GameBalance
