/*
 * Exercises class creation from end to end: the regsvr32 tool registers test modules in a
 * temporary registry, and CoCreateInstance or CoGetClassObject then finds, loads and uses them.
 * The fixture points ZK_REGISTRY_ROOT at a fresh folder before anything runs, and child processes
 * inherit it. Debug output is gathered in a global string, so that failures can be matched with
 * their messages. Other tests cover unloading, threads, damaged registry data, built-in classes
 * and the tool's own exit statuses.
 */
#include "plat/com.h"

#include "TempFolder.h"
#include "helper/TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// This id has to be the one that zkcomnoentry.ax registers for itself; the test for failing
// classes writes no key for it. The keys for CLSID_ZkMissing and CLSID_ZkNoModule are written by
// hand there.
DEFINE_GUID(CLSID_ZkNoEntry, 0x6B1D3E54, 0x0C1F, 0x4E1A, 0x9A, 0x41, 0x52, 0x7C, 0x10, 0xD3, 0x8E, 0x01);
DEFINE_GUID(CLSID_ZkMissing, 0x6B1D3E55, 0x0C1F, 0x4E1A, 0x9A, 0x41, 0x52, 0x7C, 0x10, 0xD3, 0x8E, 0x01);
DEFINE_GUID(CLSID_ZkBuiltin, 0x6B1D3E56, 0x0C1F, 0x4E1A, 0x9A, 0x41, 0x52, 0x7C, 0x10, 0xD3, 0x8E, 0x01);
DEFINE_GUID(CLSID_ZkUnknown, 0x6B1D3E57, 0x0C1F, 0x4E1A, 0x9A, 0x41, 0x52, 0x7C, 0x10, 0xD3, 0x8E, 0x01);
DEFINE_GUID(CLSID_ZkNoModule, 0x6B1D3E58, 0x0C1F, 0x4E1A, 0x9A, 0x41, 0x52, 0x7C, 0x10, 0xD3, 0x8E, 0x01);

// Follows /proc/self/exe to the real file and cuts at the last slash, so "/a/b/tests" gives "/a/b"
// without a trailing slash. If the link can't be resolved the result is empty.
std::string ProgramDirectory()
{
    char path[PATH_MAX];
    std::string exe = realpath("/proc/self/exe", path) ? path : "";
    return exe.substr(0, exe.rfind('/'));
}

std::string ClassKey(REFCLSID clsid)
{
    char text[PLAT_GUID_STRING_CHARS];
    PlatGuidToStringA(clsid, text, sizeof text);
    return std::string("CLSID\\") + text;
}

std::string InprocServer(REFCLSID clsid)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, (ClassKey(clsid) + "\\InprocServer32").c_str(), 0, KEY_READ, &key))
        return "<none>";
    char value[PATH_MAX] = "";
    DWORD size = sizeof value;
    // A null value name asks for the key's default value, which holds the module path.
    RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return value;
}

// Filled by the debug hook. It is global so that the hook's lambda needs no capture.
std::string gDebug;

class CreateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mRegistry.Dir().empty());
        // Must come before the tool or any registry call, so that both this process and its
        // children use the temporary folder.
        setenv("ZK_REGISTRY_ROOT", mRegistry.Dir().c_str(), 1);
        gDebug.clear();
        PlatSetDebugOutputHook([](LPCSTR text) { gDebug += text; });
    }
    void TearDown() override
    {
        // Unloads what the test left unused, so that a module does not stay loaded into the next
        // test. It runs while the hook and the registry folder are still in place.
        CoFreeUnusedLibraries();
        PlatSetDebugOutputHook(nullptr);
        unsetenv("ZK_REGISTRY_ROOT");
    }

    // Runs the tool as StFilterRegistration does, through CreateProcess and
    // the program directory; answers its exit status.
    static DWORD Tool(const std::string& arguments)
    {
        // A std::string of its own, because CreateProcess wants a command line it may write to.
        std::string line = "regsvr32 " + arguments;
        STARTUPINFO startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // A failed start answers 1000 plus the error code, out of reach of real exit statuses,
        // which end at 255 here. In the same way 999 remains if the status can't be read.
        if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                           &startup, &process))
            return 1000 + GetLastError();
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 999;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return code;
    }

    // The tool's status and what it wrote, both streams together.
    std::pair<int, std::string> ToolOutput(std::vector<std::string> args)
    {
        // Starts the program directly by its path, because the output has to be redirected to a
        // file in the child.
        std::string program = ProgramDirectory() + "/regsvr32";
        std::string out = mRegistry / "tool.txt";
        // Has to happen before the pointers are collected below: inserting moves the strings, and
        // argv points into them.
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in order in the child: descriptor 1 is opened on the file first, then 2
        // becomes a copy of it. Sharing one open file keeps both streams in the order they were
        // written.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        // If the spawn fails, the -1 stays. Its low seven bits are not zero, so WIFEXITED is false
        // and the status answered is -1.
        int status = -1;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
            waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, mRegistry.Read("tool.txt")};
    }

    // Holds both the registry files and tool.txt. The test framework builds a new fixture for each
    // test, so nothing registered in one folder is seen by the next test.
    TempFolder mRegistry;
};

