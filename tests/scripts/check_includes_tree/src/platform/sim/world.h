/*
 * Declares an empty type and includes the files header.
 */
#pragma once

#include "platform/files.h"

struct World {};
