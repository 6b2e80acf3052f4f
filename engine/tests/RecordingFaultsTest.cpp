// Faults a user meets while recording: the disk fills (a child process
// under a file size limit), the process is killed, the device overruns.
// The vanished device is in the container test of the administrator.
#include "RecordingTestSupport.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "zkengine/DirectShowWindow.h"

// The first two faults would hit the test runner itself, so SpawnRecorder starts this binary again
// with a filter for the one child test and hands it path, size limit, seconds and log name as
// ZK_CHILD_ environment variables. The child answers through its exit code, the log and the WAV it
// leaves. The parent waits for it or kills it, then compares the samples with its own tone, which
// the fixture builds from the same arguments in both processes. The overrun needs no child and
// runs on the fixture's administrator directly.
extern char** environ;

using namespace enginetest;

namespace {

// An empty variable counts as unset, so callers test only for null.
const char* Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// This test binary again, running only the child recording below.
pid_t SpawnRecorder(const std::string& path, const std::string& log, long fileLimit, double seconds)
{
    // The link resolves to the running binary, whatever name or folder it was started with.
    std::string exe = std::filesystem::read_symlink("/proc/self/exe");
    std::string filter = "--gtest_filter=RecordingChild.RecordsWhatItIsTold";
    std::string out = "ZK_CHILD_OUT=" + path, limit = "ZK_CHILD_FSIZE=" + std::to_string(fileLimit),
                time = "ZK_CHILD_SECONDS=" + std::to_string(seconds), logged = "ZK_CHILD_LOG=" + log;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "ZK_CHILD_", 9) != 0 && std::strncmp(*e, "GTEST_", 6) != 0)
            env.push_back(*e);
    env.insert(env.end(), {out, limit, time, logged});
    // These pointers refer into the strings above. They are taken only once env is complete, since
    // a later push_back could move its strings.
    std::vector<char*> envp, argv{exe.data(), filter.data(), nullptr};
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // The child's own test report goes beside its log.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = log + ".out";
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open: standard error copies whatever descriptor 1 is by then.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno; callers see only -1.
    return failed != 0 ? -1 : pid;
}

// Polls every 50 ms, so 60 seconds are 1200 tries. A child ended by a signal gives 128 plus its
// number, such as 137 for SIGKILL. After the timeout the child is killed and reaped, and the
// answer is -1.
int WaitFor(pid_t pid, int seconds)
{
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

using RecordingFaultsTest = RecordingTest;

// The recording a fault test runs in a process of its own; it does nothing
// when not started by one.
class RecordingChild : public RecordingTest {};

} // namespace

TEST_F(RecordingChild, RecordsWhatItIsTold)
{
    const char* path = Env("ZK_CHILD_OUT");
    if (path == nullptr)
        GTEST_SKIP() << "run by the fault tests only";
    const long limit = std::atol(Env("ZK_CHILD_FSIZE") ? Env("ZK_CHILD_FSIZE") : "0");
    const double seconds = std::atof(Env("ZK_CHILD_SECONDS") ? Env("ZK_CHILD_SECONDS") : "1");
    CDirectShowWindow window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "Level", WS_OVERLAPPEDWINDOW, CRect(0, 0, 160, 120),
                                nullptr, 0));
    mAdmin.SetVideoWindow(&window);
    Configure(kSplitterWav, "PCM", path);
    ASSERT_TRUE(mAdmin.Create());
    if (limit > 0) {
        // Set after Create, so the limit first matters during the run. It holds for the rest of
        // the process and for each file it writes, including the log below, which stays far
        // smaller.
        rlimit fsize{rlim_t(limit), rlim_t(limit)};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fsize), 0);
    }
    ASSERT_TRUE(mAdmin.Play());
    PumpUntil([&] { return mAdmin.IsStopped(); }, DWORD(seconds * 1000));
    // Read before Stop, after which a recording that ended by itself looks like one that was ended
    // here.
    const bool stoppedByItself = mAdmin.IsStopped();
    mAdmin.Stop();
    mAdmin.Release();
    mAdmin.SetVideoWindow(nullptr);
    window.DestroyWindow();
    std::ofstream log(Env("ZK_CHILD_LOG"));
    log << (stoppedByItself ? "stopped\n" : "ran\n");
    for (const std::string& box : sBoxes)
        log << box << "\n";
}

