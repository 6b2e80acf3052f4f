// Media types, their checks and the allocator's blocking rules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "TestFilters.h"

// Pins down how media types are copied and refused, when an allocator blocks or rejects a call,
// which lengths and times a sample accepts, and when a clock signals its advises. The media type
// tests fill in plain structures and pass them to free functions. The allocator tests share a
// fixture with a single buffer, so one sample held by the test is enough to reach the waiting and
// busy states. Samples go back before the allocator's last release, which is expected to leave a
// count of zero.
TEST(MediaTypeTest, FourCcSubtypeFollowsThePattern)
{
    // The code is packed with its first character in the lowest byte, so 'YUY2' becomes
    // 0x32595559, and that number is the first field of the subtype GUID.
    EXPECT_EQ(FOURCCMap(MAKEFOURCC('Y', 'U', 'Y', '2')), MEDIASUBTYPE_YUY2);
    EXPECT_EQ(FOURCCMap(&MEDIASUBTYPE_MJPG).GetFOURCC(), MAKEFOURCC('M', 'J', 'P', 'G'));
    // Wave format tags use the same pattern: the PCM tag, 1, takes the place of the four
    // characters.
    EXPECT_EQ(FOURCCMap(WAVE_FORMAT_PCM), MEDIASUBTYPE_PCM);
}

TEST(MediaTypeTest, CopiesOwnTheirFormatBlock)
{
    CMediaType a = AudioType(44100);
    AM_MEDIA_TYPE* copy = CreateMediaType(&a);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->pbFormat, a.pbFormat);
    EXPECT_EQ(0, std::memcmp(copy->pbFormat, a.pbFormat, a.cbFormat));
    CMediaType b(*copy);
    EXPECT_TRUE(a == b);
    // The copy goes while b lives on. Had b shared its format block, the assignment below would
    // work on freed memory.
    DeleteMediaType(copy);
    b = AudioType(22050);
    EXPECT_TRUE(a != b);
    // Only the major type is given here; the match against the full type succeeds because open
    // fields count as wildcards.
    CMediaType partial(&MEDIATYPE_Audio);
    EXPECT_TRUE(partial.IsPartiallySpecified());
    EXPECT_TRUE(a.MatchesPartial(&partial));
}

