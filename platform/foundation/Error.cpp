#include "platform/foundation/Error.h"
