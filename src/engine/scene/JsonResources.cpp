/*
 * Turns keys and scene names into JSON files below one root folder, and those files into node
 * trees and data assets. A key is checked and mapped to a path, the file is read and parsed, and
 * TreeBuilder or JsonReader makes the objects from the document. Problems gather in a Diagnostics,
 * and a build or asset that ends with a non-empty one is thrown away whole. Parsed templates, good
 * or broken, stay cached in Impl, while scenes and assets are read anew at each call. Loading by
 * key or name logs its problems and adds to fileErrors_; the methods given a Diagnostics leave
 * reporting to their caller.
 */
#include "engine/scene/JsonResources.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/scene/JsonReader.h"
#include "engine/scene/SourceFile.h"
#include "engine/scene/TemplateExtends.h"
#include "engine/scene/TreeBuilder.h"

namespace engine {

namespace fs = std::filesystem;
using host::Node;

namespace {

// The file faults a host has printed: a base template's faults reach every template that extends
// it, and each is printed once.
struct PrintedFaults {
    // Keyed on the whole text of a line, so two faults that differ in any character are both
    // printed.
    std::set<std::string, std::less<>> lines;
};

// The count grows by diag.Count() even when the set holds lines back: a scene with a count of 3
// loaded twice prints its lines once but adds 3 both times.
void Log(host::Host& host, const Diagnostics& diag, std::size_t& count) {
    auto& printed = host.Statics<PrintedFaults>().lines;
    for (const std::string& line : diag.Lines())
        if (printed.insert(line).second) host.GetLog().Write(host::LogLevel::Error, line);
    count += diag.Count();
}

// The ranges are spelled out so that the answer does not change with the locale, as isalnum's can.
// Backslash, colon and space all fail, which keeps Windows separators and drive letters out of
// keys.
bool PlainCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// What makes `key` unfit to name a file below the assets folder, empty when nothing does: a key
// is one or more plain names joined by '/' ("sedan", "materials/car_glass").
std::string KeySyntaxProblem(std::string_view key) {
    if (key.empty()) return "is empty";
    if (key.front() == '/') return "is an absolute path";
    for (char c : key)
        if (!PlainCharacter(c) && c != '/')
            return fmt::format("has a character that is not allowed ('{}')", std::string_view(&c, 1));
    // The bound is <= so that a trailing slash is noticed: in "a/" the first part ends at 1, begin
    // becomes 2, which equals the size, and the empty part found there is refused. For "sedan"
    // begin becomes 6, past the size of 5, and the loop ends.
    for (std::size_t begin = 0; begin <= key.size();) {
        // find gives npos for the last part; min turns that into the key's end, so that end + 1
        // below cannot wrap round to 0.
        const std::size_t end = std::min(key.find('/', begin), key.size());
        const std::string_view part = key.substr(begin, end - begin);
        // Compares the whole part, so "a..b" passes while "a/../b" does not.
        if (part == "..") return "leaves the assets folder";
        if (part.empty() || part == ".") return "is not a plain name";
        begin = end + 1;
    }
    return {};
}

// Compares path elements, not characters: "/data/assets2/x" is not inside "/data/assets", though
// the text begins the same. The folder itself counts as inside. Both paths must be canonical
// already, since a ".." would be compared as an ordinary element.
bool Inside(const fs::path& path, const fs::path& folder) {
    const auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end();
}

}  // namespace

// Holds the state and does the work behind JsonResources. It passes itself to TreeBuilder in both
// its roles: as the source of the templates a tree uses and as the check on the asset keys it
// names.
struct JsonResources::Impl final : TemplateSource, AssetCheck {
    struct TemplateEntry {
        // Once Extend has succeeded, the document in here is the merged one, with the base's
        // content already in it.
        LoadedFile loaded;
        Diagnostics parseErrors;  // a broken file's own errors, given again to each use
        // True only when the file was read, parsed and, if it names a base, laid over it. When
        // false, parseErrors says why and loaded must not be built from.
        bool parsed = false;
        bool failedBuild = false;  // built once with errors: later instances fail at once
    };

    Impl(host::Host& h, fs::path r, const host::ComponentRegistry& reg)
        : host(h), root(std::move(r)), registry(reg) {}

