/*
 * Marks declarations it prefixes as visible outside their shared library.
 */
#pragma once

#define PLATGDI_API __attribute__((visibility("default")))
