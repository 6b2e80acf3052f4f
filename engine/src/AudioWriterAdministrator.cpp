/*
 * Runs a DirectShow graph that writes audio to a file in one of several containers, and handles
 * the ways a run can end early. CreateOutputFilters settles the output path, builds the chain for
 * the chosen splitter type and gives it the format settings before creating it. Abort messages
 * from the graph leave their first error in mAbortError; a lost device gets a drain period in
 * which the graph may still complete, other errors stop the run at once. Both ways lead to
 * PromptAbort, which shows the reason once per run, and Create clears that state for the next run.
 */
#include "zkengine/AudioWriterAdministrator.h"

#include <new>

#include "zkengine/AudioOutputFilters.h"
#include "zkengine/DirectShowGraph.h"
#include "zksystem/FileUtils.h"
#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/ErrorDialog.h"
#include "zkwinui/ShellUtils.h"
#include "zkwinui/WebAddresses.h"

namespace {

// Win32 errors the writers and the capture report.
constexpr DWORD kFileTooLarge = 223;
constexpr DWORD kDeviceNotConnected = 1167;

} // namespace

CAudioWriterAdministrator::CAudioWriterAdministrator()
    : mSplitterType(kSplitterWav),
      mUseOriginal(false),
      mSampleRate(22050),
      mBitsPerSample(16),
      mChannelCount(2),
      mAudioBitrate(0),
      mTrimOn(false),
      mTrimStart(0.0),
      mTrimStop(0.0),
      mSameDirectory(false),
      mFileReplace(kFileReplaceAsk),
      mRepeatPrompter(nullptr),
      mAbortError(S_OK),
      mAbortShown(false)
{
}

bool CAudioWriterAdministrator::Create()
{
    // A drain timer left from the previous run would otherwise stop the new one.
    CancelDrain();
    mAbortError = S_OK;
    mAbortShown = false;
    return CDirectShowAdministrator::Create();
}

// Can be called at any point, also when no drain was started, because the timer and the listener
// entry are each tested first.
void CAudioWriterAdministrator::CancelDrain()
{
    if (mDrainTimer.IsActive())
        mDrainTimer.Deactivate();
    if (mDrainTimer.HasListener(this))
        mDrainTimer.RemoveListener(this);
}