TEST_F(CreateTest, RegisteredModuleCreatesItsClassAndUnloadsWhenUnused)
{
    // The tool gets a bare module name, yet the registry must end up with the full path of the
    // library file.
    ASSERT_EQ(Tool("/s zkcomtest.ax"), 0u);
    EXPECT_EQ(InprocServer(CLSID_ZkTestCounter), ProgramDirectory() + "/libzkcomtest.so");

    IZkTestCounter* first = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ZkTestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IZkTestCounter,
                               reinterpret_cast<void**>(&first)),
              S_OK);
    EXPECT_EQ(first->Add(2), 2);
    EXPECT_EQ(first->Add(3), 5);
    // The count covers living factories as well as objects. CoCreateInstance uses a factory
    // internally, so a count of 1 shows that it was released.
    EXPECT_EQ(first->ModuleUsers(), 1) << "the class factory is gone again";

    IUnknown* second = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ZkTestCounter, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&second)),
              S_OK);
    EXPECT_EQ(first->ModuleUsers(), 2);
    HMODULE module = GetModuleHandle("zkcomtest.ax");
    ASSERT_NE(module, nullptr);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_ZkTestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    IUnknown* outer = second;
    // A pointer that is not null, so that the check below proves the failing call cleared it.
    IUnknown* aggregated = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&aggregated)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(aggregated, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_ZkTestCounter, outer, CLSCTX_INPROC_SERVER, IID_IZkTestCounter,
                               reinterpret_cast<void**>(&aggregated)),
              CLASS_E_NOAGGREGATION)
        << "an aggregate asks for IUnknown only";
    // The lock belongs to the module and not to this factory, so it outlives the Release that
    // follows.
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->Release(), 0u);

    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(first->Release(), 0u);
    // Both objects and the factory are gone now; the server lock alone has to keep the module
    // loaded.
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandle("zkcomtest.ax"), module) << "a locked server stays loaded";

    // The first factory has been released, so a new one is fetched just to take the lock off.
    ASSERT_EQ(CoGetClassObject(CLSID_ZkTestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->LockServer(FALSE);
    factory->Release();
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandle("zkcomtest.ax"), nullptr) << "unloaded once DllCanUnloadNow says so";

    // And loaded again on demand.
    ASSERT_EQ(CoCreateInstance(CLSID_ZkTestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IZkTestCounter,
                               reinterpret_cast<void**>(&first)),
              S_OK);
    // A count of 1 shows that the module loaded again starts without leftovers from its first
    // life.
    EXPECT_EQ(first->ModuleUsers(), 1);
    EXPECT_EQ(first->Release(), 0u);
}

// Four threads make 50 objects each, 200 in all, while the module may not be loaded yet when they
// start. The test looks for failed creations, state shared between objects and references that are
// left over.
TEST_F(CreateTest, ThreadsCreateObjectsOfOneModuleAtOnce)
{
    ASSERT_EQ(Tool("/s zkcomtest.ax"), 0u);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&failures] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            for (int i = 0; i < 50; ++i) {
                IZkTestCounter* counter = nullptr;
                // The order of the conditions matters: counter is touched only after a successful
                // creation. A new counter starts at zero, so Add(i) must answer exactly i, and
                // Release must answer 0.
                if (FAILED(CoCreateInstance(CLSID_ZkTestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IZkTestCounter,
                                            reinterpret_cast<void**>(&counter))) ||
                    counter->Add(i) != i || counter->Release() != 0)
                    ++failures;
            }
            CoUninitialize();
        });
    }
    // All threads must end before the failure count is read and the module's users are counted.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    IZkTestCounter* last = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ZkTestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IZkTestCounter,
                               reinterpret_cast<void**>(&last)),
              S_OK);
    EXPECT_EQ(last->ModuleUsers(), 1) << "every object of the threads is gone";
    EXPECT_EQ(last->Release(), 0u);
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandle("zkcomtest.ax"), nullptr);
}

