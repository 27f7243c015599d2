// Per-user 32-bit settings under HKEY_CURRENT_USER\Software\Tumbrello, shared by every deliverable.
#pragma once

// A missing key or value, or a value that is not a DWORD, gives defaultValue.
int readSetting(const char* name, int defaultValue);
// Creates the key when missing; the outcome is not reported.
void writeSetting(const char* name, int value);