    fs::path TemplatePath(std::string_view key) const {
        // The suffix is appended as text because a key may contain dots: "sedan.v2" becomes
        // "sedan.v2.json", where replace_extension would give "sedan.json".
        return root / "templates" / (std::string(key) + ".json");
    }
    fs::path ScenePath(std::string_view name) const {
        return root / "scenes" / (std::string(name) + ".json");
    }
    // Asset keys start at the root itself, without a folder of their own: "materials/car_glass" is
    // root/materials/car_glass.json.
    fs::path AssetPath(std::string_view key) const { return root / (std::string(key) + ".json"); }

    // What keeps `key` from naming a file inside the assets folder ("template key '../x' leaves the
    // assets folder"), empty when nothing does. Symbolic links are followed: a link that leads out
    // of the folder is refused like a "..".
    std::string KeyProblem(std::string_view kind, std::string_view key, const fs::path& path) const {
        // The syntax check comes first, so a malformed key is refused without a look at the disk.
        std::string problem = KeySyntaxProblem(key);
        if (problem.empty()) {
            std::error_code ec;
            // weakly_canonical also accepts a path whose end does not exist, so a key for an
            // absent file passes here and is left to the callers' own existence checks.
            const fs::path real = fs::weakly_canonical(path, ec);
            // The root is resolved too; otherwise a root that is relative or reached through a
            // link would share no beginning with the resolved file path.
            const fs::path realRoot = fs::weakly_canonical(root, ec);
            if (ec || !Inside(real, realRoot)) problem = "leads outside the assets folder";
        }
        return problem.empty() ? problem : fmt::format("{} key '{}' {}", kind, key, problem);
    }
    std::string TemplateKeyProblem(std::string_view key) const {
        return KeyProblem("template", key, TemplatePath(key));
    }

    // nullptr when there is no such file (or the key cannot name one).
    TemplateEntry* Entry(std::string_view key) {
        // A cached entry is returned as it is, broken or not, so a template's file is parsed once
        // and later edits to it are not picked up. Absent files are not cached, so one that
        // appears later is found.
        if (auto it = templates.find(key); it != templates.end()) return it->second.get();
        if (!TemplateKeyProblem(key).empty()) return nullptr;
        const fs::path path = TemplatePath(key);
        std::error_code ec;
        if (!fs::exists(path, ec)) return nullptr;
        auto entry = std::make_unique<TemplateEntry>();
        entry->parsed = ReadSource(path, entry->loaded.file, entry->parseErrors) &&
                        ParseJson(entry->loaded.file, entry->loaded.doc, entry->parseErrors);
        // Extend may come back into Entry for the base, and this entry is not in the map yet. A
        // circle of templates is therefore stopped by the extending list, not by the cache.
        if (entry->parsed) entry->parsed = Extend(key, entry->loaded, entry->parseErrors);
        // Stored even when broken, so that the next use gets the same errors without reading the
        // file again.
        return templates.emplace(std::string(key), std::move(entry)).first->second.get();
    }

