/*
 * Exercises the Windows Media profile manager that wmvcore.dll hands out: listing system profiles
 * by version, saving a profile as text and loading it back, and refusing damaged text. The fixture
 * obtains the manager and its second interface before each test and releases both afterwards. Its
 * helpers read strings with a pair of calls, one for the length and one for the text. The chosen
 * system profile version is state of the manager, so the listing test sets it before it counts and
 * loads.
 */
#include "plat/codecs.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef HRESULT (*CreateManager)(IWMProfileManager**);

class WmProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HMODULE module = LoadLibrary("wmvcore.dll");
        ASSERT_NE(module, nullptr);
        // The step through a plain void function pointer keeps the compiler from warning about a
        // cast between unrelated function types.
        auto create = reinterpret_cast<CreateManager>(reinterpret_cast<void (*)()>(GetProcAddress(module, "WMCreateProfileManager")));
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(&manager), S_OK);
        ASSERT_EQ(manager->QueryInterface(IID_IWMProfileManager2, reinterpret_cast<void**>(&manager2)), S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp has failed, so either pointer may still be
        // null.
        if (manager2)
            manager2->Release();
        if (manager)
            manager->Release();
    }
    static std::u16string Name(IWMProfile* p)
    {
        // The first call only asks for the length, which includes the terminating NUL: a
        // three-letter name gives 4, and the string is cut back to 3. A length of 0 is handled
        // apart, since n - 1 would wrap round to a huge size.
        DWORD n = 0;
        p->GetName(nullptr, &n);
        std::u16string s(n, u'\0');
        p->GetName(s.data(), &n);
        s.resize(n ? n - 1 : 0);
        return s;
    }
    std::u16string Save(IWMProfile* p)
    {
        DWORD n = 0;
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void.
        EXPECT_EQ(manager->SaveProfile(p, nullptr, &n), S_OK);
        std::u16string s(n, u'\0');
        EXPECT_EQ(manager->SaveProfile(p, s.data(), &n), S_OK);
        s.resize(n ? n - 1 : 0);
        return s;
    }

    IWMProfileManager* manager = nullptr;
    IWMProfileManager2* manager2 = nullptr;
};

TEST_F(WmProfileTest, SystemProfilesOfEachVersion)
{
    WMT_VERSION version{};
    // Asked before the loop below changes it, so this is the version a new manager starts with.
    EXPECT_EQ(manager2->GetSystemProfileVersion(&version), S_OK);
    EXPECT_EQ(version, WMT_VER_8_0);
    for (WMT_VERSION v : {WMT_VER_4_0, WMT_VER_7_0, WMT_VER_8_0, WMT_VER_9_0}) {
        ASSERT_EQ(manager2->SetSystemProfileVersion(v), S_OK);
        DWORD count = 0;
        ASSERT_EQ(manager->GetSystemProfileCount(&count), S_OK);
        EXPECT_GE(count, 7u);
        bool found128 = false;
        for (DWORD i = 0; i < count; ++i) {
            IWMProfile* p = nullptr;
            ASSERT_EQ(manager->LoadSystemProfile(i, &p), S_OK);
            WMT_VERSION pv{};
            p->GetVersion(&pv);
            EXPECT_EQ(pv, v);
            DWORD streams = 0;
            p->GetStreamCount(&streams);
            ASSERT_EQ(streams, 1u);
            IWMStreamConfig* s = nullptr;
            ASSERT_EQ(p->GetStream(0, &s), S_OK);
            GUID type{};
            s->GetStreamType(&type);
            EXPECT_EQ(type, WMMEDIATYPE_Audio);
            DWORD bitrate = 0;
            s->GetBitrate(&bitrate);
            IWMMediaProps* props = nullptr;
            ASSERT_EQ(s->QueryInterface(IID_IWMMediaProps, reinterpret_cast<void**>(&props)), S_OK);
            DWORD cb = 0;
            // With no buffer the call answers the size needed, which covers the structure and the
            // format block behind it. The pbFormat read below therefore stays valid only as long
            // as buffer does.
            props->GetMediaType(nullptr, &cb);
            std::vector<BYTE> buffer(cb);
            auto* mt = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
            ASSERT_EQ(props->GetMediaType(mt, &cb), S_OK);
            ASSERT_EQ(mt->formattype, WMFORMAT_WaveFormatEx);
            const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
            EXPECT_EQ(wfx->wFormatTag, WAVE_FORMAT_WMAUDIO2);
            // The wave format counts bytes and the stream counts bits: 16000 bytes per second
            // would match a bit rate of 128000.
            EXPECT_EQ(wfx->nAvgBytesPerSec * 8, bitrate);
            props->Release();
            s->Release();
            // The version's digit is part of the profile name, so WMT_VER_9_0 looks for "Windows
            // Media Audio 9, 128 kb/s, 44 kHz, stereo".
            const int number = v == WMT_VER_4_0 ? 4 : v == WMT_VER_7_0 ? 7 : v == WMT_VER_8_0 ? 8 : 9;
            std::u16string expected = u"Windows Media Audio " + std::u16string(1, char16_t(u'0' + number)) +
                                      u", 128 kb/s, 44 kHz, stereo";
            if (Name(p) == expected)
                found128 = true;
            p->Release();
        }
        EXPECT_TRUE(found128);
    }
    // This value is none of the four versions set above.
    EXPECT_EQ(manager2->SetSystemProfileVersion(static_cast<WMT_VERSION>(0x50000)), E_INVALIDARG);
}

