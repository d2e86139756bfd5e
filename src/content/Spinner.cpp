#include "content/Spinner.h"

#include "host/Node.h"
#include "host/Time.h"

namespace content {

void Spinner::FixedUpdate() {
    GetNode().Rotate(DegreesPerSecond * GetTime().DeltaTime());
}

}  // namespace content
