/*
 * Declares an empty type and includes the task header.
 */
#pragma once

#include "base/async/task.h"

struct Files {};
