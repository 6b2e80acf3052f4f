/*
 * The first live instance initialises COM and its destructor uninitialises it; instances made
 * meanwhile, copies included, do neither.
 */
#include "zkwinui/DirectShowScope.h"

#include "plat/com.h"

StDirectShow* StDirectShow::sDirectShow = nullptr;

StDirectShow::StDirectShow()
{
    if (!sDirectShow) {
        ::CoInitialize(nullptr);
        sDirectShow = this;
    }
}

StDirectShow::StDirectShow(const StDirectShow&) {}

StDirectShow::~StDirectShow()
{
    if (sDirectShow == this) {
        ::CoUninitialize();
        sDirectShow = nullptr;
    }
}
