/*
 * Keeps marked functions exported from libraries built with hidden visibility.
 */
#pragma once

#define PLATCOM_API __attribute__((visibility("default")))
