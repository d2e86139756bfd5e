/*
 * Defaults Scene's destructor where Node's full definition is included.
 */
#include "host/Scene.h"

#include "host/Node.h"

namespace host {

Scene::~Scene() = default;

}  // namespace host
