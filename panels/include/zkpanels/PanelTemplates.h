// The dialog template each panel takes for an application id.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

// Maps an application id to dialog template ids, with one function for each kind of panel. The
// functions are static and need no object, so a panel's constructor can call one while it is still
// choosing the template for its base class.
class ZKPANELS_API UPanelTemplates {
public:
    static unsigned AudioSource(unsigned long applicationId);
    static unsigned AudioOutput(unsigned long applicationId);
    static unsigned AudioCodec(unsigned long applicationId);
    static unsigned VideoCodec(unsigned long applicationId);
    static unsigned VideoOutput(unsigned long applicationId);
    static unsigned DirectoryPath(unsigned long applicationId);
    static unsigned FilePath(unsigned long applicationId);
    static unsigned SaveFile(unsigned long applicationId);
    static unsigned SaveDir(unsigned long applicationId);
    static unsigned WindowsMedia(unsigned long applicationId);
    static unsigned VideoType(unsigned long applicationId);
};
