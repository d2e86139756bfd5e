#include "host/core/Scene.h"

#include "host/core/Node.h"

namespace host {

Scene::~Scene() = default;

}  // namespace host
