/*
 * Reacts to a loaded object by refreshing and then announcing the change, and passes other
 * messages to CListener. The hooks here are empty, leaving the work to derived classes.
 */
#include "zkbase/ObjectController.h"

#include "zkbase/PersistObject.h"
#include "zkbase/StringBuffer.h"

CObjectController::CObjectController() = default;

CObjectController::~CObjectController() = default;

bool CObjectController::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    if (what == CPersistObject::kLoaded) {
        // Refresh comes first so that whoever is told of the change finds the refreshed state.
        Refresh();
        NotifyChange();
        return true;
    }
    return CListener::Respond(what, sender, a, b);
}

void CObjectController::Refresh() {}

void CObjectController::Enable() {}

void CObjectController::Disable() {}

char* CObjectController::GetText()
{
    return UStringBuffer::Text("");
}

void CObjectController::NotifyChange() {}
