#include "platform/sim/world.h"
