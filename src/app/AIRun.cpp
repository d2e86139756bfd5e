/*
 * Holds the helpers that scoring runs share: a progress line on stderr, the test for hitting
 * scenery, car placement and the output of results. They keep no common state, and failures are
 * reported on stderr under the command name the caller passes in. ProgressLine is the only one
 * with a life cycle: Show may be called each step until Clear ends it.
 */
#include "app/AIRun.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "engine/files/OutputFile.h"
#include "engine/scene/Diagnostics.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/physics/Collision.h"
#include "host/physics/PlaneCollider.h"
#include "host/physics/TerrainCollider.h"
#include "host/reflect/Resources.h"
#include "vehicle/CarController.h"

namespace app {

// The command pointer is kept, not copied, so the string must outlive this object.
ProgressLine::ProgressLine(const char* command, double seconds)
    : command_(command), seconds_(seconds), terminal_(isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    Clear();
}

// Also drops the terminal flag, so the line is finished for good: a later Show draws nothing, and
// the destructor's own call does no harm after an explicit one.
void ProgressLine::Clear() {
    if (terminal_ && shown_ >= 0) std::fprintf(stderr, "\r\033[K");
    shown_ = -1;
    terminal_ = false;
}

void ProgressLine::Show(double now) {
    // A negative shown_ means nothing is drawn yet, which lets the first call through whatever its
    // time.
    if (!terminal_ || (shown_ >= 0 && now - shown_ < 0.5)) return;
    shown_ = now;
    const double share = seconds_ > 0 ? 100 * now / seconds_ : 100;
    std::fprintf(stderr, "\r\033[Kzorvan %s: %.1f of %.1f s (%.0f%%)", command_, now, seconds_, share);
    std::fflush(stderr);
}

bool HitsWorld(const host::Collision& collision) {
    // A contact with a rigid body, such as another car, does not count as scenery.
    if (collision.rigidBody) return false;
    const host::Collider* other = collision.collider.Get();
    return other && !dynamic_cast<const host::PlaneCollider*>(other) &&
           !dynamic_cast<const host::TerrainCollider*>(other);
}

Zorvan::CarController* PlaceCar(host::Host& h, const std::string& templateKey, const host::Vector3& position,
                                float yaw, const char* command) {
    host::Node* node = host::Instantiate(h, templateKey, position, host::Quaternion::Euler(0, yaw, 0));
    auto* car = node ? node->GetComponent<Zorvan::CarController>() : nullptr;
    if (!car)
        std::fprintf(stderr, "zorvan %s: cannot place car '%s'\n", command,
                     engine::Printable(templateKey).c_str());
    return car;
}

bool WriteResults(const std::filesystem::path& path, const engine::JsonText& results, const char* command) {
    engine::OutputFile out(path);
    if (!out.Open() || !out.Write(results.Print()) || !out.Commit()) {
        std::fprintf(stderr, "zorvan %s: %s\n", command, out.Error().c_str());
        return false;
    }
    return true;
}

// With 12.3456 and 2 decimals, the scale is 100, 1234.56 rounds to 1235, and the result is 12.35.
engine::JsonText Rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return engine::JsonText::Double(std::round(value * scale) / scale);
}

}  // namespace app
