#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "content/BodyLoft.h"
#include "host/mesh/Mesh.h"

namespace content {

// The pieces the loft's surface is cut into.
enum class ShellPiece {
    Shell,
    Bonnet,
    BootLid,
    BumperFront,
    BumperRear,
    DoorFL,
    DoorFR,
    DoorRL,
    DoorRR,
    WindowFL,
    WindowFR,
    WindowRL,
    WindowRR,
    QuarterL,
    QuarterR,
    Windscreen,
    RearWindow,
    Count
};

std::string_view ShellPieceName(ShellPiece piece);
bool IsGlass(ShellPiece piece);

// The body's surface from the loft, each piece its own mesh (vertices duplicated along the
// cuts), empty meshes for pieces the style does not have. Panels sit a few millimetres below the
// shell and glass further in, so the cuts show as gaps.
std::array<std::shared_ptr<host::Mesh>, static_cast<std::size_t>(ShellPiece::Count)> BuildShell(
    const LoftLayout& layout);

// The same loft sampled coarsely and closed at both ends: a collider of a few hundred triangles.
std::shared_ptr<host::Mesh> BuildCoarseLoft(const LoftLayout& layout);

}  // namespace content
