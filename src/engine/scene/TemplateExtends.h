#pragma once

// Internal to the scene loader (includes JsonCpp): a template that extends another.

#include <json/json.h>

namespace engine {

// `child` laid over `base`: the child's node keys replace the base's; its components are matched
// to the base's by type (the n-th of a type to the n-th) and its children by name, matched ones
// merged the same way and the rest appended (a new component with "before": "Type" goes before
// the first of that type); within a component, objects merge key by key and
// anything else replaces. Values taken from the base carry `inheritedOffset` as their place, so a
// fault in them points at the child's "extends".
Json::Value ExtendTemplate(const Json::Value& base, const Json::Value& child, std::ptrdiff_t inheritedOffset);

}  // namespace engine