    // Lays a template that names a base in "extends" over that base (itself extended first).
    bool Extend(std::string_view key, LoadedFile& loaded, Diagnostics& diag) {
        const Json::Value& doc = loaded.doc;
        // A document that is not an object has no base and passes unchanged. The 7 is the length
        // of "extends", as JsonCpp's find takes the key as a begin and end pointer.
        const Json::Value* ext = doc.isObject() ? doc.find("extends", "extends" + 7) : nullptr;
        if (!ext) return true;
        const SourceFile& file = loaded.file;
        if (!ext->isString()) {
            diag.At(file, *ext, fmt::format("extends: expected a template key, got {}", JsonTypeName(*ext)));
            return false;
        }
        const std::string baseKey = ext->asString();
        // The list holds the templates further out, not this one, hence the separate test against
        // key. If a extends b and b extends a, then b is read with the list holding a, and the
        // message shows "a -> b -> a".
        if (std::find(extending.begin(), extending.end(), baseKey) != extending.end() || baseKey == key) {
            std::string chain;
            for (const std::string& k : extending)
                chain += k + " -> ";
            diag.At(
                file, *ext,
                fmt::format("extends: template '{}' extends itself ({}{} -> {})", key, chain, key, baseKey));
            return false;
        }
        if (std::string problem = TemplateKeyProblem(baseKey); !problem.empty()) {
            diag.At(file, *ext, "extends: " + problem);
            return false;
        }
        // Pushed around the nested read alone, so the list holds just the chain being followed.
        // Each return inside Entry must lead back to the pop, or later templates would be reported
        // as circles.
        extending.emplace_back(key);
        TemplateEntry* base = Entry(baseKey);
        extending.pop_back();
        if (!base) {
            diag.At(file, *ext, fmt::format("extends: template '{}' not found", baseKey));
            return false;
        }
        if (!base->parsed) {
            // The base's own errors are copied in ahead of the line about this template, so
            // whoever uses it sees the cause as well as the consequence.
            diag.Append(base->parseErrors);
            diag.At(file, *ext, fmt::format("extends: template '{}' has errors", baseKey));
            return false;
        }
        // The base is already merged with its own base, so one step covers a chain of any length.
        // The assignment replaces the tree that doc and ext look into; ext's offset is read before
        // that, and ext must not be used afterwards.
        loaded.doc = ExtendTemplate(base->loaded.doc, doc, ext->getOffsetStart());
        return true;
    }

    // Sets out only for Ok. It then points into the cache, from which nothing is erased, so it
    // holds for as long as this Impl does.
    Status Template(std::string_view key, Diagnostics& diag, const LoadedFile*& out) override {
        TemplateEntry* e = Entry(key);
        if (!e) return Status::Missing;
        if (!e->parsed) {
            diag.Append(e->parseErrors);
            return Status::Broken;
        }
        out = &e->loaded;
        return Status::Ok;
    }

    std::string KeyProblem(std::string_view key) const override { return TemplateKeyProblem(key); }

    // Template keys are judged by their files alone. For other types a provider's answer comes
    // first, and a file is looked for only when no provider serves the type. A type that has
    // neither a provider nor a registration passes unchecked.
    std::string Check(const host::AssetKey& key) const override {
        std::error_code ec;
        if (key.AssetKind() == host::AssetKey::Kind::Template) {
            if (std::string problem = TemplateKeyProblem(key.Key()); !problem.empty()) return problem;
            return fs::exists(TemplatePath(key.Key()), ec)
                       ? std::string()
                       : fmt::format("template '{}' not found", key.Key());
        }
        if (providers) {
            switch (providers->ProvidedKey(key.Type(), key.Key())) {
                case host::Resources::Provided::Known:
                    return {};
                case host::Resources::Provided::Unknown:
                    return fmt::format("{} '{}' not found", registry.NameOf(key.Type()), key.Key());
                case host::Resources::Provided::NoProvider:
                    break;
            }
        }
        if (registry.FindAsset(key.Type())) {
            if (std::string problem = KeyProblem("asset", key.Key(), AssetPath(key.Key())); !problem.empty())
                return problem;
            if (!fs::exists(AssetPath(key.Key()), ec)) return fmt::format("asset '{}' not found", key.Key());
        }
        return {};
    }

