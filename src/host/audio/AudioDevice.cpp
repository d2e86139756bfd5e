/*
 * Defines the backend interface's virtual destructor out of line.
 */
#include "host/audio/AudioDevice.h"

namespace host {

AudioDevice::~AudioDevice() = default;

}  // namespace host
