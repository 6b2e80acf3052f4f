#pragma once

// Classes of zkengine that other modules use are exported whole.
#define ZKENGINE_API __attribute__((visibility("default")))
