// Registry settings under HKEY_CURRENT_USER\Software\Tumbrello.
#include "winpanel/Settings.h"

#include "winpanel/TextConvert.h"

#include <windows.h>

#include <cstdint>

namespace {

const wchar_t* const kSettingsKey = L"Software\\Tumbrello";

}  // namespace

int readSetting(const char* name, int defaultValue) {
    if (name == nullptr) return defaultValue;
    const std::wstring valueName = utf8ToWide(name);
    DWORD value = 0;
    // RegGetValueW takes the buffer size in and puts the bytes read out, so it starts as 4 and is
    // checked again below.
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD refuses every other type, so a string under that name gives the default.
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, valueName.c_str(),
                                        RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS || size != sizeof(value)) return defaultValue;
    // Undoes the cast in writeSetting: a stored 0xFFFFFFFF comes back as -1.
    return static_cast<int32_t>(value);
}

void writeSetting(const char* name, int value) {
    if (name == nullptr) return;
    HKEY key = nullptr;
    // Opens the key when it exists and creates it otherwise, asking only for the right to set
    // values; a failure ends here with nothing to close.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring valueName = utf8ToWide(name);
    const DWORD stored = static_cast<DWORD>(static_cast<uint32_t>(value));
    RegSetValueExW(key, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored),
                   sizeof(stored));
    RegCloseKey(key);
}
