/*
 * Rotates the node each fixed update by rate times elapsed step time.
 */
#include "content/Spinner.h"

#include "host/core/Node.h"
#include "host/core/Time.h"

namespace content {

void Spinner::FixedUpdate() {
    GetNode().Rotate(DegreesPerSecond * GetTime().DeltaTime());
}

}  // namespace content
