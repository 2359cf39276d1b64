#include "platform/graphics/Geometry.h"
