#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/reflect/ComponentRegistry.h"

namespace test {

// A host whose log is captured and kept off the console, and which is the current host while it
// lives (the game's bare statics read it, as they read the running host in a game).
class TestHost {
public:
    TestHost() { host.GetLog().SetConsole(false); }

    host::Host host;
    host::Host::CurrentScope current{host};
    host::LogCapture log{host.GetLog()};

    host::ComponentRegistry& Registry() { return host.Statics<host::ComponentRegistry>(); }
    // The error lines logged so far, in order.
    std::vector<std::string> Errors() const;
    // One frame holding exactly one physics step.
    void Frame() { host.Frame(host.GetTime().FixedDeltaTime()); }
};

// A fresh folder under the system's temporary directory, removed with the object.
class TempAssets {
public:
    TempAssets();
    ~TempAssets();
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // Writes a file at a path relative to the root (folders made as needed); returns its full path.
    std::filesystem::path Write(const std::string& relative, std::string_view text) const;
    // The path as messages show it.
    std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

private:
    std::filesystem::path root_;
};

}  // namespace test
