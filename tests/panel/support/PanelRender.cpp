// Offscreen panel renders through GDI+ and PNG files of them.
#include "tests/panel/support/PanelRender.h"

#include "winpanel/Gdiplus.h"
#include "tests/support/SavedSetting.h"
#include "winpanel/TextConvert.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The render tests set the UI scale and the skin, which the panel stores in the user's settings.
// The run's other test programs share those settings and expect what the run started with, so
// each value is put back (or removed again) when the program ends.
class KeepStoredLook : public ::testing::Environment {
public:
    void SetUp() override {
        for (Kept& k : kept) k.had = read(k.name, k.value);
    }
    void TearDown() override {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
        for (const Kept& k : kept) {
            if (k.had) {
                RegSetValueExW(key, k.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&k.value), sizeof(k.value));
            } else {
                RegDeleteValueW(key, k.name);
            }
        }
        RegCloseKey(key);
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Tumbrello";
    struct Kept {
        const wchar_t* name;
        DWORD value = 0;
        bool had = false;
    };
    static bool read(const wchar_t* name, DWORD& value) {
        DWORD size = sizeof(value);
        return RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS;
    }
    Kept kept[2] = {{L"Scale"}, {L"Skin"}};
};

[[maybe_unused]] const ::testing::Environment* const keepStoredLook =
    ::testing::AddGlobalTestEnvironment(new KeepStoredLook);

bool findPngEncoder(CLSID& clsid) {
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    std::vector<unsigned char> storage(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
    if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(encoders[i].MimeType) == L"image/png") {
            clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

std::unique_ptr<Gdiplus::Bitmap> paintIntoBitmap(DrumPanelImpl& panel) {
    ensureGdiplusStarted();
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(panel.deviceWidth(), panel.deviceHeight(),
                                                    PixelFormat32bppPARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Graphics g(bitmap.get());
    panel.onPaint(g, true);
    return bitmap;
}

}  // namespace

PanelImage renderPanel(DrumPanelImpl& panel) {
    PanelImage image;
    const auto bitmap = paintIntoBitmap(panel);
    if (!bitmap) return image;
    image.width = static_cast<int>(bitmap->GetWidth());
    image.height = static_cast<int>(bitmap->GetHeight());
    image.argb.resize(static_cast<std::size_t>(image.width) * image.height);
    Gdiplus::Rect all(0, 0, image.width, image.height);
    Gdiplus::BitmapData data{};
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
        return {};
    }
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(data.Scan0) +
                                                            static_cast<std::ptrdiff_t>(y) * data.Stride);
        std::copy(row, row + image.width, image.argb.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
    }
    bitmap->UnlockBits(&data);
    return image;
}

bool savePanelPng(DrumPanelImpl& panel, const std::string& path) {
    CLSID png{};
    const auto bitmap = paintIntoBitmap(panel);
    if (!bitmap || !findPngEncoder(png)) return false;
    return bitmap->Save(utf8ToWide(path).c_str(), &png, nullptr) == Gdiplus::Ok;
}

std::string artifactFolder() {
    CreateDirectoryW(L"artifacts", nullptr);
    return "artifacts/";
}

namespace {

// The render programs change the scale and skin settings of the run's prefix through the panels
// they open; the next program of the run must find them as they were.
class KeepPanelSettings : public ::testing::Environment {
public:
    void SetUp() override {
        scale = std::make_unique<SavedSetting>(L"Scale");
        skin = std::make_unique<SavedSetting>(L"Skin");
    }
    void TearDown() override {
        scale.reset();
        skin.reset();
    }

private:
    std::unique_ptr<SavedSetting> scale, skin;
};

const auto* const keepPanelSettings = ::testing::AddGlobalTestEnvironment(new KeepPanelSettings);

}  // namespace
