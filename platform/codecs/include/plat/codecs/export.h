/*
 * Marks the functions that stay visible outside the shared library.
 */
#pragma once

#define PLATCODECS_API __attribute__((visibility("default")))