void CAudioWriterAdministrator::PromptAbort()
{
    if (mAbortShown || mAbortError == S_OK)
        return;
    // Set before the message box opens: the box runs its own message loop, and a timer or graph
    // message arriving in it could come back here and open a second box.
    mAbortShown = true;
    const HRESULT error = mAbortError;
    CString reason;
    // The comparison is between HRESULTs: 223 becomes 0x800700DF and 1167 becomes 0x8007048F. Any
    // other code is shown to the user in hexadecimal.
    if (error == HRESULT_FROM_WIN32(ERROR_DISK_FULL) || error == HRESULT_FROM_WIN32(kFileTooLarge))
        reason = "the disk is full";
    else if (error == HRESULT_FROM_WIN32(kDeviceNotConnected))
        reason = "the device was disconnected";
    else
        reason.Format("of an error (0x%08X)", static_cast<unsigned>(error));
    CString text;
    text.Format("Writing stopped because %s.\nThe file %s keeps what was written until then.",
                static_cast<const char*>(reason), static_cast<const char*>(mFilePath));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CAudioWriterAdministrator::FinishAbort()
{
    CancelDrain();
    // Read before Stop, since afterwards a run that was going could not be told from one already
    // stopped, and kStopped is broadcast only for the former.
    const bool wasRunning = !IsStopped();
    Stop();
    if (wasRunning)
        Broadcast(kStopped, this, mGraph);
    PromptAbort();
}

bool CAudioWriterAdministrator::ListenToMessage(LONG message, const void* first, const void* second)
{
    if (message == CTimer::kTimerFired && first == &mDrainTimer) {
        FinishAbort();
        return true;
    }
    if (message == CDirectShowGraph::kGraphCompleted) {
        // A drained run ends here: stopped, 1002, then why.
        CancelDrain();
        CDirectShowAdministrator::ListenToMessage(message, first, second);
        PromptAbort();
        return true;
    }
    if (message != CDirectShowGraph::kGraphAborted)
        return CDirectShowAdministrator::ListenToMessage(message, first, second);
    // For this message the first argument points to a BOOL of the sender, which is written through
    // despite the const in the signature.
    if (first != nullptr)
        *static_cast<BOOL*>(const_cast<void*>(first)) = 1;
    if (mGraph == nullptr)
        return true;
    // Without an error pointer the abort counts as E_FAIL. A success code is stored as E_FAIL too,
    // because S_OK in mAbortError means that no abort happened.
    const HRESULT error = second != nullptr ? *static_cast<const HRESULT*>(second) : E_FAIL;
    // The first abort of a run is its cause; later ones add nothing.
    if (mAbortError == S_OK)
        mAbortError = FAILED(error) ? error : E_FAIL;
    // After a disconnect the graph may finish by itself: kGraphCompleted then ends the run, and if
    // it does not come in time the timer message calls FinishAbort. If the timer cannot be
    // started, the run is finished at once.
    if (error == HRESULT_FROM_WIN32(kDeviceNotConnected) && !IsStopped()) {
        if (!mDrainTimer.HasListener(this))
            mDrainTimer.AddListener(this);
        if (mDrainTimer.Activate(2000))
            return true;
    }
    FinishAbort();
    return true;
}

CAudioWriterAdministrator::~CAudioWriterAdministrator()
{
    // Comes before Release so that no timer message reaches an object that is being torn down.
    CancelDrain();
    Release();
}

void CAudioWriterAdministrator::Trim(double start, double stop)
{
    // An empty or reversed range is ignored, and a range set earlier stays in force.
    if (stop <= start)
        return;
    mTrimStart = start;
    mTrimStop = stop;
    mTrimOn = true;
}

void CAudioWriterAdministrator::Reset()
{
    mRepeatPrompter.Reset();
}

// Settles mFilePath before any filter sees it. With kFileReplaceFreeName the member itself
// changes, so later messages name the file really written. An unknown replace setting fails only
// when the file already exists.
bool CAudioWriterAdministrator::ValidateOutputFile()
{
    if (UFileUtils::FileExist(mFilePath)) {
        switch (mFileReplace) {
        case kFileReplaceAsk: {
            CString question;
            question.Format("The file %s already exists. Do you want to overwrite?", static_cast<const char*>(mFilePath));
            if (!mRepeatPrompter.Prompt(question))
                return false;
            break;
        }
        case kFileReplaceOverwrite:
            break;
        case kFileReplaceFreeName: {
            CString free = UFileUtils::GetNonExistingFileName(mFilePath);
            // Every numbered name is taken (or too long): nothing to write to.
            if (free.IsEmpty()) {
                CString text;
                text.Format("No free file name is left for %s.\nPlease choose another output file name.",
                            static_cast<const char*>(mFilePath));
                AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
                return false;
            }
            mFilePath = free;
            break;
        }
        default:
            return false;
        }
    }
    return UDirectoryUtils::EstablishPath(mFilePath);
}

bool CAudioWriterAdministrator::CreateOutputFilters()
{
    if (!ValidateOutputFile())
        return false;
    CAudioOutputFilters* chain = nullptr;
    // Second pointer to the same chain, set only for the types that take an encoder name. The
    // Windows Media chain leaves it null and so is not given mCompressorDisplayName.
    CCompressedAudioOutputFilters* compressed = nullptr;
    switch (mSplitterType) {
    case kSplitterAvi:
        chain = compressed = new (std::nothrow) CAviAudioOutputFilters(mGraph);
        break;
    case kSplitterMpeg1:
        chain = compressed = new (std::nothrow) CMp3AudioOutputFilters(mGraph);
        break;
    case kSplitterWindowsMedia:
        chain = new (std::nothrow) CWmaAudioOutputFilters(mGraph);
        break;
    case kSplitterWav:
        chain = compressed = new (std::nothrow) CWavAudioOutputFilters(mGraph);
        break;
    case kSplitterOgg:
        chain = compressed = new (std::nothrow) COggAudioOutputFilters(mGraph);
        break;
    default:
        return false;
    }
    if (chain == nullptr)
        return false;
    if (compressed != nullptr)
        compressed->SetEncoderName(mCompressorDisplayName);
    mOutputFilters = chain;
    // The chain must hold the path and format before its Create runs on the next line.
    SetupOutputFilters();
    return mOutputFilters->Create();
}

void CAudioWriterAdministrator::SetupOutputFilters()
{
    // The member has the type of the general output chain, so the cast finds out whether it takes
    // audio settings; a null member also ends here.
    auto* chain = dynamic_cast<CAudioOutputFilters*>(mOutputFilters);
    if (chain == nullptr)
        return;
    chain->SetPath(mFilePath);
    chain->SetUseOriginal(mUseOriginal);
    chain->SetSampleRate(mSampleRate);
    chain->SetBitsPerSample(mBitsPerSample);
    chain->SetChannels(mChannelCount);
    chain->SetBitrate(mAudioBitrate);
    chain->SetProfile(mProfile);
}

bool CAudioWriterAdministrator::Play()
{
    // The range has to be in place before the base class starts the graph.
    if (mTrimOn) {
        SetPosition(mTrimStart);
        SetStop(mTrimStop);
    }
    return CDirectShowAdministrator::Play();
}

bool CAudioWriterAdministrator::Stop()
{
    // A trim holds for one run. Without a graph nothing has run yet, so a range set beforehand
    // survives a Stop.
    if (mGraph != nullptr)
        mTrimOn = false;
    return CDirectShowAdministrator::Stop();
}

// The advice follows the container, since Windows Media depends on a separate installation. The
// download page opens only when the dialog returns true.
void CAudioWriterAdministrator::PromptConnectFailure()
{
    if (mSplitterType == kSplitterWindowsMedia) {
        CString text = "Failed to connect Windows Media Format components. ";
        text += "This is usually caused by bad file path, or absent or outdated Windows Media Format installation. ";
        if (CErrorDialog::Prompt(text, "Install WMF9"))
            UShellUtils::Open(UWebAddresses::GetWmfDownloadAddress());
        return;
    }
    CString text = "Failed to connect DirectShow components. ";
    text += "This is usually caused by bad file path, or absent or outdated DirectX installation. ";
    if (CErrorDialog::Prompt(text, "Install DX"))
        UShellUtils::Open(UWebAddresses::GetDxDownloadAddress());
}

void CAudioWriterAdministrator::PromptPlayFailure()
{
    if (mSplitterType == kSplitterWindowsMedia) {
        CString text = "Failed to start the DirectShow task to create Windows Media file. ";
        text += "This is usually caused by absent or outdated Windows Media Format installation. ";
        if (CErrorDialog::Prompt(text, "Install WMF9"))
            UShellUtils::Open(UWebAddresses::GetWmfDownloadAddress());
        return;
    }
    CString text = "Failed to start the DirectShow task. ";
    text += "This can be caused by bad file path, or installation problem with the application or DirectX.";
    CErrorDialog::Prompt(text, nullptr);
}
