// The start-up of zkbase: every static object of the library that registers
// something or builds shared state is defined here, in the order it must be
// made (definitions in one translation unit are initialised in order).
//
// Other libraries follow the same pattern in their own Startup.cpp: define
// each persisted class's `CMetaClass X::sMetaClass;` immediately followed by
// `bool X::sInitialized = X::Initialize();`, one class after another, so
// that every meta class has its code before the next one registers. zkbase
// loads first, so its class list exists by then.

#include "zkbase/ColorPreference.h"
#include "zkbase/ColorSpace.h"
#include "zkbase/MetaClass.h"
#include "zkbase/PersistHandle.h"
#include "zkbase/PersistList.h"
#include "zkbase/PersistStorage.h"
#include "zkbase/StringBuffer.h"

// 1. The registry of meta classes, before any meta class registers.
CPointerList CMetaClassController::mClassList;

// 2. The persisted classes of zkbase.
CMetaClass CPersistHandle::sMetaClass;
bool CPersistHandle::sInitialized = CPersistHandle::Initialize();

CMetaClass CPersistList::sMetaClass;
bool CPersistList::sInitialized = CPersistList::Initialize();

// 3. The inverse byte substitution of the persisted stream.
bool CPersistStorage::sInitialized = CPersistStorage::Initialize();

// 4. The colour-space tables and the preferred colour-format lists (the
//    lists are constant-initialised, so they exist before this runs).
static const bool sColorsReady = (UColorPreference::sInitialized = UColorPreference::Initialize(),
                                  UColorSpace::sInitialized = UColorSpace::Initialize(), true);

// 5. The loading thread's scratch text area (every other thread's is made on
//    its first use).
static const bool sTextReady = UStringBuffer::Initialize();
