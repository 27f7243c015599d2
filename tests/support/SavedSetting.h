// A Tumbrello registry setting kept as it was: saved when made, put back (or removed again) when
// destroyed, so a test that changes it leaves the run's prefix as it found it.
#pragma once

#include <windows.h>

class SavedSetting {
public:
    explicit SavedSetting(const wchar_t* valueName) : name(valueName) {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tumbrello", 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr);
        DWORD size = sizeof(previous);
        hadPrevious = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&previous),
                                       &size) == ERROR_SUCCESS;
    }
    SavedSetting(const wchar_t* valueName, DWORD value) : SavedSetting(valueName) { set(value); }
    SavedSetting(const SavedSetting&) = delete;
    SavedSetting& operator=(const SavedSetting&) = delete;
    ~SavedSetting() {
        if (hadPrevious) {
            set(previous);
        } else {
            RegDeleteValueW(key, name);
        }
        RegCloseKey(key);
    }
    void set(DWORD value) {
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }

private:
    const wchar_t* name;
    HKEY key = nullptr;
    DWORD previous = 0;
    bool hadPrevious = false;
};