// Registers and unregisters by full path, then expects both the key and the class to be gone. The
// checks in between make sure that the class was registered at all; otherwise the last one would
// prove nothing.
TEST_F(CreateTest, UnregisteredClassIsNoLongerCreated)
{
    std::string path = ProgramDirectory() + "/libzkcomtest.so";
    ASSERT_EQ(Tool("/s " + path), 0u);
    ASSERT_EQ(InprocServer(CLSID_ZkTestCounter), path);
    ASSERT_EQ(Tool("/u /s " + path), 0u);
    EXPECT_EQ(InprocServer(CLSID_ZkTestCounter), "<none>");
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_ZkTestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

TEST_F(CreateTest, ClassesThatCannotBeCreatedAnswerClearErrors)
{
    ASSERT_EQ(Tool("/s zkcomnoentry.ax"), 0u);
    HKEY key;
    // A complete entry whose module does not exist, for the "module file missing" case.
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, (ClassKey(CLSID_ZkMissing) + "\\InprocServer32").c_str(), &key), 0);
    const char missing[] = "zkcom-no-such-module.ax";
    // sizeof counts the closing NUL, which belongs to REG_SZ data.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing), sizeof missing);
    RegCloseKey(key);
    // The key exists but gets no value, for the "key without a module" case.
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, (ClassKey(CLSID_ZkNoModule) + "\\InprocServer32").c_str(), &key), 0);
    RegCloseKey(key);

    // `debug` is a part of the expected message. An empty one is found in any string, so such a
    // case leaves the debug output unchecked.
    struct Case {
        const char* what;
        CLSID clsid;
        DWORD context;
        HRESULT result;
        const char* debug;
    } cases[] = {
        {"unknown class", CLSID_ZkUnknown, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG, ""},
        {"key without a module", CLSID_ZkNoModule, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG, "has no module"},
        {"module file missing", CLSID_ZkMissing, CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND, "not found"},
        {"no DllGetClassObject", CLSID_ZkNoEntry, CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL, "has no DllGetClassObject"},
        {"out of process only", CLSID_ZkTestCounter, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a message from the case before can't satisfy this one.
        gDebug.clear();
        IUnknown* object = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, IID_IUnknown, reinterpret_cast<void**>(&object)),
                  c.result);
        EXPECT_EQ(object, nullptr);
        EXPECT_NE(gDebug.find(c.debug), std::string::npos) << gDebug;
    }
    // The module had to be loaded to find that the entry point is missing, so it must be unloaded
    // again after the failure.
    EXPECT_EQ(GetModuleHandle("zkcomnoentry.ax"), nullptr) << "a module without the entry point is not kept";
    EXPECT_EQ(CoCreateInstance(CLSID_ZkNoEntry, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

// Unreadable data must give a different code than an absent class. The file is read back at the
// end, because a failed read must not lead to it being overwritten.
TEST_F(CreateTest, DamagedRegistryIsAReadErrorNotAMissingClass)
{
    mRegistry.Write("HKEY_LOCAL_MACHINE.reg", "not a registry\n");
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_ZkTestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_READREGDB);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(mRegistry.Read("HKEY_LOCAL_MACHINE.reg"), "not a registry\n");
}

// A built-in class: a memory stream stands for its objects.
HRESULT CreateCounterStandIn(IUnknown* outer, REFIID riid, void** ppv)
{
    if (outer)
        return CLASS_E_NOAGGREGATION;
    IStream* stream = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (FAILED(hr))
        return hr;
    // QueryInterface takes a reference for the caller and the Release drops the one from creation.
    // If the interface is refused, that Release destroys the stream and nothing leaks.
    hr = stream->QueryInterface(riid, ppv);
    stream->Release();
    return hr;
}

TEST_F(CreateTest, BuiltinClassesNeedNoModuleAndComeFirst)
{
    ASSERT_EQ(PlatRegisterBuiltinClass(CLSID_ZkBuiltin, &CreateCounterStandIn), S_OK);
    // The same id a second time is no failure, but S_FALSE tells that nothing was added.
    EXPECT_EQ(PlatRegisterBuiltinClass(CLSID_ZkBuiltin, &CreateCounterStandIn), S_FALSE);
    IStream* stream = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ZkBuiltin, nullptr, CLSCTX_INPROC_SERVER, IID_IStream,
                               reinterpret_cast<void**>(&stream)),
              S_OK);
    EXPECT_EQ(stream->Release(), 0u);
    IUnknown* other = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ZkBuiltin, nullptr, CLSCTX_INPROC_SERVER, IID_IZkTestCounter,
                               reinterpret_cast<void**>(&other)),
              E_NOINTERFACE);
    EXPECT_EQ(CoCreateInstance(CLSID_ZkBuiltin, stream, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&other)),
              CLASS_E_NOAGGREGATION);

    // A built-in class wins over a registry entry of the same id.
    ASSERT_EQ(PlatRegisterBuiltinClass(CLSID_ZkTestCounter, &CreateCounterStandIn), S_OK);
    ASSERT_EQ(Tool("/s zkcomtest.ax"), 0u);
    ASSERT_EQ(CoCreateInstance(CLSID_ZkTestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IStream,
                               reinterpret_cast<void**>(&stream)),
              S_OK);
    stream->Release();
    EXPECT_EQ(PlatUnregisterBuiltinClass(CLSID_ZkTestCounter), S_OK);
    EXPECT_EQ(PlatUnregisterBuiltinClass(CLSID_ZkBuiltin), S_OK);
    EXPECT_EQ(PlatUnregisterBuiltinClass(CLSID_ZkBuiltin), S_FALSE);
    EXPECT_EQ(CoCreateInstance(CLSID_ZkBuiltin, nullptr, CLSCTX_INPROC_SERVER, IID_IStream,
                               reinterpret_cast<void**>(&stream)),
              REGDB_E_CLASSNOTREG);
}

