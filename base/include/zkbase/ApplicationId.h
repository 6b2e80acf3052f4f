#pragma once

#include "zkbase/ZkBaseExport.h"

// Holds a product id. The first holder constructed in the process carries
// the process's product id until it is destroyed; later holders never
// replace it.
class ZKBASE_API StApplicationId {
public:
    StApplicationId(ULONG id = 0);
    // Copies the id only; the copy never becomes the process's holder.
    StApplicationId(const StApplicationId& other);
    virtual ~StApplicationId();

    StApplicationId& operator=(const StApplicationId& other);

    void SetId(ULONG id) { mId = id; }
    ULONG GetId() const { return mId; }

    // The process's product id; 0 when there is no holder.
    static ULONG Id();

    static StApplicationId* sId;

private:
    ULONG mId;
};