TEST_F(WmProfileTest, SavedTextLoadsBackAsTheSameProfile)
{
    IWMProfile* p = nullptr;
    ASSERT_EQ(manager->LoadSystemProfile(4, &p), S_OK);
    // The name holds characters that XML must escape and one outside ASCII, so a slip in writing
    // or reading the text shows up in the comparison below.
    p->SetName(u"Mine & \"yours\" <ü>");
    // Add a video stream of 320x240 at 15 frames per second.
    IWMStreamConfig* video = nullptr;
    ASSERT_EQ(p->CreateNewStream(WMMEDIATYPE_Video, &video), S_OK);
    WORD number = 0;
    video->GetStreamNumber(&number);
    // The system profile already has one stream, so the new one is given the next number.
    EXPECT_EQ(number, 2);
    video->SetBitrate(300000);
    IWMMediaProps* props = nullptr;
    video->QueryInterface(IID_IWMMediaProps, reinterpret_cast<void**>(&props));
    // One zeroed block holds the structure with the format right behind it, so the fields not set
    // below are zero.
    std::vector<BYTE> buffer(sizeof(WM_MEDIA_TYPE) + sizeof(VIDEOINFOHEADER));
    auto* mt = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
    mt->majortype = WMMEDIATYPE_Video;
    mt->formattype = WMFORMAT_VideoInfo;
    mt->cbFormat = sizeof(VIDEOINFOHEADER);
    mt->pbFormat = buffer.data() + sizeof(WM_MEDIA_TYPE);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
    vih->rcSource = {0, 0, 320, 240};
    vih->rcTarget = vih->rcSource;
    // Frame time in units of 100 ns: 10000000 / 15 is 666666.67, rounded up.
    vih->AvgTimePerFrame = 666667;
    vih->bmiHeader.biWidth = 320;
    // A negative height marks a top-down picture; the sign has to survive the trip through text.
    vih->bmiHeader.biHeight = -240;
    vih->bmiHeader.biCompression = MAKEFOURCC('W', 'M', 'V', '3');
    ASSERT_EQ(props->SetMediaType(mt), S_OK);
    props->Release();
    ASSERT_EQ(p->AddStream(video), S_OK);
    EXPECT_EQ(p->AddStream(video), NS_E_INVALID_STREAM); // the number is taken
    video->Release();

    std::u16string text = Save(p);
    IWMProfile* back = nullptr;
    ASSERT_EQ(manager->LoadProfileByData(text.c_str(), &back), S_OK);
    EXPECT_EQ(Name(back), u"Mine & \"yours\" <ü>");
    // Saving the loaded copy must give the same text, which also covers the fields not compared
    // one by one below.
    EXPECT_EQ(Save(back), text);
    IWMStreamConfig* s = nullptr;
    ASSERT_EQ(back->GetStreamByNumber(2, &s), S_OK);
    s->QueryInterface(IID_IWMMediaProps, reinterpret_cast<void**>(&props));
    DWORD cb = static_cast<DWORD>(buffer.size());
    std::vector<BYTE> got(cb);
    ASSERT_EQ(props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(got.data()), &cb), S_OK);
    // Relies on GetMediaType placing the format directly behind the structure, as the buffer above
    // was laid out.
    const auto* gotVih = reinterpret_cast<const VIDEOINFOHEADER*>(got.data() + sizeof(WM_MEDIA_TYPE));
    EXPECT_EQ(gotVih->bmiHeader.biHeight, -240);
    EXPECT_EQ(gotVih->AvgTimePerFrame, 666667);
    EXPECT_EQ(gotVih->bmiHeader.biCompression, static_cast<DWORD>(MAKEFOURCC('W', 'M', 'V', '3')));
    props->Release();
    // Streams removed from the copy leave the original as it was.
    EXPECT_EQ(back->RemoveStream(s), S_OK);
    s->Release();
    DWORD count = 0;
    back->GetStreamCount(&count);
    EXPECT_EQ(count, 1u);
    p->GetStreamCount(&count);
    EXPECT_EQ(count, 2u);
    back->Release();
    p->Release();
}

