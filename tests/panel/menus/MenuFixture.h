// Panel tests of the menus and file commands: a scratch Documents and temp folder, a check that
// no modal call runs under the engine lock, golden menu dumps and small file readers.
#pragma once

#include "engine/DrumEngine.h"
#include "tests/library/TempFolder.h"
#include "tests/panel/support/MenuDump.h"
#include "tests/panel/support/PanelFixture.h"

#include <cstdlib>
#include <future>
#include <mutex>

inline bool engineLockIsFree(std::mutex& m) {
    return std::async(std::launch::async, [&m] {
               if (!m.try_lock()) return false;
               m.unlock();
               return true;
           }).get();
}

// The first item with that id anywhere in the tree; null when none.
inline const MenuItem* findMenuItem(const std::vector<MenuItem>& items, int id) {
    for (const MenuItem& item : items) {
        if (!item.separator && item.id == id) return &item;
        if (const MenuItem* inner = findMenuItem(item.children, id)) return inner;
    }
    return nullptr;
}

// The item of that text at this level; null when none.
inline const MenuItem* childNamed(const std::vector<MenuItem>& items, const std::wstring& text) {
    for (const MenuItem& item : items) {
        if (item.text == text) return &item;
    }
    return nullptr;
}

// Compares a dump with tests/panel/golden/<name>.txt; TUMBRELLO_UPDATE_GOLDENS=1 rewrites it.
inline void expectGolden(const std::string& name, const std::string& dump) {
    const std::filesystem::path file = std::filesystem::path(TUMBRELLO_PANEL_GOLDEN_DIR) / (name + ".txt");
    if (std::getenv("TUMBRELLO_UPDATE_GOLDENS") != nullptr) {
        writeText(file, dump);
        return;
    }
    const std::vector<unsigned char> bytes = fileBytes(file);
    ASSERT_FALSE(bytes.empty()) << "no golden file " << file.string();
    EXPECT_EQ(dump, std::string(bytes.begin(), bytes.end())) << "golden " << name;
}

class MenuFixture : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        fakePlatform().documentsFolder = scratch.text("Documents");
        fakePlatform().tempFolder = scratch.text("Temp");
    }

    // A panel whose modal calls record whether the engine lock was free while they ran.
    DrumPanelImpl& open() {
        openPanel();
        window->duringModal = [this] { modalsUnderLock += engineLockIsFree(host.engine.lock) ? 0 : 1; };
        return *panel;
    }
    void load(const DrumKit& kit) { host.engine.applyKit(kit); }
    // The menu shown last.
    const std::vector<MenuItem>& lastMenu() const { return window->menus.back().items; }
    std::filesystem::path documents(std::string_view relative) const { return scratch.at("Documents/" + std::string(relative)); }
    std::string documentsText(std::string_view relative) const { return pathText(documents(relative)); }
    // Host calls and modal calls all found the engine lock free.
    void expectNoLockHeld() const {
        EXPECT_TRUE(host.noCallUnderLock());
        EXPECT_EQ(modalsUnderLock, 0);
    }

    TempFolder scratch;
    int modalsUnderLock = 0;
};
