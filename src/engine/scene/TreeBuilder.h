#pragma once

// Internal to the scene loader (includes JsonCpp).

#include <json/json.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/JsonReader.h"
#include "engine/scene/SourceFile.h"
#include "host/core/Host.h"
#include "host/reflect/ComponentRegistry.h"

namespace engine {

// A parsed authored file, kept while anything built from it may still be resolving.
struct LoadedFile {
    SourceFile file;
    Json::Value doc;
};

class TemplateSource {
public:
    enum class Status { Ok, Missing, Broken };
    virtual ~TemplateSource() = default;
    // The parsed template; Broken adds the file's own errors to `diag`, Missing adds nothing.
    virtual Status Template(std::string_view key, Diagnostics& diag, const LoadedFile*& out) = 0;
};

// The optional "settings" block of a scene; negative means not given.
struct SceneSettings {
    float fixedDeltaTime = -1;
    std::int64_t seed = -1;
};

// Builds live nodes from scene and template JSON into the host. Everything is built even after an
// error, so that one pass reports every problem; the caller throws the result away when `diag`
// holds any. References resolve per file once that file's tree exists: a template's inside its
// instance, a scene's across the scene (paths may walk into template instances).
class TreeBuilder {
public:
    TreeBuilder(host::Host& host, const host::ComponentRegistry& registry, TemplateSource& templates,
                const AssetCheck* assets, Diagnostics& diag)
        : host_(host),
          registry_(registry),
          templates_(templates),
          assets_(assets),
          diag_(diag),
          reader_(diag, nullptr, assets) {}

    // The scene's nodes become roots of the host's active scene; every root made is listed in `roots`.
    void BuildScene(const SourceFile& file, const Json::Value& doc, std::vector<host::Node*>& roots,
                    SceneSettings& settings);
    // A template's root node under `parent` (nullptr when none could be made).
    host::Node* BuildTemplate(const SourceFile& file, const Json::Value& doc, std::string_view key,
                              host::Node* parent);

private:
    struct Scope {
        std::map<std::string, host::Node*, std::less<>> ids;
        std::vector<host::Node*> roots;
        std::vector<PendingRef> refs;
    };

    host::Node* BuildNode(Scope& scope, const SourceFile& file, const Json::Value& v, host::Node* parent);
    host::Node* BuildInstance(Scope& scope, const SourceFile& file, const Json::Value& v, host::Node* parent);
    void ReadNode(Scope& scope, const SourceFile& file, const Json::Value& v, host::Node& node,
                  bool instance);
    void AddComponents(Scope& scope, const SourceFile& file, const Json::Value& list, host::Node& node,
                       const std::string& label);
    void ApplyOverrides(Scope& scope, const SourceFile& file, const Json::Value& list, host::Node& root,
                        const std::string& label);
    void ReadComponent(Scope& scope, const SourceFile& file, const Json::Value& v,
                       const host::ComponentRegistry::ComponentType& type, host::Component& component);
    void Resolve(Scope& scope);
    static host::Node* Find(const Scope& scope, std::string_view path);

    host::Host& host_;
    const host::ComponentRegistry& registry_;
    TemplateSource& templates_;
    const AssetCheck* assets_;
    Diagnostics& diag_;
    JsonReader reader_;
    std::vector<std::string> templateStack_;  // templates being built, to catch one that contains itself
};

}  // namespace engine
