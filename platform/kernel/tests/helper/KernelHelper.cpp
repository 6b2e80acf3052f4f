// A second process for the kernel's tests: it changes the registry or an
// ini file the way another program would.
//   regset <subkey> <name> <text>        one REG_SZ value under HKEY_CURRENT_USER
//   regmany <subkey> <prefix> <count>    count REG_DWORD values, one change each
//   inirewrite <path> <bytes>            rewrites one large value for ever
//   args <file> <words>...               writes the folder, then each word, one a line
//   exit <code>                          ends with that status
//   sleep <ms>                           sleeps, then ends with 0
#include "plat/kernel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::string command = argv[1];
    if (command == "regset" && argc == 5) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, argv[2], 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return 1;
        LONG r = RegSetValueExA(key, argv[3], 0, REG_SZ, reinterpret_cast<const BYTE*>(argv[4]),
                                static_cast<DWORD>(strlen(argv[4]) + 1));
        RegCloseKey(key);
        return r == ERROR_SUCCESS ? 0 : 1;
    }
    if (command == "regmany" && argc == 5) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, argv[2], 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return 1;
        int count = atoi(argv[4]);
        for (DWORD i = 0; i < static_cast<DWORD>(count); ++i) {
            std::string name = std::string(argv[3]) + std::to_string(i);
            if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4) != ERROR_SUCCESS)
                return 1;
        }
        RegCloseKey(key);
        return 0;
    }
    if (command == "inirewrite" && argc == 4) {
        size_t size = strtoul(argv[3], nullptr, 10);
        std::string a(size, 'a'), b(size, 'b');
        for (unsigned n = 0;; ++n) {
            if (!WritePrivateProfileStringA("Big", "Value", (n & 1) ? b.c_str() : a.c_str(), argv[2]))
                return 1;
            std::printf("%u\n", n);
            std::fflush(stdout);
        }
    }
    if (command == "args" && argc >= 3) {
        FILE* out = std::fopen(argv[2], "w");
        if (!out)
            return 1;
        char folder[4096];
        std::fprintf(out, "%s\n", getcwd(folder, sizeof folder) ? folder : "?");
        for (int i = 3; i < argc; ++i)
            std::fprintf(out, "%s\n", argv[i]);
        if (const char* value = std::getenv("ZK_HELPER_VALUE"))
            std::fprintf(out, "env=%s\n", value);
        std::fclose(out);
        return 0;
    }
    if (command == "exit" && argc == 3)
        return atoi(argv[2]);
    if (command == "sleep" && argc == 3) {
        Sleep(static_cast<DWORD>(atoi(argv[2])));
        return 0;
    }
    return 2;
}
