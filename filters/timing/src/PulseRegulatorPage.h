#pragma once

#include "zkengine/FilterIds.h"
#include "plat/streams.h"

// "Pulse Regulator Property Page": edits the frame rate. A changed value
// marks the page dirty; applying sets it on the filter.
class CPulseRegulatorPropertyPage : public CBasePropertyPage {
public:
    CPulseRegulatorPropertyPage(LPUNKNOWN outer, HRESULT* result);
    ~CPulseRegulatorPropertyPage() override;

    HRESULT OnConnect(IUnknown* object) override;
    HRESULT OnDisconnect() override;
    HRESULT OnActivate() override;
    HRESULT OnApplyChanges() override;
    INT_PTR OnReceiveMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowRate();

    IPulseRegulatorControl* mControl = nullptr;
    double mRate = 0;
    bool mShowing = false;
};
