/*
 * Declares an empty type, including the list and files headers.
 */
#pragma once

#include "model/lists/list.h"
#include "platform/files.h"

struct Store {};
