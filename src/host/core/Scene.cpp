#include "host/core/Scene.h"

#include <utility>

#include "host/core/Node.h"

namespace host {

// Out of line, as the destructor: both need Node complete to free the roots.
Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

}  // namespace host