    // Accepts a bare array of names or an object holding one under "scenes". The result replaces
    // whatever out held, and stays empty when the list cannot be read or has the wrong shape.
    void LoadSceneList(std::vector<std::string>& out, Diagnostics& diag) const {
        out.clear();
        const fs::path listPath = root / "scenes.json";
        std::error_code ec;
        if (!fs::exists(listPath, ec)) {
            // Without a list every scene file counts, in name order.
            for (const auto& entry : fs::directory_iterator(root / "scenes", ec))
                if (entry.path().extension() == ".json") out.push_back(entry.path().stem().string());
            // Directory iteration has no defined order, so without the sort the scene order could
            // differ between machines.
            std::sort(out.begin(), out.end());
            return;
        }
        SourceFile file;
        Json::Value doc;
        if (!ReadSource(listPath, file, diag) || !ParseJson(file, doc, diag)) return;
        // For a bare array the document is itself the list; for a number or string this lets the
        // array test below report it.
        const Json::Value* list = &doc;
        if (doc.isObject()) {
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.name() != "scenes")
                    diag.At(file, KeyOffset(file, (*it).getOffsetStart()),
                            fmt::format("unknown key '{}'", it.name()));
            list = doc.find("scenes", "scenes" + 6);
            if (!list) {
                diag.At(file, doc, "the scene list needs \"scenes\": [\"name\", ...]");
                return;
            }
        }
        if (!list->isArray()) {
            diag.At(file, *list,
                    fmt::format("scenes: expected an array of scene names, got {}", JsonTypeName(*list)));
            return;
        }
        for (const Json::Value& s : *list) {
            if (!s.isString()) {
                diag.At(file, s, fmt::format("scenes: expected a scene name, got {}", JsonTypeName(s)));
                // A bad item costs only itself: the remaining names are still read and checked.
                continue;
            }
            const std::string name = s.asString();
            if (std::string problem = KeyProblem("scene", name, ScenePath(name)); !problem.empty()) {
                diag.At(file, s, "scenes: " + problem);
                continue;
            }
            if (std::find(out.begin(), out.end(), name) != out.end()) {
                diag.At(file, s, fmt::format("scene '{}' is listed twice", name));
                continue;
            }
            // A scene without a file is reported but keeps its place in the list, unlike a bad key
            // or a repeated name.
            if (!fs::exists(ScenePath(name), ec))
                diag.At(file, s, fmt::format("scene '{}' not found ({})", name, ScenePath(name).string()));
            out.push_back(name);
        }
    }

    // The verdict covers all that diag holds, not just what this call adds, so diag must come in
    // empty or a good scene is destroyed too.
    bool BuildSceneFile(const fs::path& path, Diagnostics& diag, bool applySettings) {
        SourceFile file;
        Json::Value doc;
        if (!ReadSource(path, file, diag) || !ParseJson(file, doc, diag)) return false;
        std::vector<Node*> roots;
        SceneSettings settings;
        TreeBuilder builder(host, registry, *this, this, diag);
        builder.BuildScene(file, doc, roots, settings);
        if (!diag.Empty()) {
            for (Node* r : roots)
                host.Destroy(*r);  // marked before the load's batch wakes anything
            return false;
        }
        // Reached only after a build without errors, so a failed scene leaves the host's time step
        // and random seed alone. A step of 0 or below and a negative seed keep the host's current
        // ones; a seed of 0 is applied.
        if (applySettings) {
            if (settings.fixedDeltaTime > 0) host.GetTime().SetFixedDeltaTime(settings.fixedDeltaTime);
            if (settings.seed >= 0) host.GetRandom().Seed(static_cast<std::uint64_t>(settings.seed));
        }
        return true;
    }

    // Needs an empty diag on entry, since any error in it discards the tree. Returns nullptr
    // whenever there are errors, even if the builder made a node.
    Node* BuildTemplate(const LoadedFile& loaded, std::string_view key, Node* parent, Diagnostics& diag) {
        // Declared first so that it is still open when a faulty tree is destroyed below, before
        // its components could wake.
        host::Host::AwakeBatch batch(host);
        TreeBuilder builder(host, registry, *this, this, diag);
        Node* made = builder.BuildTemplate(loaded.file, loaded.doc, key, parent);
        if (!diag.Empty() && made) host.Destroy(*made);
        return diag.Empty() ? made : nullptr;
    }

