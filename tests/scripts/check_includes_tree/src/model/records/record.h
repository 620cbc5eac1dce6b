/*
 * Declares an empty type and includes the text header.
 */
#pragma once

#include "base/text.h"

struct Record {};
