#pragma once

#include <tuple>

#include "ai/BaseAIConfig.h"
#include "host/reflect/Reflect.h"

namespace Zorvan::GameBalance {

// A driver settings asset ("ai/medium"), shared by every driver and route that names it.
struct BaseAIConfigAsset {
    Zorvan::BaseAIConfig AIConfig;

    static constexpr auto Fields() { return host::FieldList(ZORVAN_FIELD(BaseAIConfigAsset, AIConfig)); }
};

}  // namespace Zorvan::GameBalance
