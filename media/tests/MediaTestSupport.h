#pragma once

#include "zkbase/Broadcaster.h"
#include "zkbase/PersistStorage.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zkmediatest {

// Records every notification it hears: the code and the sender.
class CRecorder : public CListener {
public:
    struct SHeard {
        LONG what;
        CBroadcaster* sender;
    };

    explicit CRecorder(CBroadcaster* broadcaster = nullptr)
    {
        if (broadcaster)
            broadcaster->AddListener(this);
    }

    bool Respond(LONG what, CBroadcaster* sender, LPARAM, LPARAM) override
    {
        mHeard.push_back({what, sender});
        return true;
    }

    std::vector<LONG> Codes() const
    {
        std::vector<LONG> codes;
        for (const SHeard& heard : mHeard)
            codes.push_back(heard.what);
        return codes;
    }
    void Clear() { mHeard.clear(); }

    std::vector<SHeard> mHeard;
};

// Numbered values as the settings storage keeps them: every typed value is
// one value named by a counter ("0", "1", ...), a text is two (its length,
// then the text), a double is "%f" text, a bool 0 or 1, raw bytes hex text.
// Byte blocks use the base forms over these. Loads read the values back in
// the same order; a missing value reads as 0 or the empty text.
class CNumberedStorage : public CPersistStorage {
public:
    std::map<std::string, std::string> mValues;
    // The keys in the order they were written.
    std::vector<std::string> mOrder;
    ULONG mCounter = 0;

    void Save(const char* text) override
    {
        std::string value = text ? text : "";
        Put(std::to_string(value.size()));
        Put(value);
    }
    void Save(float value) override { Save(static_cast<double>(value)); }
    void Save(double value) override
    {
        char text[512];
        std::snprintf(text, sizeof text, "%f", value);
        Put(text);
    }
    void Save(LONG value) override { Put(std::to_string(value)); }
    void Save(ULONG value) override { Put(std::to_string(value)); }
    void Save(SHORT value) override { Put(std::to_string(value)); }
    void Save(USHORT value) override { Put(std::to_string(value)); }
    void Save(bool value) override { Put(value ? "1" : "0"); }
    void Save(char value) override { Put(std::to_string(static_cast<int>(value))); }
    void Save(UCHAR value) override { Put(std::to_string(static_cast<unsigned>(value))); }
    void Save(const UCHAR* data, ULONG len) override
    {
        static const char kDigits[] = "0123456789ABCDEF";
        std::string text;
        for (ULONG i = 0; i < len; ++i) {
            text += kDigits[data[i] >> 4];
            text += kDigits[data[i] & 15];
        }
        Put(text);
    }

    void ResetLoad(bool restart) override
    {
        if (restart)
            mCounter = 0;
    }
    void Load(LONG* value) override
    {
        LONG scratch = 0;
        Load(value ? *value : scratch);
    }
    void Load(char* text, ULONG capacity) override
    {
        std::string value = Take();
        if (!text || capacity == 0)
            return;
        size_t n = std::min<size_t>(value.size(), capacity - 1);
        value.copy(text, n);
        text[n] = '\0';
    }
    void Load(float& value) override { value = static_cast<float>(std::atof(Take().c_str())); }
    void Load(double& value) override { value = std::atof(Take().c_str()); }
    void Load(LONG& value) override { value = static_cast<LONG>(Number()); }
    void Load(ULONG& value) override { value = static_cast<ULONG>(Number()); }
    void Load(SHORT& value) override { value = static_cast<SHORT>(Number()); }
    void Load(USHORT& value) override { value = static_cast<USHORT>(Number()); }
    void Load(bool& value) override { value = Number() != 0; }
    void Load(char& value) override { value = static_cast<char>(Number()); }
    void Load(UCHAR& value) override { value = static_cast<UCHAR>(Number()); }
    void Load(UCHAR* data, ULONG len) override
    {
        std::string text = Take();
        for (ULONG i = 0; i < len; ++i) {
            data[i] = static_cast<UCHAR>(i * 2 + 1 < text.size() ? (Digit(text[i * 2]) << 4) | Digit(text[i * 2 + 1])
                                                                : 0);
        }
    }
    ULONG GetLoadRemaining() override { return std::numeric_limits<ULONG>::max(); }

    // The values as "key=value" lines in the order written.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const std::string& key : mOrder)
            lines.push_back(key + "=" + mValues.at(key));
        return lines;
    }

private:
    void Put(const std::string& value)
    {
        std::string key = std::to_string(mCounter++);
        if (!mValues.count(key))
            mOrder.push_back(key);
        mValues[key] = value;
    }
    std::string Take()
    {
        auto found = mValues.find(std::to_string(mCounter++));
        return found == mValues.end() ? std::string() : found->second;
    }
    long long Number()
    {
        std::string text = Take();
        long long value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    static int Digit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return 0;
    }
};

// The bytes of an object saved into a memory stream.
template <class T>
std::vector<UCHAR> SavedBytes(T& object)
{
    CPersistStorage storage;
    object.Save(storage);
    ULONG size = 0;
    UCHAR* data = storage.GetData(size);
    return std::vector<UCHAR>(data, data + size);
}

// Loads `bytes` (as a memory stream holds them) into `object`.
template <class T>
void LoadBytes(T& object, const std::vector<UCHAR>& bytes)
{
    CPersistStorage storage;
    storage.SetData(bytes.data(), static_cast<ULONG>(bytes.size()));
    object.Load(storage);
}

} // namespace zkmediatest
