#pragma once

// Classes of zkscheddlg that other modules use are exported whole.
#define ZKSCHEDDLG_API __attribute__((visibility("default")))
