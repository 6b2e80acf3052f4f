#include "VideoCapture.h"

#include "FilterText.h"

#include "plat/dshow.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The class a video capture device binds to (the kernel streaming proxy's
// id); no filter is registered under it here.
DEFINE_GUID(CLSID_PlatVideoCaptureProxy, 0x17cca71b, 0xecd7, 0x11d0, 0xb9, 0x08, 0x00, 0xa0, 0xc9, 0x22, 0x31, 0x96);

void EnumerateVideoDevices(REFCLSID, void*, PLAT_DEVICE_LIST* list)
{
    DIR* dir = opendir("/dev");
    if (dir == nullptr)
        return;
    std::vector<std::string> nodes;
    while (dirent* entry = readdir(dir))
        if (strncmp(entry->d_name, "video", 5) == 0)
            nodes.push_back(std::string("/dev/") + entry->d_name);
    closedir(dir);
    std::sort(nodes.begin(), nodes.end());
    std::vector<platalsa::PcmDevice> devices; // name: the node; description: the card
    for (const std::string& node : nodes) {
        int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability caps = {};
        if (ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0) {
            unsigned have = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
            if (have & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) {
                std::string card(reinterpret_cast<const char*>(caps.card),
                                 strnlen(reinterpret_cast<const char*>(caps.card), sizeof(caps.card)));
                devices.push_back({node, card.empty() ? node : card});
            }
        }
        close(fd);
    }
    std::vector<std::string> names = platdshow::UniqueFriendlyNames(devices);
    for (size_t i = 0; i < devices.size(); ++i) {
        IPropertyBag* bag = nullptr;
        if (FAILED(PlatCreatePropertyBag(&bag)))
            continue;
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(platdshow::Utf16Of(devices[i].name).c_str());
        bag->Write(u"V4L2Device", &v);
        VariantClear(&v);
        PlatAddDevice(list, platdshow::Utf16Of(names[i]).c_str(), CLSID_PlatVideoCaptureProxy, bag);
        bag->Release();
    }
}

} // namespace

void PlatRegisterVideoCaptureDevices()
{
    DWORD cookie = 0;
    PlatRegisterDeviceProvider(CLSID_VideoInputDeviceCategory, EnumerateVideoDevices, nullptr, &cookie);
}
