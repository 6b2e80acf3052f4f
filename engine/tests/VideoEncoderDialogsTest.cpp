// The factory's video encoder dialogs. The platform has no video codec
// with dialogs, so two small codecs listed in the video compressor
// category stand in for one: the calls they see, and their order, are
// what these functions must make.
#include "EngineTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "plat/user.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/FilterUtils.h"

using namespace enginetest;

namespace {

DEFINE_GUID(CLSID_ZkDialogCodec, 0x5b7e01a1, 0x33c4, 0x4d2e, 0x9a, 0x10, 0x6e, 0x21, 0x00, 0x00, 0x00, 0x01);
DEFINE_GUID(CLSID_ZkQuietCodec, 0x5b7e01a1, 0x33c4, 0x4d2e, 0x9a, 0x10, 0x6e, 0x21, 0x00, 0x00, 0x00, 0x02);

// What the codecs were asked, in order.
std::vector<std::string> gCalls;
const char kDialogState[] = "state the dialog left";

// A transform filter that also answers the codec dialog interface. Each dialog and state call is
// logged in gCalls, and mDialogs decides whether it claims to have dialogs.
class CFakeVideoCodec : public CTestTransform, public IAMVfwCompressDialogs {
public:
    CFakeVideoCodec(HRESULT* hr, bool dialogs) : CTestTransform(hr), mDialogs(dialogs) {}
    DECLARE_IUNKNOWN
    using CTestTransform::GetState; // the filter's state, not the codec's

    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // The dialog interface is found only because it is answered here; the base class gets the
        // other requests.
        if (riid == IID_IAMVfwCompressDialogs)
            return GetInterface(static_cast<IAMVfwCompressDialogs*>(this), ppv);
        return CTestTransform::NonDelegatingQueryInterface(riid, ppv);
    }

    STDMETHODIMP ShowDialog(int dialog, HWND window) override
    {
        // Indexed by the dialog value. The values are single bits, 1, 2, 4 and 8, so the places
        // between them stay empty.
        const char* names[] = {"", "Config", "About", "", "QueryConfig", "", "", "", "QueryAbout"};
        // An owner window adds " owned" to the entry, so a test that expects plain "About" also
        // checks that no owner was passed.
        gCalls.push_back(std::string(dialog >= 0 && dialog <= 8 ? names[dialog] : "?") +
                         (window != nullptr ? " owned" : ""));
        // S_FALSE is a success code, so a caller that tests with SUCCEEDED would take the quiet
        // codec for one with dialogs.
        if (dialog == VfwCompressDialog_QueryAbout || dialog == VfwCompressDialog_QueryConfig)
            return mDialogs ? S_OK : S_FALSE;
        if (!mDialogs)
            return E_FAIL;
        // Only the settings dialog changes the state, as if the user had accepted new settings.
        // That lets a test tell the state read afterwards from the one handed in.
        if (dialog == VfwCompressDialog_Config)
            mState = kDialogState;
        return S_OK;
    }
    STDMETHODIMP GetState(LPVOID state, int* size) override
    {
        // Logged before the arguments are checked, so a refused call shows up as well.
        gCalls.push_back(state == nullptr ? "GetState size" : "GetState bytes");
        if (size == nullptr)
            return E_POINTER;
        // The first of the usual two calls: a null buffer asks for the size alone.
        if (state == nullptr) {
            *size = int(mState.size());
            return S_OK;
        }
        // A short buffer is refused and nothing is copied. After the settings dialog the state has
        // 21 bytes, without a terminator.
        if (*size < int(mState.size()))
            return E_FAIL;
        std::memcpy(state, mState.data(), mState.size());
        *size = int(mState.size());
        return S_OK;
    }
    STDMETHODIMP SetState(LPVOID state, int size) override
    {
        // The state is raw bytes with a length, so the text is built from both: "saved" with size
        // 5 logs "SetState saved".
        gCalls.push_back("SetState " + std::string(static_cast<const char*>(state), size_t(size)));
        mState.assign(static_cast<const char*>(state), size_t(size));
        return S_OK;
    }
    STDMETHODIMP SendDriverMessage(int, LONG, LONG) override { return E_NOTIMPL; }

private:
    bool mDialogs;
    std::string mState = "codec default";
};

// Registration takes a bare function without a context argument, so the template parameter gives
// each codec a function of its own. The outer unknown is ignored.
template <bool Dialogs> HRESULT CreateCodec(IUnknown*, REFIID riid, void** ppv)
{
    HRESULT hr = S_OK;
    // The plain new would throw on lack of memory; this one passes a null on to Hand.
    return Hand(new (std::nothrow) CFakeVideoCodec(&hr, Dialogs), hr, riid, ppv);
}

// Lists both codecs under the names the tests ask for. The class ids match those registered in
// SetUp, so a listed device can be created.
void ListCodecs(REFCLSID, void*, PLAT_DEVICE_LIST* list)
{
    PlatAddDevice(list, u"ZK Dialog Codec", CLSID_ZkDialogCodec, nullptr);
    PlatAddDevice(list, u"ZK Quiet Codec", CLSID_ZkQuietCodec, nullptr);
}

int sBoxes = 0;
// Counts the box and answers it at once, since a modal box would hold up the test run.
int CountBox(HWND, LPCSTR, LPCSTR, UINT)
{
    ++sBoxes;
    return IDCANCEL;
}
// The same for dialogs: ending it here keeps the modal loop from waiting for a user.
void CountDialog(HWND dialog)
{
    ++sBoxes;
    EndDialog(dialog, IDCANCEL);
}

class VideoEncoderDialogsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        PlatRegisterBuiltinClass(CLSID_ZkDialogCodec, CreateCodec<true>);
        PlatRegisterBuiltinClass(CLSID_ZkQuietCodec, CreateCodec<false>);
        // The cookie is what TearDown needs to take the provider out again.
        ASSERT_EQ(PlatRegisterDeviceProvider(CLSID_VideoCompressorCategory, ListCodecs, nullptr, &mCookie), S_OK);
        // Nothing may be shown: a prompt would be counted and answered.
        mOldBox = PlatSetMessageBoxHook(CountBox);
        mOldDialog = PlatSetDialogHook(CountDialog);
        // With prompting off a failure would be silent anyway, and a count of zero would prove
        // nothing.
        CDirectShowFilter::sPromptError = true;
        sBoxes = 0;
        // The log is global, so calls from an earlier test have to be dropped.
        gCalls.clear();
    }
    void TearDown() override
    {
        CDirectShowFilter::sPromptError = false;
        PlatSetMessageBoxHook(mOldBox);
        PlatSetDialogHook(mOldDialog);
        // Checked after each test of this fixture: none of the functions may have put up a box or
        // dialog, even for a missing codec.
        EXPECT_EQ(sBoxes, 0);
        PlatUnregisterDeviceProvider(mCookie);
        PlatUnregisterBuiltinClass(CLSID_ZkDialogCodec);
        PlatUnregisterBuiltinClass(CLSID_ZkQuietCodec);
        EngineTest::TearDown();
    }
    DWORD mCookie = 0;
    PLATMESSAGEBOXHOOK mOldBox = nullptr;
    PLATDIALOGHOOK mOldDialog = nullptr;
};

// The handle holds bytes without a terminator, so the size has to bound the text.
std::string Text(const CHandle& handle)
{
    return std::string(reinterpret_cast<const char*>(handle.GetBuffer()), handle.GetSize());
}

} // namespace

TEST_F(VideoEncoderDialogsTest, QueriesAnswerByTheCodecsReply)
{
    EXPECT_TRUE(UFilterUtils::HasAboutDialog("ZK Dialog Codec"));
    EXPECT_TRUE(UFilterUtils::HasSettingDialog("ZK Dialog Codec"));
    // The exact list also shows that a query makes no SetState call and opens no dialog.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"QueryAbout", "QueryConfig"}));
    // S_FALSE: no dialog.
    EXPECT_FALSE(UFilterUtils::HasAboutDialog("ZK Quiet Codec"));
    EXPECT_FALSE(UFilterUtils::HasSettingDialog("ZK Quiet Codec"));
    // A codec that is not there has none, and nothing is shown.
    gCalls.clear();
    EXPECT_FALSE(UFilterUtils::HasAboutDialog("No Such Codec"));
    // The name differs only in case and is not found, so the lookup is case sensitive.
    EXPECT_FALSE(UFilterUtils::HasSettingDialog("zk dialog codec"));
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(VideoEncoderDialogsTest, AboutIsShownWithoutOwner)
{
    UFilterUtils::PromptVideoAbout("ZK Dialog Codec");
    // One call only: the dialog is opened without asking QueryAbout first.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"About"}));
    gCalls.clear();
    UFilterUtils::PromptVideoAbout("No Such Codec");
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(VideoEncoderDialogsTest, SettingHandsTheStateInAndTakesTheNewOneBack)
{
    CHandle state;
    state.Append(reinterpret_cast<const UCHAR*>("saved"), 5);
    UFilterUtils::PromptVideoSetting("ZK Dialog Codec", state);
    // The state is set twice, once when the filter is created and once after the query. The first
    // pair of GetState calls reads back the 5 bytes of "saved"; the pair after Config reads the
    // dialog's 21 bytes.
    const std::vector<std::string> expected = {
        "SetState saved", // at Create
        "QueryConfig",    "SetState saved", "GetState size", "GetState bytes",
        "Config",         "GetState size",  "GetState bytes",
    };
    EXPECT_EQ(gCalls, expected);
    // The dialog's state replaces the saved one entirely.
    EXPECT_EQ(Text(state), kDialogState);
}

TEST_F(VideoEncoderDialogsTest, AnEmptyStateIsNotHandedToTheCodec)
{
    CHandle state;
    UFilterUtils::PromptVideoSetting("ZK Dialog Codec", state);
    // With nothing saved, both SetState calls and the read before the dialog drop out. The codec
    // starts from its default, and the dialog's result is still taken back.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"QueryConfig", "Config", "GetState size", "GetState bytes"}));
    EXPECT_EQ(Text(state), kDialogState);
}

TEST_F(VideoEncoderDialogsTest, StateIsKeptWhenTheCodecIsMissing)
{
    CHandle state;
    state.Append(reinterpret_cast<const UCHAR*>("saved"), 5);
    UFilterUtils::PromptVideoSetting("No Such Codec", state);
    // A failed lookup must leave the caller's bytes alone, or the user's saved settings would be
    // lost.
    EXPECT_EQ(Text(state), "saved");
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(VideoEncoderDialogsTest, DialogsAlsoWithACatalogue)
{
    // The catalogue pointer is static, so one left by an earlier test would spoil the ones that
    // run without it.
    ASSERT_EQ(CDirectShowSystem::sSystem, nullptr);
    CDirectShowSystem system;
    // The codec is made by the id the catalogue lists, or by name when it
    // lists none; either way it is the category's codec.
    EXPECT_TRUE(UFilterUtils::HasAboutDialog("ZK Dialog Codec"));
    EXPECT_FALSE(UFilterUtils::HasAboutDialog("ZK Quiet Codec"));
    // A codec the catalogue does not know gets a block size of 1, not 0.
    EXPECT_EQ(UFilterUtils::GetVideoEncoderBlockSize("Not Listed"), 1);
}
