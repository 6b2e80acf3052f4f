/*
 * Supplies the export mark for public declarations.
 */
#pragma once

/* Keeps a symbol exported even under -fvisibility=hidden. */
#define PLATUSER_API __attribute__((visibility("default")))
