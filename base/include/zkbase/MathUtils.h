#pragma once

#include "zkbase/ZkBaseExport.h"

class ZKBASE_API UMathUtils {
public:
    // x + 0.5, truncated toward zero: 2.5 gives 3, -1.7 gives -1, -2.5 gives
    // -2. A value beyond the result type saturates; NaN gives 0.
    static LONG Round(double x);
    static LONGLONG Round64(double x);

    // A size text in a scratch piece of 32 bytes: "%d Bytes" up to 1024
    // bytes, "%d KB" (truncated) up to 1048576, "%d MB" (truncated) above.
    static char* Format(ULONGLONG bytes);
};
