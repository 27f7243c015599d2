// The state file: what is written, when, and how damaged files and failed writes are survived.
#include "app/App.h"
#include "engine/BuiltinKits.h"
#include "grooves/GrooveTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

// Drives App's saveStateFile and loadStateFile against a file in a temp folder named after the
// process. The tests compare three things that should agree: the bytes on disk, lastSavedState in
// memory and the engine's own saveState. A second App from makeApp on the same path plays the next
// program start. The last test leaves the fixture and checks the path used outside tests.
class StateFile : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW's result already ends in a backslash. The process id keeps parallel runs
        // apart, but tests of one process reuse the folder.
        folder = std::wstring(temp) + L"tumbrello-state-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        path = folder + L"\\Standalone.state";
        app = makeApp();
    }
    void TearDown() override {
        // A read-only file would make DeleteFileW fail, so the attributes are reset first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
        // The ".new" name may be a folder or a file, so both removals are tried and the wrong one
        // just fails. The outer folder goes last because RemoveDirectoryW only removes empty
        // folders.
        RemoveDirectoryW((path + L".new").c_str());
        DeleteFileW((path + L".new").c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::unique_ptr<App> makeApp() {
        auto a = std::make_unique<App>();
        a->stateFilePath = path;
        return a;
    }
    std::vector<uint8_t> fileBytes() {
        // A missing file reads as an empty vector, the same as an empty one.
        std::ifstream in(path.c_str(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeFile(const std::vector<uint8_t>& bytes) {
        std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void chooseKitAndGroove(App& a) {
        std::lock_guard<std::mutex> hold(a.engine.lock);
        a.engine.kit = buildBuiltinKit(5);
        a.engine.loadGroove(secondGrooveOfKit5());
    }
    // firstGrooveOfGenre gives a table row, not an id. The row after it is used so that falling
    // back to the genre's first groove would be noticed.
    static int secondGrooveOfKit5() { return grooveTable()[firstGrooveOfGenre(5) + 1].id; }

    std::wstring folder, path;
    std::unique_ptr<App> app;
};

TEST_F(StateFile, HoldsExactlyTheEngineStateAndRestoresKitAndGroove) {
    chooseKitAndGroove(*app);
    app->saveStateFile();
    const std::vector<uint8_t> written = fileBytes();
    EXPECT_EQ(written, app->engine.saveState());
    EXPECT_EQ(app->lastSavedState, written);
    // INVALID_FILE_ATTRIBUTES means nothing exists under that name: a finished save leaves no
    // temporary file behind.
    EXPECT_EQ(GetFileAttributesW((path + L".new").c_str()), INVALID_FILE_ATTRIBUTES);

    auto next = makeApp();
    ASSERT_TRUE(next->loadStateFile());
    EXPECT_STREQ(next->engine.kit.name, buildBuiltinKit(5).name);
    EXPECT_EQ(next->engine.groove.id, secondGrooveOfKit5());
    // Loading also fills lastSavedState, so a save straight after start has no change to write.
    EXPECT_EQ(next->lastSavedState, written);
}

TEST_F(StateFile, AnUnchangedStateLeavesTheFileAlone) {
    app->saveStateFile();
    // Anything the program did not write must survive a save without a change.
    const std::vector<uint8_t> marker = {'m', 'a', 'r', 'k'};
    writeFile(marker);
    // The comparison is with lastSavedState, not with the disk, so the foreign bytes go unnoticed.
    app->saveStateFile();
    EXPECT_EQ(fileBytes(), marker);
    // A change is written at the next save.
    chooseKitAndGroove(*app);
    app->saveStateFile();
    EXPECT_EQ(fileBytes(), app->engine.saveState());
}

TEST_F(StateFile, DamagedTruncatedForeignOrEmptyFilesLoadNothing) {
    chooseKitAndGroove(*app);
    const std::vector<uint8_t> good = app->engine.saveState();
    std::vector<uint8_t> flipped = good;
    flipped[0] ^= 0xFF;
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    const std::string text = "[Desktop Entry]\nName=Something else\n";
    const std::vector<uint8_t> foreign(text.begin(), text.end());
    for (const std::vector<uint8_t>& bytes : {flipped, truncated, foreign, std::vector<uint8_t>{}}) {
        writeFile(bytes);
        auto next = makeApp();
        // Taken before loading, because a refused file must leave the engine exactly as it was.
        const std::vector<uint8_t> defaults = next->engine.saveState();
        EXPECT_FALSE(next->loadStateFile());
        EXPECT_EQ(next->engine.saveState(), defaults);
        // If the refused bytes were remembered here, a later save could take the state for already
        // written.
        EXPECT_TRUE(next->lastSavedState.empty());
        // The next save replaces the refused file.
        next->saveStateFile();
        EXPECT_EQ(fileBytes(), defaults);
    }
    DeleteFileW(path.c_str());
    EXPECT_FALSE(makeApp()->loadStateFile());
}

TEST_F(StateFile, AFailedWriteKeepsTheOldStateAndIsTriedAgain) {
    app->saveStateFile();
    const std::vector<uint8_t> old = fileBytes();
    chooseKitAndGroove(*app);

    // The temporary file cannot be created.
    ASSERT_TRUE(CreateDirectoryW((path + L".new").c_str(), nullptr));
    app->saveStateFile();
    EXPECT_EQ(fileBytes(), old);
    // lastSavedState may move only after a successful write. Had it moved here, the retry below
    // would see no change and the new state would be lost.
    EXPECT_EQ(app->lastSavedState, old);
    RemoveDirectoryW((path + L".new").c_str());

    // The rename fails: another program holds the state file open and lets nobody replace it.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    app->saveStateFile();
    CloseHandle(held);
    EXPECT_EQ(fileBytes(), old);
    EXPECT_EQ(app->lastSavedState, old);

    // Nothing in the engine has changed since the failures; the unsaved difference alone triggers
    // this write.
    app->saveStateFile();
    EXPECT_EQ(fileBytes(), app->engine.saveState());
}

TEST_F(StateFile, WithoutAFolderThereIsNoStateFile) {
    app->stateFilePath.clear();
    app->saveStateFile();
    EXPECT_FALSE(app->loadStateFile());
    EXPECT_TRUE(app->lastSavedState.empty());
}

TEST(StateFilePath, LiesInTheRoamingFolderUnderTumbrello) {
    const std::wstring path = getStateFilePath();
    ASSERT_FALSE(path.empty());
    // The suffix is 27 characters: 1 + 9 for the folder and 1 + 16 for the file name. Cutting off
    // the last 17 below leaves the folder.
    EXPECT_EQ(path.substr(path.size() - 27), L"\\Tumbrello\\Standalone.state");
    const std::wstring folder = path.substr(0, path.size() - 17);
    EXPECT_NE(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