TEST(MediaTypeTest, UnsoundTypesAreRefusedAndNeverCopied)
{
    BYTE block[2048] = {};
    struct Case {
        const char* what;
        GUID major;
        GUID format;
        ULONG cb;
        bool withBlock;
        WORD cbSize;
        DWORD biSize;
        HRESULT expected;
    };
    // Each refused row breaks one rule. A WAVEFORMATEX takes 18 bytes, so cbSize 4 would need 22,
    // and a length of 12 cuts the structure short. A VIDEOINFOHEADER is 48 bytes plus a 40-byte
    // bitmap header, 88 in all; biSize 400 runs past that, and the second video header needs 112.
    const Case cases[] = {
        {"sound audio", MEDIATYPE_Audio, FORMAT_WaveFormatEx, 18, true, 0, 0, S_OK},
        {"length without block", MEDIATYPE_Audio, FORMAT_WaveFormatEx, 18, false, 0, 0, VFW_E_INVALIDMEDIATYPE},
        {"block without length", MEDIATYPE_Audio, FORMAT_WaveFormatEx, 0, true, 0, 0, VFW_E_INVALIDMEDIATYPE},
        {"cbSize past the block", MEDIATYPE_Audio, FORMAT_WaveFormatEx, 18, true, 4, 0, VFW_E_INVALIDMEDIATYPE},
        {"short wave format", MEDIATYPE_Audio, FORMAT_WaveFormatEx, 12, true, 0, 0, VFW_E_INVALIDMEDIATYPE},
        {"oversized", MEDIATYPE_Audio, GUID_NULL, PLAT_MAX_FORMAT_BYTES + 1, true, 0, 0, VFW_E_INVALIDMEDIATYPE},
        {"unknown major", MEDIASUBTYPE_PCM, GUID_NULL, 0, false, 0, 0, VFW_E_INVALIDMEDIATYPE},
        {"sound video", MEDIATYPE_Video, FORMAT_VideoInfo, 88, true, 0, 40, S_OK},
        {"bitmap header past the block", MEDIATYPE_Video, FORMAT_VideoInfo, 88, true, 0, 400,
         VFW_E_INVALIDMEDIATYPE},
        {"short video header", MEDIATYPE_Video, FORMAT_VideoInfo2, 88, true, 0, 40, VFW_E_INVALIDMEDIATYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the header of the previous row, since rows without a known format write nothing
        // into the block.
        std::memset(block, 0, sizeof(block));
        if (c.format == FORMAT_WaveFormatEx) {
            WAVEFORMATEX wfx{};
            wfx.cbSize = c.cbSize;
            std::memcpy(block, &wfx, sizeof(wfx));
        } else if (c.format == FORMAT_VideoInfo || c.format == FORMAT_VideoInfo2) {
            VIDEOINFOHEADER vih{};
            vih.bmiHeader.biSize = c.biSize;
            std::memcpy(block, &vih, sizeof(vih));
        }
        AM_MEDIA_TYPE mt{};
        mt.majortype = c.major;
        mt.formattype = c.format;
        mt.cbFormat = c.cb;
        mt.pbFormat = c.withBlock ? block : nullptr;
        EXPECT_EQ(PlatValidateMediaType(&mt, FALSE), c.expected);
        // Copying is tried just for rows where pointer and length disagree or the length is over
        // the limit. With 18 bytes and no block the first test reads false != true, so the row
        // qualifies; the "cbSize past the block" row does not.
        if (c.withBlock != (c.cb != 0) || c.cb > PLAT_MAX_FORMAT_BYTES) {
            // A copy never reads past what the block holds.
            AM_MEDIA_TYPE target;
            EXPECT_EQ(CopyMediaType(&target, &mt), VFW_E_INVALIDMEDIATYPE);
            EXPECT_EQ(CreateMediaType(&mt), nullptr);
        }
    }
}

TEST(MediaTypeTest, ErrorTextsNameTheCodes)
{
    char text[MAX_ERROR_TEXT_LEN];
    EXPECT_GT(AMGetErrorText(VFW_E_NOT_CONNECTED, text, MAX_ERROR_TEXT_LEN), 0u);
    EXPECT_STREQ(text, "The operation cannot be performed because the pins are not connected.");
    EXPECT_EQ(AMGetErrorText(E_FAIL, text, MAX_ERROR_TEXT_LEN), 0u);
    // The message is longer than ten characters; a buffer too small for it yields 0, the same
    // answer as a code without a text.
    EXPECT_EQ(AMGetErrorText(VFW_E_NOT_CONNECTED, text, 10), 0u);
}

// Hands each test an allocator that is configured but not committed, because properties can't
// change after the commit. TearDown expects the last reference, so a test must give back its
// samples first.
class AllocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CreateMemoryAllocator(&mAlloc), S_OK);
        ALLOCATOR_PROPERTIES want{1, 100, 16, 0};
        ALLOCATOR_PROPERTIES actual{};
        ASSERT_EQ(mAlloc->SetProperties(&want, &actual), S_OK);
        EXPECT_EQ(actual.cBuffers, 1);
        // The size may be rounded up to suit the alignment: 100 is not a multiple of 16, while 112
        // is.
        EXPECT_GE(actual.cbBuffer, 100);
    }
    void TearDown() override { EXPECT_EQ(mAlloc->Release(), 0u); }
    IMemAllocator* mAlloc = nullptr;
};

