#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Diagnostics.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Resources.h"

namespace engine {

// The resource service over an assets folder:
//   <root>/<Key>.json               data assets (assets/Settings.json)
//   <root>/templates/<key>.json     templates (assets/templates/sedan.json)
//   <root>/scenes/<name>.json       scenes
//   <root>/scenes.json              the scenes in build order (without it: every scene, by name)
// Files are parsed once and kept; every problem is logged as "path:line:column: what".
class JsonResources final : public host::Resources {
public:
    JsonResources(host::Host& host, std::filesystem::path root, const host::ComponentRegistry& registry);
    ~JsonResources() override;

    // Installs resources over `root` as the host's host::Resources (with the host's registry) and
    // makes them the host's scene source, so host.LoadScene works by name and build index.
    static JsonResources& Install(host::Host& host, std::filesystem::path root);

    const std::filesystem::path& Root() const;
    // Asset keys that are not files (meshes, clips) are checked against `other`'s providers
    // instead of this service's own (a checker's scratch service borrows the game's).
    void UseProvidersOf(const host::Resources& other);
    bool HasTemplate(std::string_view key) const override;
    host::Node* InstantiateTemplate(std::string_view key, host::Node* parent, const host::Vector3* position,
                                    const host::Quaternion* rotation) override;
    const std::vector<std::string>& SceneNames() const override;

    // Builds the named scene into the host's active scene (the host's scene builder). With errors
    // every line is logged, nothing of the scene stays and the result is false.
    bool BuildScene(std::string_view name);

    // The same steps for any file, collecting errors instead of logging them (CheckFile uses these).
    // A scene file's nodes become roots of the active scene; on errors they are marked destroyed
    // before anything wakes. `applySettings` applies the scene's "settings" block to the host.
    bool BuildSceneFile(const std::filesystem::path& path, Diagnostics& diag, bool applySettings);
    // A template file's root under `parent`; nullptr or a root marked destroyed on errors.
    host::Node* BuildTemplateFile(const std::filesystem::path& path, std::string_view key, host::Node* parent,
                                  Diagnostics& diag);
    // A data asset file, of the expected type or (when null) of the type the file names, else the
    // type named like the file.
    std::shared_ptr<void> ReadAssetFile(const std::filesystem::path& path,
                                        const host::ComponentRegistry::AssetType* expected,
                                        Diagnostics& diag);
    // The scene list file: well formed, every scene present and a plain name, none twice.
    void CheckSceneList(Diagnostics& diag) const;

    // Lines logged so far about files that failed to load (scenes, templates, assets). The log's
    // other errors (a component carrying on without a missing piece) are not among them.
    std::size_t FileErrors() const { return fileErrors_; }

protected:
    std::shared_ptr<void> LoadData(std::type_index type, std::string_view key) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::size_t fileErrors_ = 0;
};

}  // namespace engine
