#pragma once

#include <memory>
#include <string>
#include <vector>

namespace host {

class Node;

// One loaded scene: its name, its place in the scene list (-1 when not listed), and its root nodes
// in order. The host also keeps a persistent scene for objects that survive scene loads.
class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    std::size_t RootCount() const { return roots_.size(); }
    Node& GetRoot(std::size_t i) const { return *roots_[i]; }

private:
    friend class Host;
    friend class Node;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<Node>> roots_;
};

}  // namespace host
