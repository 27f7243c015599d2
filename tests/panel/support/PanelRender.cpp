// Offscreen panel renders through GDI+ and PNG files of them.
#include "tests/panel/support/PanelRender.h"

#include "tests/support/SavedSetting.h"
#include "winpanel/Gdiplus.h"
#include "winpanel/PixelBitmap.h"
#include "winpanel/TextConvert.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Paints a panel into an offscreen bitmap and hands the result out as a pixel array or a PNG file.
// Both routes share one paint step, which starts GDI+ and makes a bitmap of the panel's device
// size; one then copies the locked rows, the other looks up the PNG encoder and saves. A global
// test environment holds two panel settings for the length of the run.
bool findPngEncoder(CLSID& clsid) {
    UINT count = 0, bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    // The byte count exceeds count * sizeof(ImageCodecInfo), because the strings the entries point
    // to lie in the same buffer. The class id is therefore copied out before the storage goes.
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

std::unique_ptr<PixelBitmap> paintIntoBitmap(DrumPanelImpl& panel) {
    ensureGdiplusStarted();
    auto bitmap = PixelBitmap::create(panel.deviceWidth(), panel.deviceHeight());
    if (!bitmap) return nullptr;
    Gdiplus::Graphics g(bitmap->gdiplusBitmap());
    panel.onPaint({g, bitmap->view()}, true);
    // Waits until the drawing is finished, so that the caller locks or saves complete pixels.
    g.Flush(Gdiplus::FlushIntentionSync);
    return bitmap;
}

}  // namespace

PanelImage renderPanel(DrumPanelImpl& panel) {
    PanelImage image;
    const auto painted = paintIntoBitmap(panel);
    if (!painted) return image;
    Gdiplus::Bitmap* bitmap = painted->gdiplusBitmap();
    image.width = static_cast<int>(bitmap->GetWidth());
    image.height = static_cast<int>(bitmap->GetHeight());
    image.argb.resize(static_cast<std::size_t>(image.width) * image.height);
    Gdiplus::Rect all(0, 0, image.width, image.height);
    Gdiplus::BitmapData data{};
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
        return {};
    }
    for (int y = 0; y < image.height; ++y) {
        // Stride counts bytes and is negative for a bottom-up bitmap, so the row address is formed
        // on a byte pointer with signed arithmetic.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(data.Scan0) +
                                                            static_cast<std::ptrdiff_t>(y) * data.Stride);
        std::copy(row, row + image.width, image.argb.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
    }
    bitmap->UnlockBits(&data);
    return image;
}

bool savePanelPng(DrumPanelImpl& panel, const std::string& path) {
    CLSID png{};
    const auto painted = paintIntoBitmap(panel);
    if (!painted || !findPngEncoder(png)) return false;
    return painted->gdiplusBitmap()->Save(utf8ToWide(path).c_str(), &png, nullptr) == Gdiplus::Ok;
}

std::string artifactFolder() {
    // The result is ignored because the call also fails when the folder already exists.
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

// Registration happens while statics are initialised, before the tests run, and googletest takes
// ownership of the object.
const auto* const keepPanelSettings = ::testing::AddGlobalTestEnvironment(new KeepPanelSettings);

}  // namespace
