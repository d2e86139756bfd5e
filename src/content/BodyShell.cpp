/*
 * Turns a LoftLayout into meshes by sampling sections along the body, with s running from 0 at the
 * nose to the full length at the tail. BuildShell lays a grid of stations by ring points, takes
 * normals from it, folds the wheel arches into it and then gives each cell to one piece, which
 * copies the grid points it needs. That order matters, since the copies take whatever position and
 * normal the grid holds at that moment. BuildCoarseLoft samples the same sections far more
 * sparsely into a single closed mesh and leaves the arches out.
 */
#include "content/BodyShell.h"

#include <cmath>
#include <vector>

namespace content {

namespace {

using host::Vector2;
using host::Vector3;
using P = ShellPiece;
using B = LoftBands;

constexpr std::size_t PieceCount = static_cast<std::size_t>(P::Count);

// Ring index j (0 .. Ring-1) -> half-ring index k and side. The right side runs j = 0 .. HalfRing
// (bottom to roof centre), the left side comes back down.
int HalfIndex(int j) {
    return j <= B::HalfRing ? j : B::Ring - j;
}
// The bottom and roof centre points lie on both sides and count as right here. The cell loops use
// >= instead, because the cell that starts at the roof centre already belongs to the left.
bool LeftSide(int j) {
    return j > B::HalfRing;
}

// Which piece the grid cell between stations at s (its middle) and ring band `band` (0 .. HalfRing-1,
// counted from the bottom) belongs to.
P PieceOf(const LoftLayout& l, float s, int band, bool left) {
    // The first match wins, so the order of the tests is part of the result: bumpers take the low
    // bands before doors can, and glass is settled before the boot lid. Whatever no test claims is
    // Shell, which is how pillars and window frames come about.
    const float L = l.length;
    const float pw = l.pillarWidth;
    auto side = [left](P right, P leftPiece) { return left ? leftPiece : right; };
    if (band < B::Sill) {
        if (s < l.bumperFront) return P::BumperFront;
        if (s > L - l.bumperRear) return P::BumperRear;
    }
    const bool roofBand = band >= B::SideGlass;
    // Glass.
    if (band >= B::Trim && band < B::SideGlass) {
        const float rearWindowEnd = std::min(l.doorRear, l.roofEnd) - pw;
        // Each side window stops half a pillar's width from pillarB: with the pillar at 2.4 m and
        // 0.1 m wide, the front window ends at 2.35 m, the rear one starts at 2.45 m, and the
        // strip between stays Shell.
        if (s > l.screenBase + 0.02f && s < l.pillarB - pw / 2) return side(P::WindowFR, P::WindowFL);
        if (l.doors == 4 && s > l.pillarB + pw / 2 && s < rearWindowEnd)
            return side(P::WindowRR, P::WindowRL);
        // With four doors the quarter window starts one pillar behind the rear door's window, with
        // two doors straight behind the B pillar. A four-door body without a tailgate has none.
        const float quarterStart = l.doors == 4 ? rearWindowEnd + pw : l.pillarB + pw / 2;
        const bool quarters = l.tailgate || l.doors == 2;
        if (quarters && s > quarterStart && s < l.quarterEnd) return side(P::QuarterR, P::QuarterL);
    }
    // The band SideGlass itself is left out, which keeps a strip of body between the side windows
    // and the windscreen or rear window.
    if (roofBand && band > B::SideGlass) {
        if (s > l.screenBase + 0.03f && s < l.screenTop) return P::Windscreen;
        if (s > l.roofEnd && s < l.rearBase - 0.02f) return P::RearWindow;
    }
    // Doors: sill to belt, behind the front arch.
    if (band >= B::Floor && band < B::Trim) {
        if (s > l.doorFront && s < l.pillarB) return side(P::DoorFR, P::DoorFL);
        if (l.doors == 4 && s > l.pillarB && s < l.doorRear) return side(P::DoorRR, P::DoorRL);
    }
    if (band >= B::Shoulder) {
        if (s > l.bumperFront && s < l.screenBase) return P::Bonnet;
        if (!l.pickupBed) {
            // A tailgate begins at the roof's end and takes in the rear window's surround; a plain
            // lid begins at the window's base. The exclusion below leaves the strip beside a
            // tailgate's window to the shell.
            const float lidStart = l.tailgate ? l.roofEnd : l.rearBase;
            if (s > lidStart && !(roofBand && band == B::SideGlass && s < l.rearBase)) return P::BootLid;
        }
    }
    if (!l.pickupBed && band >= B::Sill && band < B::Shoulder && s > L - l.rollRear) return P::BootLid;
    return P::Shell;
}

// Metres a piece is sunk along the normal: glass 8 mm, other panels 3 mm, the shell not at all.
// The differing depths set the pieces off from each other where they meet.
float InsetOf(P piece) {
    if (IsGlass(piece)) return 0.008f;
    return piece == P::Shell ? 0.0f : 0.003f;
}

// A vector too short to have a direction yields the fallback, so collapsed cells cannot put NaN
// into the normals.
Vector3 Unit(const Vector3& v, const Vector3& fallback) {
    const float len = v.Magnitude();
    return len > 1e-9f ? v / len : fallback;
}

}  // namespace

std::string_view ShellPieceName(ShellPiece piece) {
    // Indexed by the enumerator's value, so the names must stay in the order of ShellPiece.
    static constexpr std::string_view names[] = {
        "Shell",    "Bonnet",   "BootLid",  "BumperFront", "BumperRear", "DoorFL",
        "DoorFR",   "DoorRL",   "DoorRR",   "WindowFL",    "WindowFR",   "WindowRL",
        "WindowRR", "QuarterL", "QuarterR", "Windscreen",  "RearWindow"};
    return names[static_cast<std::size_t>(piece)];
}

bool IsGlass(ShellPiece piece) {
    // A range test: it holds only while the glass pieces stand together in ShellPiece, from
    // WindowFL to RearWindow.
    return piece >= P::WindowFL && piece <= P::RearWindow;
}

// Returns a mesh for every piece, indexed by ShellPiece. A piece that no cell falls to, such as
// the rear door windows of a two-door body, comes back without vertices.
std::array<std::shared_ptr<host::Mesh>, PieceCount> BuildShell(const LoftLayout& l) {
    const std::vector<float> stations = LoftStations(l, l.length / 100);
    const int rows = static_cast<int>(stations.size());
    const int ring = B::Ring;
    std::vector<Vector3> pos(static_cast<std::size_t>(rows * ring));
    std::vector<Vector3> nrm(pos.size());
    // j wraps both ways, so j = -1 is the last ring point; the differences below and the walk up
    // the left side rely on it. The row i does not wrap and must be in range.
    auto at = [ring](int i, int j) {
        return static_cast<std::size_t>(i * ring + ((j % ring) + ring) % ring);
    };
    for (int i = 0; i < rows; ++i) {
        const float s = stations[static_cast<std::size_t>(i)];
        const LoftSection c = SectionAt(l, s);
        for (int j = 0; j < ring; ++j)
            pos[at(i, j)] = LoftPoint(l, c, s, HalfIndex(j), LeftSide(j));
    }
    // Normals from the grid's differences, before the arches fold it.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < ring; ++j) {
            // Clamping the row makes the difference one-sided at nose and tail. On the right flank
            // ds points to -z and dj to +y, so their cross product is +x, outwards.
            const Vector3 ds = pos[at(std::min(i + 1, rows - 1), j)] - pos[at(std::max(i - 1, 0), j)];
            const Vector3 dj = pos[at(i, j + 1)] - pos[at(i, j - 1)];
            nrm[at(i, j)] = Unit(host::Cross(ds, dj), {0, 1, 0});
        }
    // Up each side of each section: points under an arch are lifted onto it, and the first point
    // above, when it is close, is laid on the arch too, so the opening's edge is a line of the mesh
    // rather than a row of stretched cells.
    const float snap = 0.06f;
    for (int i = 0; i < rows; ++i)
        for (int side = 0; side < 2; ++side) {
            bool lifted = false;
            for (int k = 0; k <= B::Shoulder; ++k) {
                const std::size_t v = at(i, side ? -k : k);
                Vector3 p = pos[v];
                if (LiftToArch(l, p)) {
                    const float axleZ =
                        std::fabs(p.z - l.axleZ[0]) < std::fabs(p.z - l.axleZ[1]) ? l.axleZ[0] : l.axleZ[1];
                    // Inside an arch the surface faces the wheel, so the normal points to the
                    // nearer axle: straight above it that is (0, -1, 0).
                    nrm[v] = Unit(Vector3{0, l.wheelRadius - p.y, axleZ - p.z}, {0, -1, 0});
                    pos[v] = p;
                    lifted = true;
                } else if (lifted) {
                    // Tests whether the arch is within 6 cm below the point. With the arch at 0.70
                    // m, a point at 0.74 m is tried at 0.68 m, lifted to 0.70 m and laid there,
                    // while one at 0.80 m is tried at 0.74 m and stays. The walk ends either way,
                    // so at most one point per side is pulled down.
                    Vector3 q = pos[v];
                    q.y -= snap;
                    if (LiftToArch(l, q) && q.y <= pos[v].y) pos[v].y = q.y;
                    break;
                }
            }
        }

