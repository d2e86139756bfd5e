/*
 * Bakes the terrain entities of one scene file and splices the results into the file's own text
 * instead of printing the whole document anew. BakeTerrain finds and parses the file, then builds
 * the same file into live nodes. Pair walks both trees side by side, tying each entity to the JSON
 * object that placed it. Bake checks all the entities first, then turns their baked fields into
 * text edits, applies those and parses the result before it writes. The edits use offsets from the
 * parse, so the text, the document and the nodes must all come from the same reading.
 */
#include "app/BakeTerrain.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/files/OutputFile.h"
#include "engine/scene/JsonResources.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/JsonWriter.h"
#include "engine/scene/SourceFile.h"
#include "ground/TerrainGroundEntity.h"
#include "host/core/Node.h"
#include "host/core/Scene.h"
#include "host/reflect/Resources.h"
#include "host/render/Terrain.h"

namespace app {

// Defined outside this source file, so it must be declared here, ahead of the unnamed namespace;
// inside it, the name would mean a different, local function.
std::string ResolveScene(Game& game, const std::string& requested, const char* command);

namespace {

namespace fs = std::filesystem;
using Zorvan::TerrainGroundEntity;

// Both pointers are borrowed: the nodes and the parsed document must outlive the pairs.
struct Pairing {
    TerrainGroundEntity* entity;
    const Json::Value* json;  // the component's object in the file
};

// Gives null both for a missing key and for a value that is not an object, so callers can probe
// without testing the type first.
const Json::Value* Member(const Json::Value& v, const char* key) {
    return v.isObject() ? v.find(key, key + std::strlen(key)) : nullptr;
}

// Pairs the file's component objects with the live components built from them. The built tree
// mirrors the file, except that a template instance holds the template's components and
// children before its own.
void Pair(const Json::Value& json, host::Node& node, std::vector<Pairing>& out) {
    const bool instance = Member(json, "template") != nullptr;
    if (const Json::Value* list = Member(json, "components"); list && list->isArray()) {
        // If a template brings two components and the file adds one, the node has three and first
        // is 2, so the file's entry 0 meets live component 2. Without a template both lists start
        // at 0.
        const std::size_t first = instance ? node.ComponentCount() - list->size() : 0;
        for (Json::ArrayIndex i = 0; i < list->size() && first + i < node.ComponentCount(); ++i)
            if (auto* e = dynamic_cast<TerrainGroundEntity*>(&node.GetComponentAt(first + i)))
                out.push_back({e, &(*list)[i]});
    }
    if (const Json::Value* list = Member(json, "children"); list && list->isArray()) {
        // Children are offset in the same way. Those a template brought are not visited, so
        // entities below them stay unpaired, which Bake relies on to report them.
        const std::size_t first = instance ? node.ChildCount() - list->size() : 0;
        for (Json::ArrayIndex i = 0; i < list->size() && first + i < node.ChildCount(); ++i)
            Pair((*list)[i], node.GetChild(first + i), out);
    }
}

// Collects every entity under the node, including those from templates. Bake compares this list
// with the pairs to find the ones that this file does not place itself.
void AllEntities(host::Node& node, std::vector<TerrainGroundEntity*>& out) {
    for (std::size_t i = 0; i < node.ComponentCount(); ++i)
        if (auto* e = dynamic_cast<TerrainGroundEntity*>(&node.GetComponentAt(i))) out.push_back(e);
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        AllEntities(node.GetChild(i), out);
}

// What keeps a terrain from being baked; empty when nothing does.
std::string SplatProblem(const TerrainGroundEntity& entity) {
    const host::Terrain* terrain = entity.GetNode().GetComponent<host::Terrain>();
    if (!terrain) return "no Terrain on the node to bake from";
    const std::size_t layers = terrain->Layers.size();
    if (layers == 0 || terrain->Alphamap.empty())
        return "the Terrain has no splat map (Layers and Alphamap must be painted)";
    // A negative resolution is raised to 0 before the cast, which would otherwise turn it into a
    // huge unsigned number. A resolution of 4 with 3 layers needs 4 x 4 x 3 = 48 weights.
    const auto r = static_cast<std::size_t>(std::max(terrain->AlphamapResolution, 0));
    if (r == 0 || terrain->Alphamap.size() != r * r * layers)
        return "the Terrain's splat map holds " + std::to_string(terrain->Alphamap.size()) +
               " weights, not " + std::to_string(r) + "x" + std::to_string(r) + " cells of " +
               std::to_string(layers) + " layers";
    return {};
}

// The field's value as the scene writer prints it.
template <class T>
std::string ValueText(const char* name, T& value) {
    engine::JsonText holder = engine::JsonText::Object();
    engine::JsonWriter writer(holder, [](const host::Node&) { return std::string(); });
    host::Visit(writer, name, value);
    const std::string printed = holder.Print();  // {\n  "name": value\n}\n
    // Five characters stand before the name (brace, newline, two spaces, quote) and three after it
    // (quote, colon, space), which makes 8. The 3 taken off the end are newline, brace, newline.
    // For StepX the value thus starts at offset 13. A change to the printer's layout would break
    // these counts.
    const std::size_t lead = std::strlen(name) + 8;
    return printed.substr(lead, printed.size() - lead - 3);
}

// One line per x row of the grid, so the file shows the baked map.
std::string Rows(const std::string& flat, std::size_t perRow, const std::string& indent) {
    std::vector<std::string> items;
    // Expects a bracketed list on one line with its items parted by a comma and a space. The
    // brackets are cut off here and put back at the end.
    const std::string inner = flat.substr(1, flat.size() - 2);
    for (std::size_t at = 0; at < inner.size();) {
        const std::size_t comma = inner.find(", ", at);
        items.push_back(inner.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        at = comma == std::string::npos ? inner.size() : comma + 2;
    }
    // A list that fits in one row, or a row length of zero, keeps its one-line form; the zero must
    // also not reach the modulo below.
    if (perRow == 0 || items.size() <= perRow) return flat;
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first item follows a bare newline, each later row start a comma and newline, and the
        // items within a row a comma and space. With two per row, items 0 and 2 open lines.
        out += i % perRow == 0 ? (i ? ",\n" : "\n") + indent + "  " : ", ";
        out += items[i];
    }
    return out + "\n" + indent + "]";
}

// Offsets count in the text as it was read, before any edit is applied. A length of 0 inserts
// without removing anything.
struct Edit {
    std::ptrdiff_t at;
    std::ptrdiff_t length;
    std::string text;
};

// Replaces the baked members of one component object, or appends them after its last member in
// the object's own layout.
void BakedEdits(const engine::SourceFile& file, const Json::Value& object, TerrainGroundEntity& e,
                std::vector<Edit>& edits) {
    // The last member is chosen by its offset because jsoncpp iterates over members in key order,
    // not file order. The object must have at least one member, since the result is used without a
    // test.
    const Json::Value* last = nullptr;
    for (const Json::Value& member : object)
        if (!last || member.getOffsetStart() > last->getOffsetStart()) last = &member;
    const std::string& text = file.text;
    const std::ptrdiff_t key = engine::KeyOffset(file, last->getOffsetStart());
    // If there is no earlier newline, rfind gives npos and adding 1 wraps it to 0, the start of
    // the text.
    const std::size_t lineStart = key > 0 ? text.rfind('\n', static_cast<std::size_t>(key - 1)) + 1 : 0;
    const std::string prefix = text.substr(lineStart, static_cast<std::size_t>(key) - lineStart);
    // The object counts as multi-line only if the last member's line begins inside the object and
    // has nothing but blanks before the key. For an object written on one line this is false, and
    // new members follow on that line.
    const bool multiline = static_cast<std::ptrdiff_t>(lineStart) > object.getOffsetStart() &&
                           prefix.find_first_not_of(" \t") == std::string::npos;
    const std::string indent = multiline ? prefix : std::string();

    const host::Terrain& terrain = *e.GetNode().GetComponent<host::Terrain>();
    std::string appended;
    // An existing member has just its value replaced, so its key and place stay. Missing ones are
    // gathered into one string, which keeps them in call order as a single insertion.
    auto put = [&](const char* name, std::string value) {
        if (const Json::Value* v = Member(object, name))
            edits.push_back(
                {v->getOffsetStart(), v->getOffsetLimit() - v->getOffsetStart(), std::move(value)});
        else
            appended += (multiline ? ",\n" + indent : std::string(", ")) + "\"" + name + "\": " + value;
    };
    const std::string cells = ValueText("DominateTextures", e.DominateTextures);
    put("DominateTextures",
        multiline ? Rows(cells, static_cast<std::size_t>(terrain.AlphamapResolution), indent) : cells);
    put("StepX", ValueText("StepX", e.StepX));
    put("StepZ", ValueText("StepZ", e.StepZ));
    // The insertion point is the end of the last member. If that member's value is being replaced
    // too, its edit starts earlier, so the insertion is applied first and both fit.
    if (!appended.empty()) edits.push_back({last->getOffsetLimit(), 0, std::move(appended)});
}

std::string Summary(const TerrainGroundEntity& e) {
    const host::Terrain& terrain = *e.GetNode().GetComponent<host::Terrain>();
    std::vector<std::size_t> counts(terrain.Layers.size(), 0);
    // An index beyond the terrain's layers is left out of the counts, which keeps the array access
    // in range.
    for (std::uint8_t layer : e.DominateTextures)
        if (layer < counts.size()) ++counts[layer];
    const std::string r = std::to_string(terrain.AlphamapResolution);
    std::string line = e.GetNode().Name() + ": " + r + "x" + r + " cells, per layer:";
    for (std::size_t l = 0; l < counts.size(); ++l) {
        const std::string& name = terrain.Layers[l].Name;
        // Appended piece by piece: "#" + to_string(l) makes GCC 12 at -O3 warn of an overlap that
        // cannot happen (-Wrestrict).
        line += l ? ", " : " ";
        if (name.empty())
            line.append("#").append(std::to_string(l));
        else
            line += name;
        line.append(" ").append(std::to_string(counts[l]));
    }
    return line;
}

int Fail(const engine::Diagnostics& diag) {
    for (const std::string& line : diag.Lines())
        std::fprintf(stderr, "%s\n", line.c_str());
    return 2;
}

// Bakes what the file's roots (already built, not yet awake) place, and rewrites the file.
int Bake(const fs::path& path, const engine::SourceFile& file, const Json::Value& doc,
         const std::vector<host::Node*>& roots) {
    engine::Diagnostics diag;
    std::vector<Pairing> pairs;
    const Json::Value* nodes = Member(doc, "nodes");
    // Relies on the roots having been built in the order of the document's nodes array, so equal
    // indexes mean the same node.
    for (std::size_t i = 0; nodes && i < roots.size(); ++i)
        Pair((*nodes)[static_cast<Json::ArrayIndex>(i)], *roots[i], pairs);
    std::vector<TerrainGroundEntity*> all;
    for (host::Node* root : roots)
        AllEntities(*root, all);
    if (all.empty()) {
        diag.AtFile(file.path, "no TerrainGroundEntity to bake");
        return Fail(diag);
    }
    // An unpaired entity has no object in this file to write to, so it is reported instead of
    // being skipped silently.
    for (TerrainGroundEntity* e : all)
        if (std::none_of(pairs.begin(), pairs.end(), [e](const Pairing& p) { return p.entity == e; }))
            diag.AtFile(file.path,
                        "node '" + e->GetNode().Name() +
                            "': TerrainGroundEntity comes from a template; bake it where it is authored");
    for (const Pairing& p : pairs)
        if (const std::string problem = SplatProblem(*p.entity); !problem.empty())
            diag.At(file, *p.json,
                    "node '" + p.entity->GetNode().Name() + "': TerrainGroundEntity: " + problem);
    // The checks above gather their findings, so one run reports them all, and no entity has been
    // baked yet at this point.
    if (!diag.Empty()) return Fail(diag);

    std::vector<Edit> edits;
    for (const Pairing& p : pairs) {
        if (!p.entity->CacheDominantTextures()) return 1;  // logged; SplatProblem rules this out
        BakedEdits(file, *p.json, *p.entity, edits);
    }
    // Edits are applied from the end of the text backwards, so none shifts the offsets of those
    // still to come. With edits at 500 and 200, lengthening the text at 500 leaves 200 where it
    // was.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
    engine::SourceFile baked;
    baked.path = file.path;
    baked.text = file.text;
    for (const Edit& edit : edits)
        baked.text.replace(static_cast<std::size_t>(edit.at), static_cast<std::size_t>(edit.length),
                           edit.text);
    Json::Value check;
    // The spliced text must still parse as JSON before it may replace the file.
    if (!engine::ParseJson(baked, check, diag)) return Fail(diag);
    // Whole or not at all: a failed write leaves the old scene as it was.
    std::string error;
    // If baking changed nothing, the file is not written at all.
    if (baked.text != file.text && !engine::WriteOutputFile(path, baked.text, error)) {
        std::fprintf(stderr, "zorvan bake-terrain: %s\n", error.c_str());
        return 2;
    }
    for (const Pairing& p : pairs)
        std::printf("%s\n", Summary(*p.entity).c_str());
    return 0;
}

}  // namespace

int BakeTerrain(const GameOptions& options, const std::string& scene) {
    Game game(options);
    if (game.ErrorCount()) return 2;
    host::Host& h = game.Host();
    fs::path path = scene;
    std::error_code ec;
    // An existing file is taken as given, and so is a path ending in .json even if it does not
    // exist, which leaves the error to the read below. Anything else is looked up as a scene name.
    if (!fs::is_regular_file(path, ec) && path.extension() != ".json") {
        const std::string name = ResolveScene(game, scene, "bake-terrain");
        if (name.empty()) return 2;
        path = game.Assets() / "scenes" / (name + ".json");
    }
    engine::Diagnostics diag;
    engine::SourceFile file;
    Json::Value doc;
    if (!engine::ReadSource(path, file, diag) || !engine::ParseJson(file, doc, diag)) return Fail(diag);

    auto* resources = dynamic_cast<engine::JsonResources*>(h.Service<host::Resources>());
    if (!resources) return 1;
    int code = 0;
    {
        // Nothing of the scene wakes: it is built to be read and thrown away.
        host::Host::AwakeBatch batch(h);
        // The active scene may already have roots, so their number is noted and only those added
        // after it are baked and destroyed.
        const std::size_t before = h.ActiveScene().RootCount();
        if (!resources->BuildSceneFile(path, diag, false)) return Fail(diag);
        std::vector<host::Node*> roots;
        for (std::size_t i = before; i < h.ActiveScene().RootCount(); ++i)
            roots.push_back(&h.ActiveScene().GetRoot(i));
        code = Bake(path, file, doc, roots);
        // The nodes are destroyed while the batch is still open, so this must stay inside the
        // block. Bake has printed its summaries by then and nothing refers to them afterwards.
        for (host::Node* root : roots)
            h.Destroy(*root);
    }
    return code;
}

}  // namespace app
