/*
 * Checks that one registration call makes the foundation components and settings assets available
 * by name, with the field names that authored JSON depends on. The first test walks a component
 * and an asset with a recorder that turns each visited field into a dotted path, then compares the
 * paths in order. The second goes the whole way from a template file on disk to a damaged part.
 * Both register the types before anything is looked up or instantiated by name.
 */
#include "foundation/RegisterFoundationComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/JsonResources.h"
#include "foundation/DamageableObject.h"
#include "foundation/Settings.h"
#include "host/core/Host.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Resources.h"
#include "support/TestHost.h"

namespace {

// Field paths as the data loader sees them ("GameSettings.AvailableVehicles").
class PathRecorder : public host::FieldWalker {
public:
    std::vector<std::string> paths;
    void Enum(std::string_view name, std::int64_t&, const host::EnumInfo&) override { Add(name); }
    void Asset(std::string_view name, host::AssetKey&) override { Add(name); }
    void Int(std::string_view name, std::int64_t&, std::int64_t, std::int64_t) override { Add(name); }
    void Float(std::string_view name, float&) override { Add(name); }
    // Returning true lets the walk enter the record. The name stays on prefix_ until the matching
    // EndRecord, so nested records give longer paths.
    bool BeginRecord(std::string_view name) override {
        prefix_.push_back(std::string(name));
        return true;
    }
    void EndRecord() override { prefix_.pop_back(); }
    // A list adds one path for itself and returns false, so its elements leave no paths and the
    // expected lists do not depend on how many there are.
    bool BeginList(std::string_view name, std::size_t&, bool) override {
        Add(name);
        return false;
    }

private:
    void Add(std::string_view name) {
        std::string path;
        for (const auto& p : prefix_)
            path += p + ".";
        paths.push_back(path + std::string(name));
    }
    std::vector<std::string> prefix_;
};

TEST(RegisterFoundationComponents, RegistersPartsAndSettingsAssets) {
    host::Host host;
    host::ComponentRegistry registry;
    Zorvan::RegisterFoundationComponents(registry);

    for (const char* name : {"DamageableObject", "MoveableDO"})
        EXPECT_NE(registry.Find(name), nullptr) << name;
    for (const char* name : {"Settings", "GameSettings", "ResourcesSettings", "LayerSettings"})
        EXPECT_NE(registry.FindAsset(name), nullptr) << name;

    // A part created by name wakes like any component and carries its authored fields.
    host::Node& node = host.CreateNode("engine");
    // The cast also checks that this name yields a DamageableObject.
    auto* part = dynamic_cast<Zorvan::DamageableObject*>(registry.Find("MoveableDO")->Create(node));
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->IsInited());
    PathRecorder partFields;
    registry.Find("MoveableDO")->Visit(partFields, *part);
    EXPECT_EQ(partFields.paths, (std::vector<std::string>{"Health", "MaxDamage"}));

    // The settings asset is one record with its two parts nested, so one file holds it all.
    const auto* settingsType = registry.FindAsset("Settings");
    auto settings = settingsType->Create();
    PathRecorder settingsFields;
    settingsType->Visit(settingsFields, settings.get());
    // Whole vectors are compared, so a renamed, missing, extra or reordered field fails here.
    EXPECT_EQ(
        settingsFields.paths,
        (std::vector<std::string>{"GameSettings.EnumMeasurementSystem", "GameSettings.AvailableVehicles",
                                  "ResourcesSettings.PlayerControllerTemplate",
                                  "ResourcesSettings.PlayerControllerTemplate_ForMobile",
                                  "ResourcesSettings.DefaultGroundDetection"}));
}

TEST(RegisterFoundationComponents, AuthoredHealthIsTheReferenceOfATemplatedPart) {
    test::TestHost t;
    test::TempAssets assets;
    Zorvan::RegisterFoundationComponents(t.Registry());
    assets.Write("templates/bumper.json", R"({
        "name": "bumper",
        "components": [{ "type": "MoveableDO", "Health": 30, "MaxDamage": 10 }]
    })");
    // Comes after the types are registered and the file is written, and before "bumper" is asked
    // for by name.
    engine::JsonResources::Install(t.host, assets.Root());

    host::Node* node = host::Instantiate(t.host, "bumper");
    ASSERT_NE(node, nullptr) << ::testing::PrintToString(t.Errors());
    auto* part = node->GetComponent<Zorvan::DamageableObject>();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->InitHealth(), 30);  // woken after its fields were read
    part->SetDamage(25);
    // MaxDamage limits a single hit: 25 is cut to 10, so Health goes from 30 to 20.
    EXPECT_EQ(part->Health, 20);
    EXPECT_FLOAT_EQ(part->HealthPercent(), 20.0f / 30.0f);
}

}  // namespace
