/*
 * Declares an empty type and includes no other header.
 */
#pragma once

struct Text {};
