/*
 * Checks one authored file by building it in a throwaway host and returning what went wrong as
 * lines. Place works out from the path alone what kind of file it is and which folder its assets
 * hang from; CheckFile then sends it to the matching JsonResources call, with all of them writing
 * to the same Diagnostics.
 */
#include "engine/scene/CheckFile.h"

#include "engine/scene/JsonResources.h"
#include "host/core/Host.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

enum class FileKind { Scene, Template, SceneList, Asset };

struct Placement {
    FileKind kind = FileKind::Asset;
    fs::path root;
    std::string templateKey;
};

// With no assetsRoot, game/templates/props/crate.json becomes a Template with root "game" and key
// "props/crate". A given assetsRoot stays the root, and the folders then decide only the kind and
// key.
Placement Place(const fs::path& path, const fs::path& assetsRoot) {
    Placement p;
    p.root = assetsRoot.empty() ? path.parent_path() : assetsRoot;
    if (path.filename() == "scenes.json") {
        p.kind = FileKind::SceneList;
        if (assetsRoot.empty()) p.root = path.parent_path();
        return p;
    }
    // The nearest scenes/ or templates/ folder above the file decides.
    for (fs::path dir = path.parent_path(); !dir.empty() && dir != dir.parent_path();
         dir = dir.parent_path()) {
        const std::string name = dir.filename().string();
        if (name != "scenes" && name != "templates") continue;
        if (assetsRoot.empty()) p.root = dir.parent_path();
        if (name == "scenes") {
            p.kind = FileKind::Scene;
        } else {
            p.kind = FileKind::Template;
            fs::path key = fs::relative(path, dir);
            key.replace_extension();
            p.templateKey = key.generic_string();
        }
        return p;
    }
    return p;
}

}  // namespace

std::vector<std::string> CheckFile(const fs::path& path, const host::ComponentRegistry& registry,
                                   const fs::path& assetsRoot, const host::Resources* providers) {
    const Placement place = Place(path, assetsRoot);
    Diagnostics diag;
    // A scratch host takes whatever the file builds; nothing in it ever wakes.
    host::Host scratch;
    scratch.GetLog().SetConsole(false);
    JsonResources resources(scratch, place.root, registry);
    if (providers) resources.UseProvidersOf(*providers);
    {
        // The batch must outlive the Destroy calls below: the built roots are destroyed while it
        // is still open, before its end could wake them.
        host::Host::AwakeBatch batch(scratch);
        switch (place.kind) {
            case FileKind::Scene:
                resources.BuildSceneFile(path, diag, false);
                break;
            case FileKind::Template:
                resources.BuildTemplateFile(path, place.templateKey, nullptr, diag);
                break;
            case FileKind::SceneList:
                resources.CheckSceneList(diag);
                break;
            case FileKind::Asset:
                resources.ReadAssetFile(path, nullptr, diag);
                break;
        }
        for (std::size_t i = 0; i < scratch.ActiveScene().RootCount(); ++i)
            scratch.Destroy(scratch.ActiveScene().GetRoot(i));
    }
    return diag.Lines();
}

}  // namespace engine
