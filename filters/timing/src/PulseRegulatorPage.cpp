/*
 * Ties one edit box to a filter's frame rate. Connecting an object reads the rate into mRate,
 * activating the page shows it, typing changes mRate alone, and applying hands it to the filter.
 * Until then the filter keeps its old rate. OnConnect has to succeed first, since applying and
 * disconnecting answer E_UNEXPECTED without a control.
 */
#include "PulseRegulatorPage.h"

#include <cstdio>
#include <cstdlib>

#include "TimingResources.h"

CPulseRegulatorPropertyPage::CPulseRegulatorPropertyPage(LPUNKNOWN outer, HRESULT*)
    : CBasePropertyPage(NAME("Pulse Regulator Property Page"), outer, IDD_PULSE_REGULATOR_PAGE,
                        IDS_PULSE_REGULATOR_TITLE)
{
}

CPulseRegulatorPropertyPage::~CPulseRegulatorPropertyPage()
{
    if (mControl != nullptr)
        mControl->Release();
}

HRESULT CPulseRegulatorPropertyPage::OnConnect(IUnknown* object)
{
    CheckPointer(object, E_POINTER);
    // A second connect without a disconnect between them must not leak the first control's
    // reference.
    if (mControl != nullptr) {
        mControl->Release();
        mControl = nullptr;
    }
    if (FAILED(object->QueryInterface(IID_IPulseRegulator, reinterpret_cast<void**>(&mControl))) ||
        mControl == nullptr) {
        mControl = nullptr;
        return E_NOINTERFACE;
    }
    return mControl->GetFrameRate(&mRate);
}

HRESULT CPulseRegulatorPropertyPage::OnDisconnect()
{
    if (mControl == nullptr)
        return E_UNEXPECTED;
    mControl->Release();
    mControl = nullptr;
    return S_OK;
}

void CPulseRegulatorPropertyPage::ShowRate()
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", mRate);
    // Setting the text raises EN_CHANGE before the call returns. Without the flag the rounded text
    // would be read back as an edit: 23.976 shows as 23.98 and would replace mRate.
    mShowing = true;
    SetDlgItemTextA(m_Dlg, IDC_PULSE_REGULATOR_RATE, text);
    mShowing = false;
}

HRESULT CPulseRegulatorPropertyPage::OnActivate()
{
    ShowRate();
    return S_OK;
}

HRESULT CPulseRegulatorPropertyPage::OnApplyChanges()
{
    if (mControl == nullptr)
        return E_UNEXPECTED;
    HRESULT hr = mControl->SetFrameRate(mRate);
    ShowRate();
    m_bDirty = FALSE;
    return hr;
}

INT_PTR CPulseRegulatorPropertyPage::OnReceiveMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_PULSE_REGULATOR_RATE && HIWORD(wParam) == EN_CHANGE) {
        if (!mShowing) {
            char text[129] = "";
            GetDlgItemTextA(hwnd, IDC_PULSE_REGULATOR_RATE, text, 129);
            // Empty or non-numeric text gives 0.
            const double value = std::atof(text);
            if (value != mRate) {
                mRate = value;
                SetDirty();
            }
        }
        return TRUE;
    }
    return CBasePropertyPage::OnReceiveMessage(hwnd, msg, wParam, lParam);
}