    std::array<std::shared_ptr<host::Mesh>, PieceCount> out;
    for (std::size_t p = 0; p < PieceCount; ++p)
        out[p] = std::make_shared<host::Mesh>(std::string(ShellPieceName(static_cast<P>(p))));
    // One slot for each pair of grid point and piece, -1 until that vertex exists. Cells of one
    // piece share vertices and shade smoothly, while neighbouring pieces get copies of their own,
    // each with its own inset.
    std::vector<int> remap(pos.size() * PieceCount, -1);
    auto vertex = [&](P piece, int i, int j) {
        const std::size_t g = at(i, j);
        int& slot = remap[g * PieceCount + static_cast<std::size_t>(piece)];
        if (slot < 0) {
            host::Mesh& m = *out[static_cast<std::size_t>(piece)];
            slot = static_cast<int>(m.vertices.size());
            m.vertices.push_back(pos[g] - nrm[g] * InsetOf(piece));
            m.normals.push_back(nrm[g]);
            m.uv.push_back({stations[static_cast<std::size_t>(i)] / l.length,
                            static_cast<float>(((j % ring) + ring) % ring) / static_cast<float>(ring)});
        }
        return slot;
    };
    for (int i = 0; i + 1 < rows; ++i) {
        // A cell goes whole to the piece at its middle, so a border that falls inside a cell
        // shifts to the nearer station.
        const float sMid =
            0.5f * (stations[static_cast<std::size_t>(i)] + stations[static_cast<std::size_t>(i + 1)]);
        for (int j = 0; j < ring; ++j) {
            const bool left = j >= B::HalfRing;
            // Mirrors the left side onto the right one's bands: the last cell, j = ring - 1, is
            // band 0 again.
            const int band = left ? ring - 1 - j : j;
            const P piece = PieceOf(l, sMid, band, left);
            const int a = vertex(piece, i, j), b = vertex(piece, i + 1, j);
            const int c = vertex(piece, i + 1, j + 1), d = vertex(piece, i, j + 1);
            // The winding a, b, c follows ds and then dj, the same order as in the cross product,
            // so faces and normals agree.
            auto& t = out[static_cast<std::size_t>(piece)]->triangles;
            t.insert(t.end(), {a, b, c, a, c, d});
        }
    }
    // Flat end caps, fanned from the middle of the end ring.
    for (int end = 0; end < 2; ++end) {
        const int i = end ? rows - 1 : 0;
        const float s = stations[static_cast<std::size_t>(i)];
        const Vector3 n{0, 0, end ? -1.0f : 1.0f};
        Vector3 centre{0, 0, 0};
        for (int j = 0; j < ring; ++j)
            centre += pos[at(i, j)];
        centre = centre / static_cast<float>(ring);
        // The two sides mirror each other, so setting x to 0 only removes rounding error.
        centre.x = 0;
        // Bands of the end ring can belong to different pieces, so each piece gets its own centre
        // vertex and its own rim. The rim is not shared with the sides, because the cap needs its
        // flat normal.
        std::array<int, PieceCount> hub;
        hub.fill(-1);
        std::vector<int> rim(static_cast<std::size_t>(ring * PieceCount), -1);
        for (int j = 0; j < ring; ++j) {
            const bool left = j >= B::HalfRing;
            const int band = left ? ring - 1 - j : j;
            const P piece = PieceOf(l, s, band, left);
            host::Mesh& m = *out[static_cast<std::size_t>(piece)];
            auto add = [&m, &n](const Vector3& p) {
                m.vertices.push_back(p);
                m.normals.push_back(n);
                m.uv.push_back({0.5f, 0.5f});
                return static_cast<int>(m.vertices.size()) - 1;
            };
            int& h = hub[static_cast<std::size_t>(piece)];
            if (h < 0) h = add(centre);
            auto rimVertex = [&](int jj) {
                int& r = rim[static_cast<std::size_t>((jj % ring) * static_cast<int>(PieceCount)) +
                             static_cast<std::size_t>(piece)];
                if (r < 0) r = add(pos[at(i, jj)]);
                return r;
            };
            const int a = rimVertex(j), b = rimVertex(j + 1);
            // Seen from outside the end, the ring runs clockwise at the nose (+z) and the other way
            // at the tail.
            if (end)
                m.triangles.insert(m.triangles.end(), {h, b, a});
            else
                m.triangles.insert(m.triangles.end(), {h, a, b});
        }
    }
    for (auto& m : out) {
        m->RecalculateBounds();
        m->MarkChanged();
    }
    return out;
}

