// An input pin that ends a stream: at end of stream it tells the graph
// EC_COMPLETE once, at once while running or when the filter next runs.
#pragma once

#include "plat/streams/BaseInputPin.h"

class PLATDSHOW_API CRenderedInputPin : public CBaseInputPin {
public:
    CRenderedInputPin(const TCHAR* pObjectName, CBaseFilter* pFilter, CCritSec* pLock, HRESULT* phr,
                      LPCWSTR pName);

    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP EndFlush() override;
    HRESULT Active() override;
    HRESULT Run(REFERENCE_TIME tStart) override;

protected:
    void DoCompleteHandling();

    BOOL m_bAtEndOfStream;
    BOOL m_bCompleteNotified;
};
