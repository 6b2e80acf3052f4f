// The video capture category: the machine's V4L2 capture devices
// (/dev/video*, VIDIOC_QUERYCAP with the capture capability), each by its
// card name, "V4L2Device" in its moniker's bag naming the device node.
// Their capture filter is not built yet: binding a moniker answers
// REGDB_E_CLASSNOTREG. A machine without a camera lists nothing, and
// asking costs one scan of /dev.
#pragma once

void PlatRegisterVideoCaptureDevices();