    // The type comes from the file's "type" key, else from expected, else from the file's name:
    // with neither of the first two, "Glass.json" is looked up as "Glass". As with the builds,
    // diag must come in empty.
    std::shared_ptr<void> ReadAsset(const fs::path& path, const host::ComponentRegistry::AssetType* expected,
                                    Diagnostics& diag) {
        SourceFile file;
        Json::Value doc;
        if (!ReadSource(path, file, diag) || !ParseJson(file, doc, diag)) return nullptr;
        if (!doc.isObject()) {
            diag.At(file, doc, fmt::format("expected an asset object, got {}", JsonTypeName(doc)));
            return nullptr;
        }
        const host::ComponentRegistry::AssetType* type = expected;
        if (const Json::Value* t = doc.find("type", "type" + 4)) {
            if (!t->isString()) {
                diag.At(file, *t, fmt::format("type: expected an asset type name, got {}", JsonTypeName(*t)));
                return nullptr;
            }
            const std::string name = t->asString();
            const auto* named = registry.FindAsset(name);
            if (!named) {
                diag.At(file, *t, fmt::format("unknown asset type '{}'", name));
                return nullptr;
            }
            // The file may name a more derived type than the one asked for, but not an unrelated
            // or more general one.
            if (expected && !named->IsA(*expected)) {
                diag.At(file, *t, fmt::format("expected a {} asset, got {}", expected->name, name));
                return nullptr;
            }
            type = named;
        }
        if (!type) type = registry.FindAsset(path.stem().string());
        if (!type) {
            diag.At(file, doc, "cannot tell the asset's type: add \"type\": \"TypeName\"");
            return nullptr;
        }
        std::shared_ptr<void> asset = type->Create();
        // The null sink makes any node or component reference in an asset an error, as there is no
        // tree to resolve it in.
        JsonReader reader(diag, nullptr, this);
        // "type" was handled above; listing it as reserved keeps End from reporting it as an
        // unknown key.
        reader.Begin(file, doc, type->name, ".", {"type"});
        type->Visit(reader, asset.get());
        reader.End();
        if (!diag.Empty()) return nullptr;
        // A derived asset serves a reference to its base as that base.
        return expected ? type->As(*expected, std::move(asset)) : asset;
    }

    host::Host& host;
    fs::path root;
    const host::ComponentRegistry& registry;
    // Not owned. It is the JsonResources itself until UseProvidersOf names another, which must
    // then outlive its use here.
    const host::Resources* providers = nullptr;  // whose providers serve the keys that are not files
    std::vector<std::string> scenes;
    // Entries are not removed and a map does not move its elements on insertion, so a
    // TemplateEntry pointer stays good while other templates are loaded.
    std::map<std::string, std::unique_ptr<TemplateEntry>, std::less<>> templates;
    std::vector<std::string> extending;  // templates whose bases are being read, outermost first
};

JsonResources::JsonResources(host::Host& host, fs::path root, const host::ComponentRegistry& registry)
    : Resources(host), impl_(std::make_unique<Impl>(host, std::move(root), registry)) {
    impl_->providers = this;
    Diagnostics diag;
    impl_->LoadSceneList(impl_->scenes, diag);
    Log(host, diag, fileErrors_);
}

// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
JsonResources::~JsonResources() = default;

JsonResources& JsonResources::Install(host::Host& host, fs::path root) {
    auto owned =
        std::make_unique<JsonResources>(host, std::move(root), host.Statics<host::ComponentRegistry>());
    // Taken before ownership moves to the host; the object itself stays where it is, so the
    // reference still holds afterwards.
    JsonResources& r = *owned;
    host.Install<host::Resources>(std::move(owned));
    // The callback keeps a plain reference to r, so it may be called only while the host still
    // owns this object.
    host.SetSceneSource(r.SceneNames(),
                        [&r](host::Host&, std::string_view name) { return r.BuildScene(name); });
    return r;
}

const fs::path& JsonResources::Root() const {
    return impl_->root;
}

void JsonResources::UseProvidersOf(const host::Resources& other) {
    impl_->providers = &other;
}

// Looks for the file without parsing it, so a broken template counts as present and fails only
// when it is used.
bool JsonResources::HasTemplate(std::string_view key) const {
    std::error_code ec;
    return impl_->TemplateKeyProblem(key).empty() && fs::exists(impl_->TemplatePath(key), ec);
}

const std::vector<std::string>& JsonResources::SceneNames() const {
    return impl_->scenes;
}