// Nine ring indices give 8 intervals a side and 16 points a ring; 14 stations and the two cap
// centres make 226 vertices and 448 triangles.
std::shared_ptr<host::Mesh> BuildCoarseLoft(const LoftLayout& l) {
    auto m = std::make_shared<host::Mesh>("Collider");
    // Must rise from 0 to HalfRing: those two are the points both sides share, and the left side
    // reads the list backwards, so j = 9 takes 40 and j = 15 takes Floor.
    constexpr int ks[] = {0, B::Floor, B::Sill, 17, B::Shoulder, 30, B::SideGlass, 40, B::HalfRing};
    constexpr int half = static_cast<int>(std::size(ks)) - 1;  // intervals per side
    constexpr int ring = 2 * half;
    constexpr int stations = 14;
    for (int i = 0; i < stations; ++i) {
        // Denser at the ends, where the body rounds off.
        const float f = static_cast<float>(i) / (stations - 1);
        // The cosine puts the first station about 1.5 % of the length behind the nose, while the
        // two middle ones are some 12 % apart.
        const float s = l.length * (0.5f - 0.5f * std::cos(3.14159265f * f));
        // The collider keeps the full section under the tuck: it covers the tyres, so a wall meets
        // the body before a tyre goes into it.
        LoftSection c = SectionAt(l, s);
        c.tuckShare = 1;
        for (int j = 0; j < ring; ++j) {
            const bool left = j > half;
            const int k = ks[left ? ring - j : j];
            m->vertices.push_back(LoftPoint(l, c, s, k, left));
        }
    }
    for (int i = 0; i + 1 < stations; ++i)
        for (int j = 0; j < ring; ++j) {
            const int a = i * ring + j, b = (i + 1) * ring + j;
            const int c = (i + 1) * ring + (j + 1) % ring, d = i * ring + (j + 1) % ring;
            m->triangles.insert(m->triangles.end(), {a, b, c, a, c, d});
        }
    for (int end = 0; end < 2; ++end) {
        const int first = end ? (stations - 1) * ring : 0;
        Vector3 centre{0, 0, 0};
        for (int j = 0; j < ring; ++j)
            centre += m->vertices[static_cast<std::size_t>(first + j)];
        centre = centre / static_cast<float>(ring);
        centre.x = 0;
        const int h = static_cast<int>(m->vertices.size());
        m->vertices.push_back(centre);
        for (int j = 0; j < ring; ++j) {
            const int a = first + j, b = first + (j + 1) % ring;
            if (end)
                m->triangles.insert(m->triangles.end(), {h, b, a});
            else
                m->triangles.insert(m->triangles.end(), {h, a, b});
        }
    }
    // Needs the finished triangles, so it comes after both caps.
    m->RecalculateNormals();
    m->RecalculateBounds();
    m->MarkChanged();
    return m;
}

}  // namespace content
