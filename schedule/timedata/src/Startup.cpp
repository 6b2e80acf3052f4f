// The start-up of zktimedata: the meta class of every persisted class is
// defined here, each followed at once by its Initialize, in the order of
// registration: 'name', 'ptim', 'pdtm', 'pdur', 'scdl'. zkbase, which this
// library links, has built the meta-class list by then.

#include "zktimedata/NamedObject.h"
#include "zktimedata/PersistDuration.h"
#include "zktimedata/Scheduler.h"

CMetaClass CNamedObject::sMetaClass;
bool CNamedObject::sInitialized = CNamedObject::Initialize();

CMetaClass CPersistTime::sMetaClass;
bool CPersistTime::sInitialized = CPersistTime::Initialize();

CMetaClass CPersistDateTime::sMetaClass;
bool CPersistDateTime::sInitialized = CPersistDateTime::Initialize();

CMetaClass CPersistDuration::sMetaClass;
bool CPersistDuration::sInitialized = CPersistDuration::Initialize();

CMetaClass CScheduler::sMetaClass;
bool CScheduler::sInitialized = CScheduler::Initialize();