Node* JsonResources::InstantiateTemplate(std::string_view key, Node* parent, const host::Vector3* position,
                                         const host::Quaternion* rotation) {
    if (std::string problem = impl_->TemplateKeyProblem(key); !problem.empty()) {
        host_.GetLog().Error("Cannot instantiate: {0}", Printable(problem));
        ++fileErrors_;
        return nullptr;
    }
    // Building may load further templates into the same map; e stays valid through that and is
    // written to afterwards.
    Impl::TemplateEntry* e = impl_->Entry(key);
    if (!e) {
        host_.GetLog().Error("Template '{0}' not found ({1})", Printable(key),
                             Printable(impl_->TemplatePath(key).string()));
        ++fileErrors_;
        return nullptr;
    }
    if (!e->parsed) {
        // Broken files are reported in full at the first use and in one line after that.
        if (host_.GetLog().FirstTime("template-errors:" + std::string(key)))
            Log(host_, e->parseErrors, fileErrors_);
        else
            host_.GetLog().Error("Template '{0}' has errors and cannot be instantiated", Printable(key));
        ++fileErrors_;
        return nullptr;
    }
    if (e->failedBuild) {
        host_.GetLog().Error("Template '{0}' has errors and cannot be instantiated", Printable(key));
        ++fileErrors_;
        return nullptr;
    }
    Diagnostics diag;
    host::Host::AwakeBatch batch(host_);  // the pose is set before anything wakes
    Node* root = impl_->BuildTemplate(e->loaded, key, parent, diag);
    if (!root) {
        e->failedBuild = true;  // reported in full once
        Log(host_, diag, fileErrors_);
        return nullptr;
    }
    // A null position or rotation keeps the value the template gave the root.
    if (position) root->SetPosition(*position);
    if (rotation) root->SetRotation(*rotation);
    return root;
}

// A failed scene is not remembered as a template is: each call reads the file again, so a
// corrected file loads without a restart.
bool JsonResources::BuildScene(std::string_view name) {
    if (std::string problem = impl_->KeyProblem("scene", name, impl_->ScenePath(name)); !problem.empty()) {
        host_.GetLog().Error("Cannot load: {0}", Printable(problem));
        ++fileErrors_;
        return false;
    }
    Diagnostics diag;
    const bool ok = impl_->BuildSceneFile(impl_->ScenePath(name), diag, true);
    Log(host_, diag, fileErrors_);
    return ok;
}

// Takes the path as given, without the key checks, so it can build a file outside the root.
bool JsonResources::BuildSceneFile(const fs::path& path, Diagnostics& diag, bool applySettings) {
    return impl_->BuildSceneFile(path, diag, applySettings);
}

// The file itself bypasses the cache and is read on each call, but its bases come from the cache.
// The key serves to detect a template that extends itself and to name it in messages.
Node* JsonResources::BuildTemplateFile(const fs::path& path, std::string_view key, Node* parent,
                                       Diagnostics& diag) {
    LoadedFile loaded;
    if (ReadSource(path, loaded.file, diag) && ParseJson(loaded.file, loaded.doc, diag) &&
        impl_->Extend(key, loaded, diag))
        return impl_->BuildTemplate(loaded, key, parent, diag);
    return nullptr;
}

std::shared_ptr<void> JsonResources::ReadAssetFile(const fs::path& path,
                                                   const host::ComponentRegistry::AssetType* expected,
                                                   Diagnostics& diag) {
    return impl_->ReadAsset(path, expected, diag);
}

// Reads into a scratch list, so the scene names in use do not change.
void JsonResources::CheckSceneList(Diagnostics& diag) const {
    std::vector<std::string> scenes;
    impl_->LoadSceneList(scenes, diag);
}

// Returns nullptr on any failure, after logging it. The asset is not kept here, so each call reads
// the file and makes a new object.
std::shared_ptr<void> JsonResources::LoadData(std::type_index type, std::string_view key) {
    const auto* assetType = impl_->registry.FindAsset(type);
    if (!assetType) {
        host_.GetLog().Error("Cannot load '{0}': {1} is not a registered data asset type", key,
                             impl_->registry.NameOf(type));
        ++fileErrors_;
        return nullptr;
    }
    if (std::string problem = impl_->KeyProblem("asset", key, impl_->AssetPath(key)); !problem.empty()) {
        host_.GetLog().Error("Cannot load: {0}", Printable(problem));
        ++fileErrors_;
        return nullptr;
    }
    Diagnostics diag;
    // Passing the requested type means the result can be used as that type, even when the file
    // names a derived one.
    auto asset = impl_->ReadAsset(impl_->AssetPath(key), assetType, diag);
    Log(host_, diag, fileErrors_);
    return asset;
}

}  // namespace engine
