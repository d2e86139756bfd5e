#include "host/AudioDevice.h"

namespace host {

AudioDevice::~AudioDevice() = default;

}  // namespace host
