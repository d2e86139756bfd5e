#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Game.h"
#include "app/RosterData.h"
#include "host/core/Host.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Resources.h"

namespace app {

namespace {

// What a template's root drives, by the registered name of its controller: "car", "bike",
// "trailer", or empty for anything else.
std::string KindOf(host::Host& h, const std::string& key) {
    host::Host::AwakeBatch batch(h);  // destroyed before the batch closes: nothing in it wakes
    host::Node* root = host::detail::BuildInstance(h, key, nullptr, nullptr, nullptr);
    if (!root) return {};
    std::string kind;
    const host::ComponentRegistry& registry = h.Statics<host::ComponentRegistry>();
    for (std::size_t i = 0; i < root->ComponentCount() && kind.empty(); ++i) {
        const std::string name = registry.NameOf(typeid(root->GetComponentAt(i)));
        if (name == "BikeController")
            kind = "bike";
        else if (name == "TrailerController")
            kind = "trailer";
        else if (name == "CarController")
            kind = "car";
    }
    h.Destroy(*root);
    return kind;
}

}  // namespace

int ListTemplates(const GameOptions& options, const std::string& what) {
    Game game(options);
    host::Host& h = game.Host();
    std::vector<std::string> keys;
    std::set<std::string> listed;
    // The roster first, in selection order; then the other templates by key.
    if (what == "cars")
        for (const RosterEntry& entry : ReadRoster(h)) {
            keys.push_back(entry.key);
            listed.insert(entry.key);
        }
    std::vector<std::string> others;
    const std::filesystem::path root = game.Assets() / "templates";
    std::error_code ec;
    for (const auto& file : std::filesystem::recursive_directory_iterator(root, ec))
        if (file.path().extension() == ".json")
            others.push_back(file.path().lexically_relative(root).replace_extension().generic_string());
    std::sort(others.begin(), others.end());
    for (const std::string& key : others)
        if (!listed.count(key)) keys.push_back(key);
    const std::string kind = what.substr(0, what.size() - 1);  // "cars" -> "car"
    for (const std::string& key : keys)
        if (KindOf(h, key) == kind) std::printf("%s\n", key.c_str());
    return game.ErrorCount() ? 2 : 0;
}

}  // namespace app
