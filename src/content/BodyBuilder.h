#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/BodyModel.h"
#include "content/BodyParams.h"

namespace host {
class Host;
class Node;
}  // namespace host

namespace content {

// Builds a body from its parameters (0 fields take the style's values). The same parameters give
// the same meshes bit for bit. Parameters with problems (BodyParamsProblems) still build, from
// values clamped into range, so a bad template shows a car rather than nothing.
std::shared_ptr<const BodyModel> BuildBody(const BodyParams& params);

// Meshes and materials met so far, for parts that come out the same to share one (which the
// renderer then draws together): the two lamps of a pair, the tyres, glass and trim of models
// that differ elsewhere.
class BodyParts {
public:
    // Points the model's parts at the pool's equal meshes and materials, adding the new ones.
    void Share(BodyModel& model);

private:
    std::shared_ptr<host::Mesh> Find(const std::shared_ptr<host::Mesh>& mesh);
    std::shared_ptr<host::Material> Find(const std::shared_ptr<host::Material>& material);

    std::vector<std::shared_ptr<host::Mesh>> meshes_;
    std::vector<std::shared_ptr<host::Material>> materials_;
};

// One build per parameter set for the host's life: every instance of a model shares its meshes
// and materials (a renderer or filter copies them when it first needs its own).
class BodyCache {
public:
    std::shared_ptr<const BodyModel> Get(const BodyParams& params);
    std::size_t Size() const { return models_.size(); }

private:
    std::map<std::string, std::shared_ptr<const BodyModel>> models_;
    BodyParts parts_;  // shared across the models too
};

// The model's parts as nodes under `parent`, with their filters, renderers, panel and lamp data
// and the collider; returns the group node holding them ("BuiltBody").
host::Node& InstantiateBody(host::Host& host, const BodyModel& model, host::Node& parent);
// Gives the nodes of a body built before (found by name under `root`, as a copy of a car has them)
// the model's meshes and materials again; a filter or renderer with its own copies keeps them.
void DressBody(const BodyModel& model, host::Node& root);
// The same for one part and the parts below it, found by name under `node` (a part moved out of
// the body's group, such as a wheel under its view node).
void DressBodyBranch(const BodyModel& model, std::string_view part, host::Node& node);

}  // namespace content
