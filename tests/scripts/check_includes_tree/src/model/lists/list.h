/*
 * Declares an empty type and includes the record header.
 */
#pragma once

#include "model/records/record.h"

struct List {};