TEST_F(AllocatorTest, GetBufferWaitsForAFreeBufferOrTheDecommit)
{
    IMediaSample* first = nullptr;
    EXPECT_EQ(mAlloc->GetBuffer(&first, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    ASSERT_EQ(mAlloc->Commit(), S_OK);
    ASSERT_EQ(mAlloc->GetBuffer(&first, nullptr, nullptr, 0), S_OK);
    BYTE* p = nullptr;
    first->GetPointer(&p);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);

    IMediaSample* none = nullptr;
    // The only buffer is out, so without the no-wait flag this call would block the test for good.
    EXPECT_EQ(mAlloc->GetBuffer(&none, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);

    // A waiter gets the buffer as soon as it comes back.
    std::atomic<HRESULT> got{E_PENDING};
    IMediaSample* second = nullptr;
    std::thread waiter([&] { got = mAlloc->GetBuffer(&second, nullptr, nullptr, 0); });
    // Gives the thread time to reach its wait. E_PENDING is the test's own marker, so finding it
    // unchanged means GetBuffer has not returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(got.load(), E_PENDING);
    first->Release();
    waiter.join();
    EXPECT_EQ(got.load(), S_OK);

    // A waiter is let go by the decommit.
    got = E_PENDING;
    IMediaSample* third = nullptr;
    // The second sample still holds the only buffer, so this request has to wait as well.
    std::thread waiter2([&] { got = mAlloc->GetBuffer(&third, nullptr, nullptr, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(got.load(), E_PENDING);
    EXPECT_EQ(mAlloc->Decommit(), S_OK);
    waiter2.join();
    EXPECT_EQ(got.load(), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(third, nullptr);
    second->Release();
}

TEST_F(AllocatorTest, PropertiesAreFixedWhileCommittedOrInUse)
{
    ALLOCATOR_PROPERTIES want{2, 50, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    ASSERT_EQ(mAlloc->Commit(), S_OK);
    EXPECT_EQ(mAlloc->SetProperties(&want, &actual), VFW_E_ALREADY_COMMITTED);
    IMediaSample* sample = nullptr;
    ASSERT_EQ(mAlloc->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    // Decommitting does not take back the sample already handed out, so the refusal changes from
    // "committed" to "buffers outstanding" until the sample is released.
    mAlloc->Decommit();
    EXPECT_EQ(mAlloc->SetProperties(&want, &actual), VFW_E_BUFFERS_OUTSTANDING);
    sample->Release();
    EXPECT_EQ(mAlloc->SetProperties(&want, &actual), S_OK);
    // An alignment has to be a power of two, which 3 is not.
    ALLOCATOR_PROPERTIES badAlign{1, 10, 3, 0};
    EXPECT_EQ(mAlloc->SetProperties(&badAlign, &actual), VFW_E_BADALIGN);
}

TEST(MediaSampleTest, LengthAndTimesAreChecked)
{
    IMemAllocator* alloc = nullptr;
    ASSERT_EQ(CreateMemoryAllocator(&alloc), S_OK);
    ALLOCATOR_PROPERTIES want{1, 32, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    alloc->SetProperties(&want, &actual);
    alloc->Commit();
    IMediaSample* s = nullptr;
    ASSERT_EQ(alloc->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
    // The buffer holds 32 bytes: 33 is one too many, 32 just fits, and a negative length gets the
    // same error as one that is too long.
    EXPECT_EQ(s->SetActualDataLength(33), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(s->SetActualDataLength(-1), VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(s->SetActualDataLength(32), S_OK);
    REFERENCE_TIME a = 0;
    REFERENCE_TIME b = 0;
    EXPECT_EQ(s->GetTime(&a, &b), VFW_E_SAMPLE_TIME_NOT_SET);
    REFERENCE_TIME start = 5;
    EXPECT_EQ(s->SetTime(&start, nullptr), S_OK);
    // A start without a stop is still a success code, so callers that test only for failure would
    // miss that the stop time is not set.
    EXPECT_EQ(s->GetTime(&a, &b), VFW_S_NO_STOP_TIME);
    EXPECT_EQ(a, 5);
    s->Release();
    alloc->Decommit();
    EXPECT_EQ(alloc->Release(), 0u);
}

TEST(SystemClockTest, AdvisesSetTheirEventsOnTime)
{
    IReferenceClock* clock = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                               reinterpret_cast<void**>(&clock)),
              S_OK);
    REFERENCE_TIME t0 = 0;
    REFERENCE_TIME t1 = 0;
    clock->GetTime(&t0);
    clock->GetTime(&t1);
    EXPECT_GE(t1, t0);

    // The event resets itself once a wait succeeds, so the cancelled advice below starts from an
    // unsignalled event.
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    DWORD_PTR cookie = 0;
    ASSERT_EQ(clock->AdviseTime(t0, 50 * MILLISECONDS, HEVENT(event), &cookie), S_OK);
    EXPECT_EQ(WaitForSingleObject(event, 2000), WAIT_OBJECT_0);
    REFERENCE_TIME fired = 0;
    clock->GetTime(&fired);
    EXPECT_GE(fired, t0 + 50 * MILLISECONDS);

    // An advice taken back never fires.
    clock->GetTime(&t0);
    ASSERT_EQ(clock->AdviseTime(t0, 100 * MILLISECONDS, HEVENT(event), &cookie), S_OK);
    EXPECT_EQ(clock->Unadvise(cookie), S_OK);
    // The wait outlasts the advised time, so a timeout means the advice was really withdrawn and
    // not merely late.
    EXPECT_EQ(WaitForSingleObject(event, 200), WAIT_TIMEOUT);

    // A semaphore counts its ticks, so those that arrive before the test waits are kept, where an
    // event would merge them.
    HANDLE semaphore = CreateSemaphore(nullptr, 0, 100, nullptr);
    clock->GetTime(&t0);
    ASSERT_EQ(clock->AdvisePeriodic(t0 + 10 * MILLISECONDS, 20 * MILLISECONDS, HSEMAPHORE(semaphore), &cookie), S_OK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WaitForSingleObject(semaphore, 2000), WAIT_OBJECT_0);
    EXPECT_EQ(clock->Unadvise(cookie), S_OK);
    EXPECT_EQ(clock->AdviseTime(0, 0, 0, &cookie), E_INVALIDARG);
    CloseHandle(semaphore);
    CloseHandle(event);
    EXPECT_EQ(clock->Release(), 0u);
}
