#include "zkengine/CompressorWrappers.h"

#include <cstring>

#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowGraph.h"

namespace {

CString FriendlyNameOf(IMoniker* moniker)
{
    CString name;
    IPropertyBag* bag = nullptr;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))) ||
        bag == nullptr)
        return name;
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(bag->Read(reinterpret_cast<LPCOLESTR>(u"FriendlyName"), &value, nullptr)) &&
        value.vt == VT_BSTR && value.bstrVal != nullptr)
        name = UStringBuffer::ToMultiByte(reinterpret_cast<const WCHAR*>(value.bstrVal));
    VariantClear(&value);
    bag->Release();
    return name;
}

} // namespace

IBaseFilter* BindCompressorByName(REFCLSID category, const char* friendlyName, const char* displayName)
{
    if (friendlyName == nullptr)
        return nullptr;
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices))))
        return nullptr;
    IEnumMoniker* monikers = nullptr;
    HRESULT hr = devices->CreateClassEnumerator(category, &monikers, 0);
    IBaseFilter* filter = nullptr;
    if (hr == S_OK && monikers != nullptr) {
        monikers->Reset();
        IMoniker* moniker = nullptr;
        while (filter == nullptr && monikers->Next(1, &moniker, nullptr) == S_OK) {
            bool match = FriendlyNameOf(moniker) == friendlyName;
            if (match && displayName != nullptr && *displayName != 0) {
                LPOLESTR wide = nullptr;
                match = SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &wide)) && wide != nullptr &&
                        UStringBuffer::ToMultiByte(reinterpret_cast<const WCHAR*>(wide)) == displayName;
                CoTaskMemFree(wide);
            }
            if (match &&
                FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
                filter = nullptr;
            moniker->Release();
            moniker = nullptr;
        }
        monikers->Release();
    }
    devices->Release();
    return filter;
}

CAudioCompressorFilter::CAudioCompressorFilter(CDirectShowGraph* graph, const char* name)
    : CAudioTransformFilterWrapper(graph, name)
{
    SetCreation(GUID_NULL, false, false, GUID_NULL);
}

bool CAudioCompressorFilter::Create()
{
    if (mFilter != nullptr)
        return true;
    mFilter = BindCompressorByName(CLSID_AudioCompressorCategory, mFriendlyName, mDisplayName);
    if (mFilter == nullptr) {
        Release();
        if (sPromptError)
            PromptCreateError();
        return false;
    }
    if (mGraph != nullptr && mGraph->GetGraph() != nullptr)
        mGraph->GetGraph()->AddFilter(mFilter, reinterpret_cast<LPCWSTR>(UStringBuffer::ToWide(mName)));
    return true;
}
