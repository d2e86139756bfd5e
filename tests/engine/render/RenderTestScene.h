#pragma once

#include <memory>

#include "engine/render/Renderer.h"
#include "host/core/Node.h"
#include "host/mesh/Mesh.h"
#include "host/render/Camera.h"
#include "host/render/Light.h"
#include "host/render/Material.h"
#include "host/render/MeshRenderer.h"
#include "support/TestHost.h"

namespace rendertest {

// A unit-size cube (24 vertices, outward normals) centred on the origin, scaled to `size`.
std::shared_ptr<host::Mesh> Cube(float size = 1);

// A camera node looking from `from` at `to`.
host::Camera& AddCamera(test::TestHost& t, const host::Vector3& from, const host::Vector3& to);

// A node with a MeshRenderer drawing `mesh` with one material.
host::MeshRenderer& AddMesh(test::TestHost& t, const char* name, std::shared_ptr<host::Mesh> mesh,
                            std::shared_ptr<host::Material> material, const host::Vector3& position);

std::shared_ptr<host::Material> Plain(const host::Color& color, float smoothness = 0);

// Builds a camera and a table of boxes in and out of its view, draws a frame with whatever renderer
// the host has, and checks each box's IsVisible. Run against both renderers: their CPU side is one
// and the same.
void ExpectVisibility(test::TestHost& t, engine::Renderer& renderer);

}  // namespace rendertest
