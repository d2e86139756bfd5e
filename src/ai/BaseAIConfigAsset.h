#pragma once

#include <tuple>

#include "ai/BaseAIConfig.h"
#include "host/reflect/Reflect.h"

namespace Zorvan::GameBalance {

// A driver settings asset ("ai/medium"), shared by every driver and route that names it.
// Specialised drivers' assets derive from it, so a driver can tell which kind it was given.
struct BaseAIConfigAsset {
    Zorvan::BaseAIConfig AIConfig;

    BaseAIConfigAsset() = default;
    BaseAIConfigAsset(const BaseAIConfigAsset&) = default;
    BaseAIConfigAsset& operator=(const BaseAIConfigAsset&) = default;
    virtual ~BaseAIConfigAsset() = default;

    static constexpr auto Fields() { return host::FieldList(ZORVAN_FIELD(BaseAIConfigAsset, AIConfig)); }
};

}  // namespace Zorvan::GameBalance