TEST_F(WmProfileTest, DamagedProfileTextIsRefused)
{
    IWMProfile* good = nullptr;
    ASSERT_EQ(manager->LoadSystemProfile(0, &good), S_OK);
    const std::u16string text = Save(good);
    good->Release();
    // Changes the first match only and returns a copy, leaving the valid text for the other cases.
    // The check for npos matters: without it, a pattern that no longer occurs would pass undamaged
    // text off as a damaged case.
    auto replace = [&](const std::u16string& from, const std::u16string& to) {
        std::u16string t = text;
        size_t at = t.find(from);
        EXPECT_NE(at, std::u16string::npos);
        if (at != std::u16string::npos)
            t.replace(at, from.size(), to);
        return t;
    };
    struct Case {
        const char* what;
        std::u16string text;
    };
    TempFolder temp;
    // The file really exists, so the external entity case cannot be refused merely because its
    // target is missing.
    const std::u16string secret = u"file://" + std::u16string(temp.Dir().begin(), temp.Dir().end()) + u"/secret";
    temp.Write("secret", "<streamconfig/>");
    // Every text but the empty one is derived from the valid profile. 70000 does not fit a 16-bit
    // stream number, the added A makes the codec data one digit longer, and 2 << 20 puts 2097152
    // spaces before a text that is otherwise good.
    const Case cases[] = {
        {"empty", u""},
        {"cut in half", text.substr(0, text.size() / 2)},
        {"another root", replace(u"<profile", u"<profiles")},
        {"a bad GUID", replace(u"majortype=\"{", u"majortype=\"{X")},
        {"a stream number out of range", replace(u"streamnumber=\"1\"", u"streamnumber=\"70000\"")},
        {"a negative bit rate", replace(u"bitrate=\"", u"bitrate=\"-")},
        {"no wave format", replace(u"<waveformatex", u"<waveformat")},
        {"odd codec data", replace(u"codecdata=\"", u"codecdata=\"A")},
        {"an internal entity", u"<!DOCTYPE profile [<!ENTITY a \"aaaaaaaaaa\">]>" + text},
        {"an external entity", u"<!DOCTYPE profile [<!ENTITY x SYSTEM \"" + secret + u"\">]>" +
                                   replace(u"name=\"", u"name=\"&x;")},
        {"too long", std::u16string(2 << 20, u' ') + text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a non-null dummy, so the check for null proves that the failing call cleared
        // it. It must not be dereferenced or released.
        IWMProfile* p = reinterpret_cast<IWMProfile*>(1);
        EXPECT_EQ(manager->LoadProfileByData(c.text.c_str(), &p), NS_E_INVALID_PROFILE);
        EXPECT_EQ(p, nullptr);
    }
}

} // namespace