TEST_F(RecordingFaultsTest, AFullDiskStopsTheRecordingWithAMessageAndTheFilePlays)
{
    const std::string path = mOut.File("full.wav");
    const std::string log = mOut.File("child.log");
    // 300000 bytes are about 1.7 s at 176400 bytes a second, so the limit is reached long before
    // the 20 seconds end.
    pid_t child = SpawnRecorder(path, log, 300000, 20);
    ASSERT_GT(child, 0);
    // Zero also means that the child's own assertions held.
    ASSERT_EQ(WaitFor(child, 60), 0);
    std::string said = ReadAll(log);
    EXPECT_EQ(said.substr(0, 8), "stopped\n");
    EXPECT_NE(said.find("Writing stopped because the disk is full.\nThe file " + path +
                        " keeps what was written until then."),
              std::string::npos)
        << said;
    // Up to the limit, header completed with the samples written whole
    // (the one the limit cut off is not counted): sox reads them all.
    std::string samples = WavSamples(path);
    EXPECT_LE(std::filesystem::file_size(path), 300000u);
    EXPECT_GT(samples.size(), 200000u);
    long long frames = SoxFrames(path, 2, 2);
    EXPECT_LE(frames * 4, static_cast<long long>(samples.size()));
    // The header may lag behind the bytes in the file, but by less than 64 KiB.
    EXPECT_GT(frames * 4, static_cast<long long>(samples.size()) - 65536);
    const auto& tone = mDevices.Tone();
    // The recording may outlast the tone held in memory, so only the shared length is compared.
    size_t compared = std::min(size_t(frames) * 4, tone.size() * 2);
    EXPECT_TRUE(samples.compare(0, compared, reinterpret_cast<const char*>(tone.data()), compared) == 0);
}

TEST_F(RecordingFaultsTest, AProcessKilledMidRecordingLeavesAWavThatOpens)
{
    const std::string path = mOut.File("killed.wav");
    // A limit of 0 sets none, and 60 seconds outlast the wait of at most about 20 seconds below.
    pid_t child = SpawnRecorder(path, mOut.File("child.log"), 0, 60);
    ASSERT_GT(child, 0);
    bool growing = false;
    for (int i = 0; i < 400 && !growing; ++i) {
        std::error_code error;
        // On failure, such as a file not created yet, file_size returns the largest value, which
        // would pass the comparison without the error check.
        growing = std::filesystem::file_size(path, error) > 200000 && !error;
        usleep(50000);
    }
    // Killed and reaped before the assertion, so a failed wait leaves no child running.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(growing);
    // The header written at the start covers whatever follows it.
    std::string samples = WavSamples(path);
    ASSERT_GT(samples.size(), 100000u);
    long long frames = SoxFrames(path, 2, 2);
    EXPECT_EQ(frames, static_cast<long long>(samples.size() / 4));
    const auto& tone = mDevices.Tone();
    // The kill can cut a frame short, so the length is rounded down to whole 4-byte frames: 200003
    // bytes become 200000.
    size_t compared = std::min(samples.size() / 4 * 4, tone.size() * 2);
    EXPECT_TRUE(samples.compare(0, compared, reinterpret_cast<const char*>(tone.data()), compared) == 0);
}

TEST_F(RecordingFaultsTest, AnOverrunIsRecoveredAndCounted)
{
    CDirectShowWindow window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "Level", WS_OVERLAPPEDWINDOW, CRect(0, 0, 160, 120),
                                nullptr, 0));
    mAdmin.SetVideoWindow(&window);
    const std::string path = mOut.File("xrun.wav");
    Configure(kSplitterWav, "PCM", path);
    mAdmin.SetAudioSource("ZK Overrunning Capture");
    ASSERT_TRUE(mAdmin.Create());
    EXPECT_EQ(mAdmin.GetOverrunCount(), 0);
    ASSERT_TRUE(mAdmin.Play());
    // The recording goes on past the overrun until the device is gone.
    EXPECT_TRUE(PumpUntil([&] { return !sBoxes.empty() && mAdmin.IsStopped(); }, 15000));
    // Exactly one overrun is expected, read while the graph still exists.
    EXPECT_EQ(mAdmin.GetOverrunCount(), 1);
    mAdmin.Release();
    mAdmin.SetVideoWindow(nullptr);
    window.DestroyWindow();
    long long frames = SoxFrames(path, 2, 2);
    // 66150 frames are 1.5 s; the tolerance of 0.05 s allows 2205 frames more or less around the
    // overrun.
    EXPECT_NEAR(double(frames) / 44100.0, double(kDeliveredFrames) / 44100.0, 0.05);
    EXPECT_NEAR(ToneFrequency(path, mOut.File("xrun.decoded.wav")), 440.0, 10.0);
}
