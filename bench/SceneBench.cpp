// Costs of building from data: a template instance read from JSON against a clone of the same live
// tree (the peer), a whole scene load, and the state hash over it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/JsonResources.h"
#include "host/core/Host.h"
#include "host/reflect/Clone.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Reflect.h"
#include "host/reflect/Resources.h"
#include "host/reflect/StateHash.h"

namespace {

// Carries one field of each sort the data can hold: numbers, a vector, text, a node reference and
// an array. The keys in the template's JSON are the names listed in Fields(), so a renamed member
// has to be renamed there too.
struct Part : host::Component {
    explicit Part(host::Node& node) : Component(node) {}
    float Mass = 1;
    int Count = 0;
    host::Vector3 Offset;
    std::string Label;
    host::Ref<host::Node> Anchor;
    std::vector<float> Table;
    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(Part, Mass), ZORVAN_FIELD(Part, Count),
                               ZORVAN_FIELD(Part, Offset), ZORVAN_FIELD(Part, Label),
                               ZORVAN_FIELD(Part, Anchor), ZORVAN_FIELD(Part, Table));
    }
};

// A car-sized template: a root and 16 parts, each with two components pointing at the root.
std::string CarTemplate() {
    std::string parts;
    for (int i = 0; i < 16; ++i) {
        // JSON allows no trailing comma, so the separator goes before each part except the first.
        if (i) parts += ",";
        parts += R"({"name": "part)" + std::to_string(i) + R"(", "position": [1, 0.5, -2], "components": [
            {"type": "Part", "Mass": 12.5, "Count": 3, "Offset": [0, 1, 0], "Label": "body panel", "Anchor": "car",
             "Table": [1, 2, 3, 4]},
            {"type": "Part", "Anchor": "car/part0"}]})";
    }
    return R"({"name": "car", "id": "car", "components": [{"type": "Part"}], "children": [)" + parts + "]}";
}

class Fixture {
public:
    Fixture() {
        // mkdtemp replaces the six X characters in place, which is why it needs a writable string;
        // afterwards pattern holds the name of the new directory, a separate one for each fixture.
        std::string pattern = (std::filesystem::temp_directory_path() / "zorvan-bench-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) ? pattern : std::string();
        Write("templates/car.json", CarTemplate());
        std::string nodes;
        for (int i = 0; i < 20; ++i)
            nodes += std::string(i ? "," : "") + R"({"template": "car", "position": [0, 0, )" +
                     std::to_string(i * 5) + "]}";
        Write("scenes/street.json", R"({"nodes": [)" + nodes + "]}");
        host.GetLog().SetConsole(false);
        // The type is registered under the name that the template's "type" entries use, before
        // anything is instantiated from it.
        host.Statics<host::ComponentRegistry>().Register<Part>("Part");
        engine::JsonResources::Install(host, root_);
    }
    ~Fixture() {
        // The overload with an error code reports failure without throwing, as an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    host::Host host;

private:
    void Write(const std::string& relative, const std::string& text) {
        const auto path = root_ / relative;
        // Opening an output stream does not create missing directories. The stream itself is a
        // temporary, so the file is flushed and closed by the end of its statement.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::filesystem::path root_;
};

void BM_InstantiateTemplate(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        host::Node* n = host::Instantiate(f.host, "car");
        // Destroy and a frame of zero length are part of the timing, exactly as in
        // BM_CloneSameTree, so the two benchmarks differ in how the tree is made.
        f.host.Destroy(n);
        f.host.Frame(0);
    }
}
BENCHMARK(BM_InstantiateTemplate);

void BM_CloneSameTree(benchmark::State& state) {
    Fixture f;
    // Made once, outside the timing, and kept for the whole run, so each frame here also has this
    // one extra tree in the host.
    host::Node* source = host::Instantiate(f.host, "car");
    for (auto _ : state) {
        host::Node* n = host::Clone(*source);
        f.host.Destroy(n);
        f.host.Frame(0);
    }
}
BENCHMARK(BM_CloneSameTree);

// 20 car instances: 340 nodes, 660 components.
void BM_LoadScene(benchmark::State& state) {
    Fixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.host.LoadSceneNow("street"));
}
BENCHMARK(BM_LoadScene);

void BM_StateHash(benchmark::State& state) {
    Fixture f;
    // The scene is loaded once and no frame runs afterwards, so every pass hashes the same state.
    f.host.LoadSceneNow("street");
    for (auto _ : state)
        benchmark::DoNotOptimize(host::StateHash(f.host));
}
BENCHMARK(BM_StateHash);

}  // namespace
