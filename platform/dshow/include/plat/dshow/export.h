/*
 * Marks a symbol as exported from a library built with hidden visibility.
 */
#pragma once

#define PLATDSHOW_API __attribute__((visibility("default")))