// The rows fix the tool's exit statuses: 1 for wrong usage, 3 for a module that does not load, 4
// for a missing entry point, 5 for an entry point that fails, 0 for success. With /s a failure
// still writes its message, and only success is silent. Options work with a slash or a dash and in
// either case.
TEST_F(CreateTest, ToolReportsFailuresByStatusAndMessage)
{
    struct Case {
        std::vector<std::string> args;
        const char* env;
        int status;
        const char* message;
    } cases[] = {
        {{}, nullptr, 1, "usage: regsvr32"},
        {{"/x", "zkcomtest.ax"}, nullptr, 1, "unknown option /x"},
        {{"/s", "zkcom-no-such-module.ax"}, nullptr, 3, "\"zkcom-no-such-module.ax\" failed to load"},
        {{"-U", "-S", "zkcomnoentry.ax"}, nullptr, 4, "entry point DllUnregisterServer was not found"},
        {{"/s", "zkcomnoentry.ax"}, "1", 5, "DllRegisterServer in \"zkcomnoentry.ax\" failed with the error code 0x80040201"},
        {{"zkcomtest.ax"}, nullptr, 0, "DllRegisterServer in zkcomtest.ax succeeded."},
        {{"/s", "zkcomtest.ax"}, nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The tool inherits this variable and the module it loads then fails to register. It is
        // unset after each run, so that it can't change the next row.
        if (c.env)
            setenv("ZK_NOENTRY_FAIL", c.env, 1);
        auto [status, output] = ToolOutput(c.args);
        unsetenv("ZK_NOENTRY_FAIL");
        EXPECT_EQ(status, c.status);
        // An empty message is compared for equality, as searching for an empty string would
        // succeed with any output.
        if (*c.message) {
            EXPECT_NE(output.find(c.message), std::string::npos) << output;
        } else {
            EXPECT_EQ(output, "") << "silent";
        }
    }
}

} // namespace
