#pragma once

// The engine's math types in one include.
#include "host/Bounds.h"
#include "host/Color.h"
#include "host/Mathf.h"
#include "host/Matrix4x4.h"
#include "host/Plane.h"
#include "host/Quaternion.h"
#include "host/Ray.h"
#include "host/Rect.h"
#include "host/Vector2.h"
#include "host/Vector3.h"
#include "host/Vector4.h"
