// Switches LC_ALL to a locale whose decimal point is a comma and whose
// day names are not English, building one with localedef in a temporary
// folder when none is installed. Restores everything at the end.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class CommaLocale {
public:
    CommaLocale() {
        m_saved = std::setlocale(LC_ALL, nullptr);
        const char* installed[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
        for (const char* name : installed) {
            if (Use(name))
                return;
        }
        std::error_code ec;
        std::string tmpl = (std::filesystem::temp_directory_path(ec) / "afxlocaleXXXXXX").string();
        if (ec || mkdtemp(tmpl.data()) == nullptr)
            return;
        m_dir = tmpl;
        std::string cmd = "localedef -i de_DE -f UTF-8 " + m_dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(m_dir + "/de_DE.UTF-8"))
            return;
        setenv("LOCPATH", m_dir.c_str(), 1);
        Use("de_DE.UTF-8");
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, m_saved.c_str());
        if (!m_dir.empty()) {
            unsetenv("LOCPATH");
            std::error_code ec;
            std::filesystem::remove_all(m_dir, ec);
        }
    }
    // The locale in force, or null when none could be had.
    const char* Name() const { return m_name.empty() ? nullptr : m_name.c_str(); }

private:
    bool Use(const char* name) {
        if (std::setlocale(LC_ALL, name) == nullptr)
            return false;
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        if (std::string(probe) != "1,5") {
            std::setlocale(LC_ALL, m_saved.c_str());
            return false;
        }
        m_name = name;
        return true;
    }

    std::string m_saved;
    std::string m_dir;
    std::string m_name;
};
