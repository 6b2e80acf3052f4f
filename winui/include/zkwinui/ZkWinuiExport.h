#pragma once

// Classes of zkwinui that other modules use are exported whole.
#define ZKWINUI_API __attribute__((visibility("default")))
