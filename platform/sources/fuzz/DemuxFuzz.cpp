// libFuzzer target: arbitrary bytes as a media file, opened through the
// file source and the demultiplexer, every stream played into a sink.
// Nothing may crash, leak or hang.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "../tests/TestSink.h"
#include "TempFolder.h"
#include "plat/sources.h"

namespace {

// The input file, in a folder of the run's own that goes at exit.
std::string FilePath()
{
    // Static, so all inputs of a run share one folder and each overwrites the file of the last.
    static TempFolder folder("zkdemuxfuzz");
    return folder / "input.avi";
}

// Connects the file source to the splitter, gives each output pin that offers a type a sink, and
// runs the graph. A failed step skips to the releases at the end, which test for null, so a partly
// built graph is let go as well.
void Play(const std::u16string& wide)
{
    IGraphBuilder* graph = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph))))
        return;
    IBaseFilter* source = nullptr;
    IBaseFilter* split = nullptr;
    IPin* out = nullptr;
    IPin* in = nullptr;
    if (SUCCEEDED(graph->AddSourceFilter(wide.c_str(), u"File", &source)) &&
        SUCCEEDED(CoCreateInstance(CLSID_AviSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&split))) &&
        SUCCEEDED(graph->AddFilter(split, u"Splitter")) && SUCCEEDED(source->FindPin(u"Output", &out)) &&
        SUCCEEDED(split->FindPin(u"Input", &in)) && SUCCEEDED(graph->ConnectDirect(out, in, nullptr))) {
        IEnumPins* pins = nullptr;
        split->EnumPins(&pins);
        IPin* pin = nullptr;
        int n = 0;
        while (pins != nullptr && pins->Next(1, &pin, nullptr) == S_OK) {
            PIN_DIRECTION dir;
            pin->QueryDirection(&dir);
            if (dir == PINDIR_OUTPUT) {
                AM_MEDIA_TYPE mt{};
                IEnumMediaTypes* types = nullptr;
                AM_MEDIA_TYPE* first = nullptr;
                if (SUCCEEDED(pin->EnumMediaTypes(&types)) && types->Next(1, &first, nullptr) == S_OK) {
                    HRESULT hr = S_OK;
                    TestSink* sink = new TestSink(&hr, first->majortype);
                    // The explicit reference is held while the sink is added and connected, and
                    // the Release below gives it up.
                    sink->NonDelegatingAddRef();
                    // The remainder keeps the number to one digit, so the eleventh sink is called
                    // "Sink 0" again.
                    std::u16string name = u"Sink " + std::u16string(1, static_cast<char16_t>(u'0' + n++ % 10));
                    graph->AddFilter(sink, name.c_str());
                    graph->ConnectDirect(pin, sink->Pin(), nullptr);
                    sink->Release();
                    // Next hands the media type over to the caller, who has to free it together
                    // with its format block.
                    DeleteMediaType(first);
                }
                if (types != nullptr)
                    types->Release();
                (void)mt;
            }
            pin->Release();
        }
        if (pins != nullptr)
            pins->Release();
        IMediaControl* control = nullptr;
        IMediaEvent* events = nullptr;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        if (control != nullptr && events != nullptr && SUCCEEDED(control->Run())) {
            LONG code = 0;
            // Waits ten seconds at most. The outcome is not looked at, since Stop has to follow
            // either way.
            events->WaitForCompletion(10000, &code);
            control->Stop();
        }
        if (control != nullptr)
            control->Release();
        if (events != nullptr)
            events->Release();
    }
    if (in != nullptr)
        in->Release();
    if (out != nullptr)
        out->Release();
    if (split != nullptr)
        split->Release();
    if (source != nullptr)
        source->Release();
    graph->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The initializer of a static local runs once, so registration and COM start-up happen before
    // the first input and are not repeated.
    static bool started = [] {
        PlatSourcesRegisterClasses();
        CoInitialize(nullptr);
        return true;
    }();
    (void)started;
    std::string path = FilePath();
    FILE* f = fopen(path.c_str(), "wb");
    // An input that cannot be written is passed over, not reported as a finding.
    if (f == nullptr)
        return 0;
    fwrite(data, 1, size, f);
    // Closing writes out the buffered bytes, so the source sees the whole input when it opens the
    // file.
    fclose(f);
    // The file keeps a media extension so the source table takes it.
    std::u16string wide(path.begin(), path.end());
    Play(wide);
    return 0;
}
