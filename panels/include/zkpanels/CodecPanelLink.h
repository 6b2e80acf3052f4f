// What the file-type controller needs of the codec panels it steers: the
// panel itself (shown, hidden or enabled) and the container whose codecs
// its lists offer. The codec panels implement it, so the controller does
// not depend on them.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkmedia/MediaTypes.h"

class CPanel;

class ZKPANELS_API ICodecPanelLink {
public:
    virtual ~ICodecPanelLink() = default;
    virtual CPanel& GetLinkedPanel() = 0;
    // The container that the panel's lists are to suit; nothing by default.
    virtual void SetSplitterType(ESplitterType) {}
};
