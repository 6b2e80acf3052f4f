/*
 * Supplies the macro that keeps a symbol visible outside its shared library.
 */
#pragma once

#define PLATAFX_API __attribute__((visibility("default")))
