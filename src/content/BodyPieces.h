#pragma once

#include <memory>

#include "content/BodyLoft.h"
#include "content/BodyModel.h"
#include "host/mesh/Mesh.h"

namespace content {

// The meshes of one wheel, its outer face towards +x (a left wheel is turned half round).
struct WheelMeshes {
    std::shared_ptr<host::Mesh> tyre, rim, disc;
};
// Tyre (tread blocks, shoulders, sidewalls), rim (barrel, spokes, hub) and brake disc.
WheelMeshes BuildWheelMeshes(float radius, float width, int spokes);

// The materials every body shares the look of, coloured from the parameters.
struct BodyMaterials {
    std::shared_ptr<host::Material> paint, trim, glass, interior, tyre, rim, disc, chrome;
};
BodyMaterials MakeBodyMaterials(const BodyParams& p);

// Appends a part; returns its index.
int AddPart(BodyModel& model, BodyPart part);
int AddMeshPart(BodyModel& model, std::string name, int parent, PartRole role,
                std::shared_ptr<host::Mesh> mesh, std::shared_ptr<host::Material> material,
                const host::Vector3& position = {0, 0, 0},
                const host::Quaternion& rotation = host::Quaternion::Identity());

// The four (or two) wheels at their spots, each a node with tyre, rim and disc below it.
void AddWheels(BodyModel& model, const BodyMaterials& mats);
// A lamp: a lens facing +z (or -z when `facingBack`), with its own material and its group.
void AddLamp(BodyModel& model, int parent, std::string name, Zorvan::CarLightType type, LampShape shape,
             const host::Vector3& position, bool facingBack, float scale = 1);
// The car's lamps on its nose and tail faces, and the grille between the headlights.
void AddCarLamps(BodyModel& model, const LoftLayout& layout, std::shared_ptr<host::Material> grille);
// Seats, dashboard and the steering wheel, for the seat view.
void AddCabin(BodyModel& model, const LoftLayout& layout, const BodyMaterials& mats);

void BuildCar(BodyModel& model);
void BuildMotorbike(BodyModel& model);
void BuildTrailer(BodyModel& model);

}  // namespace content
