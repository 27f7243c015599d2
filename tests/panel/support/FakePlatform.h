// Link-time fakes of the window layer's platform helpers for panel tests: settings, DPI, clock,
// folders, clipboard and shell, all in memory and scriptable.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakePlatform {
    int dpiPercent = 100;
    uint32_t tickMs = 1000;
    std::map<std::string, int> settings;
    std::string documentsFolder;   // tests point these at scratch folders
    std::string appDataFolder;
    std::string tempFolder;
    std::string clipboard;
    bool clipboardWorks = true;
    std::vector<std::string> shellOpened;
    std::vector<std::string> shownInExplorer;
};

// The one fake of the test program; reset() before each test.
FakePlatform& fakePlatform();
void resetFakePlatform();
