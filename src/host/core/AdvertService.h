#pragma once

#include <functional>
#include <string>

namespace host {

// A full-screen advert service as the platform offers it: initialise, load a unit, show it.
// Every answer comes back later, on the main thread, through the callbacks given with the call;
// a callback that captures a component should hold it by Ref, since the component may be gone
// by the time the answer comes (a scene change while the advert shows).
class AdvertService {
public:
    enum class Error { NotInitialized, InitializationFailed, NoFill, NotReady, Internal };
    enum class Completion { Completed, Skipped, Unknown };

    struct InitListener {
        std::function<void()> Complete;
        std::function<void(Error, const std::string& message)> Failed;
    };
    struct LoadListener {
        std::function<void(const std::string& unit)> Loaded;
        std::function<void(const std::string& unit, Error, const std::string& message)> Failed;
    };
    struct ShowListener {
        std::function<void(const std::string& unit, Error, const std::string& message)> Failed;
        std::function<void(const std::string& unit)> Started;
        std::function<void(const std::string& unit)> Clicked;
        std::function<void(const std::string& unit, Completion)> Completed;
    };

    virtual ~AdvertService() = default;
    virtual void Initialize(const std::string& gameId, bool testMode, InitListener listener) = 0;
    virtual void Load(const std::string& unit, LoadListener listener) = 0;
    virtual void Show(const std::string& unit, ShowListener listener) = 0;
};

// "NotInitialized", "NoFill", ...
inline const char* ErrorName(AdvertService::Error e) {
    switch (e) {
        case AdvertService::Error::NotInitialized:
            return "NotInitialized";
        case AdvertService::Error::InitializationFailed:
            return "InitializationFailed";
        case AdvertService::Error::NoFill:
            return "NoFill";
        case AdvertService::Error::NotReady:
            return "NotReady";
        case AdvertService::Error::Internal:
            return "Internal";
    }
    return "Unknown";
}

}  // namespace host
