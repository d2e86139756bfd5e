/*
 * Assembles a whole car from its parameters: the loft layout gives the measurements, BuildShell
 * returns the skin in pieces, and each piece that has vertices becomes a part with a material and,
 * for panels, hinge data. Parts refer to their parent by index in model.parts, so a parent is
 * added before its children. The lamps, cabin and wheels come from their own functions, which
 * append to the same model.
 */
#include <algorithm>
#include <cmath>

#include "content/BodyPieces.h"
#include "content/BodyShell.h"
#include "content/MeshKit.h"

namespace content {

namespace {

std::shared_ptr<host::Material> Make(std::string name, host::Color colour, float smoothness,
                                     host::RenderMode mode = host::RenderMode::Opaque) {
    auto m = std::make_shared<host::Material>(colour);
    m->Name = std::move(name);
    m->Smoothness = smoothness;
    m->Mode = mode;
    return m;
}

}  // namespace

BodyMaterials MakeBodyMaterials(const BodyParams& p) {
    BodyMaterials m;
    m.paint = Make("paint", p.Paint, 0.75f);
    m.paint->ClearCoat = 1;
    m.trim = Make("trim", p.Trim, 0.3f);
    m.glass = Make("glass", p.GlassTint, 0.95f,
                   p.GlassTint.a < 1 ? host::RenderMode::Transparent : host::RenderMode::Opaque);
    m.glass->DoubleSided = true;
    m.interior = Make("interior", {0.22f, 0.2f, 0.19f, 1}, 0.1f);
    m.tyre = Make("tyre", {0.05f, 0.05f, 0.055f, 1}, 0.1f);
    m.rim = Make("rim", {0.72f, 0.73f, 0.76f, 1}, 0.8f);
    m.disc = Make("disc", {0.35f, 0.34f, 0.33f, 1}, 0.5f);
    m.chrome = Make("chrome", {0.8f, 0.8f, 0.82f, 1}, 0.9f);
    return m;
}

// Returns the new part's index, for children to use as parent. PartNodes resolves parents in one
// pass, so a parent must stand earlier in the list than its children, and the list must not be
// reordered.
int AddPart(BodyModel& model, BodyPart part) {
    model.parts.push_back(std::move(part));
    return static_cast<int>(model.parts.size()) - 1;
}

int AddMeshPart(BodyModel& model, std::string name, int parent, PartRole role,
                std::shared_ptr<host::Mesh> mesh, std::shared_ptr<host::Material> material,
                const host::Vector3& position, const host::Quaternion& rotation) {
    BodyPart part;
    part.name = std::move(name);
    part.parent = parent;
    part.role = role;
    part.mesh = std::move(mesh);
    part.material = std::move(material);
    part.position = position;
    part.rotation = rotation;
    return AddPart(model, std::move(part));
}

void BuildCar(BodyModel& model) {
    const BodyParams& p = model.params;
    const LoftLayout l = MakeLoftLayout(p);
    const BodyMaterials mats = MakeBodyMaterials(p);
    auto pieces = BuildShell(l);
    auto piece = [&pieces](ShellPiece s) { return pieces[static_cast<std::size_t>(s)]; };
    // A piece the body doesn't have must still come as an empty mesh: the pointer is read here
    // without a null test.
    auto has = [&piece](ShellPiece s) { return piece(s)->VertexCount() > 0; };

    AddMeshPart(model, "Shell", -1, PartRole::Shell, piece(ShellPiece::Shell), mats.paint);
    auto panel = [&](ShellPiece s, PanelKind kind, host::Vector3 hinge, host::Vector3 axis, bool hinged,
                     std::shared_ptr<host::Material> material) {
        // -1 tells the caller that there is no such panel. It has to be tested before use as a
        // parent, where -1 stands for the body's root.
        if (!has(s)) return -1;
        BodyPart part;
        part.name = std::string(ShellPieceName(s));
        part.role = PartRole::Panel;
        part.mesh = piece(s);
        part.material = std::move(material);
        part.panel = kind;
        part.hinged = hinged;
        part.hingePoint = hinge;
        part.hingeAxis = axis;
        return AddPart(model, std::move(part));
    };
    const LoftSection base = SectionAt(l, l.screenBase);
    panel(ShellPiece::Bonnet, PanelKind::Bonnet, {0, base.yb, l.Z(l.screenBase)}, {1, 0, 0}, true,
          mats.paint);
    int boot = -1;
    if (l.pickupBed) {
        // An open bed: side walls and a front wall on the low deck, the tailgate hinged at its foot.
        const LoftSection deck = SectionAt(l, 0.5f * (l.rearBase + l.length));
        const float floorY = deck.yb - 0.02f, wallTop = l.beltY + 0.02f;
        const float zFront = l.Z(l.rearBase) + 0.02f, zBack = l.Z(l.length) + 0.03f;
        const float half = deck.a - 0.03f;
        auto walls = std::make_shared<host::Mesh>("Bed");
        const float wallH = wallTop - floorY;
        for (float side : {-1.0f, 1.0f})
            kit::AddBox(*walls, {{side * half, floorY + wallH / 2, 0.5f * (zFront + zBack)}, {}},
                        {0.05f, wallH, zFront - zBack});
        kit::AddBox(*walls, {{0, floorY + wallH / 2, zFront}, {}}, {2 * half, wallH, 0.05f});
        kit::Finish(*walls);
        AddMeshPart(model, "Bed", -1, PartRole::Shell, walls, mats.paint);
        auto liner = std::make_shared<host::Mesh>("BedLiner");
        // The liner is 0.03 thick around floorY + 0.01, so its top is at floorY + 0.025, just
        // above deck.yb (floorY + 0.02), and the two surfaces don't coincide.
        kit::AddBox(*liner, {{0, floorY + 0.01f, 0.5f * (zFront + zBack)}, {}},
                    {2 * half - 0.05f, 0.03f, zFront - zBack});
        kit::Finish(*liner);
        AddMeshPart(model, "BedLiner", -1, PartRole::Shell, liner, mats.trim);
        auto gate = std::make_shared<host::Mesh>("BootLid");
        kit::AddBox(*gate, {{0, floorY + wallH / 2, zBack + 0.02f}, {}}, {2 * half + 0.04f, wallH, 0.05f});
        kit::Finish(*gate);
        BodyPart part;
        part.name = "BootLid";
        part.role = PartRole::Panel;
        part.mesh = gate;
        part.material = mats.paint;
        part.panel = PanelKind::BootLid;
        part.hinged = true;
        part.hingePoint = {0, floorY, zBack};
        part.hingeAxis = {1, 0, 0};
        boot = AddPart(model, std::move(part));
    } else {
        // A tailgate swings from the end of the roof, an ordinary lid from rearBase.
        const float hingeS = l.tailgate ? l.roofEnd : l.rearBase;
        const LoftSection at = SectionAt(l, hingeS);
        boot = panel(ShellPiece::BootLid, PanelKind::BootLid, {0, at.yb + at.h, l.Z(hingeS)}, {1, 0, 0}, true,
                     mats.paint);
    }
    // Bumpers aren't hinged: MakePanel hangs them by a joint at either end and takes nothing from
    // the hinge point given here.
    panel(ShellPiece::BumperFront, PanelKind::Bumper, {0, p.GroundClearance + 0.2f, l.zNose}, {1, 0, 0},
          false, mats.paint);
    panel(ShellPiece::BumperRear, PanelKind::Bumper, {0, p.GroundClearance + 0.2f, l.Z(l.length)}, {1, 0, 0},
          false, mats.paint);

    const int glassGroup = AddPart(model, {.name = "Glass"});
    auto glass = [&](ShellPiece s, int parent) {
        if (has(s))
            AddMeshPart(model, std::string(ShellPieceName(s)), parent, PartRole::Glass, piece(s), mats.glass);
    };
    glass(ShellPiece::Windscreen, glassGroup);
    // The rear window is a child of the tailgate when there is one, so it moves with it; above an
    // ordinary lid it stays with the fixed glass.
    glass(ShellPiece::RearWindow, l.tailgate && boot >= 0 ? boot : glassGroup);
    glass(ShellPiece::QuarterL, glassGroup);
    glass(ShellPiece::QuarterR, glassGroup);
    const LoftSection mid = SectionAt(l, 0.5f * (l.doorFront + l.pillarB));
    const float doorY = 0.5f * (p.GroundClearance + l.beltY);
    const struct {
        ShellPiece door, window;
        float s, side;
    } doors[] = {{ShellPiece::DoorFL, ShellPiece::WindowFL, l.doorFront, -1},
                 {ShellPiece::DoorFR, ShellPiece::WindowFR, l.doorFront, 1},
                 {ShellPiece::DoorRL, ShellPiece::WindowRL, l.pillarB, -1},
                 {ShellPiece::DoorRR, ShellPiece::WindowRR, l.pillarB, 1}};
    // Each door turns about a vertical axis, at doorFront for the front pair and pillarB for the
    // rear. Its window becomes its child and moves with it; where a door is missing, panel returns
    // -1 and the window, if there is one, joins the fixed glass.
    for (const auto& d : doors) {
        const int door =
            panel(d.door, PanelKind::Door, {d.side * mid.a, doorY, l.Z(d.s)}, {0, 1, 0}, true, mats.paint);
        glass(d.window, door >= 0 ? door : glassGroup);
    }
    AddCarLamps(model, l, mats.trim);
    AddCabin(model, l, mats);
    AddWheels(model, mats);
    // Collision uses a coarser loft of its own instead of the detailed shell pieces, and the part
    // carries no material.
    AddMeshPart(model, "Collider", -1, PartRole::Collider, BuildCoarseLoft(l), nullptr);
}

}  // namespace content
