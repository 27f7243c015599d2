// The whole editor painted offscreen under the real window layer, kept as PNG artifacts.
#include "tests/panel/support/FakeDrumHost.h"
#include "tests/panel/support/FakePanelWindow.h"
#include "tests/panel/support/PanelRender.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(PanelRender, DefaultEditorAt100PercentIsSavedAsPng) {
    installFakePanelWindows();
    FakeDrumHost host;
    auto* panel = static_cast<DrumPanelImpl*>(createDrumPanel(nullptr, &host));
    ASSERT_NE(panel, nullptr);
    panel->setScalePercent(100);
    const std::string path = artifactFolder() + "panel-default-100.png";
    ASSERT_TRUE(savePanelPng(*panel, path));
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    const PanelImage image = renderPanel(*panel);
    EXPECT_EQ(image.width, 1040);
    EXPECT_EQ(image.height, 708);
    // A full paint leaves nothing due.
    EXPECT_FALSE(panel->fullRepaint);
    EXPECT_TRUE(panel->dirtyRects.empty());
    panel->close();
    restorePanelWindows();
}

}  // namespace
