/*
 * Checks that templates which place themselves again while waking are stopped by a nesting limit.
 * Instantiate asks the host's Resources for a node, the node's component wakes and calls
 * Instantiate again, and so on until the limit refuses. The fake Resources below supplies such a
 * template under any key.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Scene.h"
#include "host/reflect/Resources.h"

namespace {

// Places its own template again as it wakes: without a limit, a recursion without end.
class PlacesItself : public host::Component {
public:
    using host::Component::Component;
    void Awake() override { host::Instantiate(GetHost(), "loop"); }
};

class LoopResources final : public host::Resources {
public:
    explicit LoopResources(host::Host& h) : Resources(h) {}
    bool HasTemplate(std::string_view) const override { return true; }
    host::Node* InstantiateTemplate(std::string_view key, host::Node* parent, const host::Vector3*,
                                    const host::Quaternion*) override {
        host::Node& n = host_.CreateNode(std::string(key), parent);
        n.AddComponent<PlacesItself>();
        return &n;
    }
    const std::vector<std::string>& SceneNames() const override { return none_; }

protected:
    std::shared_ptr<void> LoadData(std::type_index, std::string_view) override { return nullptr; }

private:
    std::vector<std::string> none_;
};

TEST(InstancingTest, InstancesPlacedWhileOthersWakeStopAtTheNestingLimit) {
    host::Host h;
    h.GetLog().SetConsole(false);
    std::vector<std::string> errors;
    // The sink's handle is kept in a variable for the whole test, and errors is declared before it
    // because the callback writes there.
    auto sink = h.GetLog().AddSink([&](host::LogLevel level, std::string_view line) {
        if (level == host::LogLevel::Error) errors.emplace_back(line);
    });
    h.Install<host::Resources>(std::make_unique<LoopResources>(h));
    ASSERT_NE(host::Instantiate(h, "loop"), nullptr);
    // Each level that was allowed leaves one root node, and only the innermost call is refused, so
    // there is one error and the outermost call still returns its node.
    EXPECT_EQ(h.ActiveScene().RootCount(), static_cast<std::size_t>(host::MaxInstanceNesting));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Template 'loop': instances made while others wake are nested 32 deep"),
              std::string::npos)
        << errors[0];
    // The depth must unwind completely, or later instances would reach the limit too early.
    EXPECT_EQ(h.WakeDepth(), 0);
}

}  // namespace
