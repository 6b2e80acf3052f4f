/*
 * Marks functions as visible outside the shared library, even under hidden default visibility.
 */
#pragma once

#define PLATSHELL_API __attribute__((visibility("default")))
