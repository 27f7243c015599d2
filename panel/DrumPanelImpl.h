// The editor panel: one object per open editor, driven by its window's events and 33 ms timer.
#pragma once

#include "engine/KitRecords.h"
#include "engine/ParamInfo.h"
#include "panel/DrumHost.h"
#include "panel/ElementImages.h"
#include "panel/HintText.h"
#include "panel/LiveKit.h"
#include "panel/PackedPixels.h"
#include "panel/DrumPanel.h"
#include "panel/PanelControl.h"
#include "panel/PanelGeometry.h"
#include "panel/Skins.h"
#include "panel/Waveform.h"
#include "winpanel/MenuItem.h"
#include "winpanel/PanelEvents.h"
#include "winpanel/PanelWindow.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class DrumEngine;
struct PaintCanvas;

namespace Gdiplus {
class Bitmap;
class Font;
class FontFamily;
class Graphics;
struct Rect;
class StringFormat;
}

// Frees the painting caches; defined with the painting code.
struct GdiplusDelete {
    void operator()(Gdiplus::Bitmap* p) const;
    void operator()(Gdiplus::Font* p) const;
    void operator()(Gdiplus::FontFamily* p) const;
    void operator()(Gdiplus::StringFormat* p) const;
};
template <class T>
using GdiplusPtr = std::unique_ptr<T, GdiplusDelete>;

// A text as one drawString call puts it on the panel: the same text, font, colour, rectangle
// and transform give the same pixels, so they are drawn once and copied after that.
struct TextImageKey {
    std::wstring text;
    std::array<float, 10> geometry{};   // rectangle, then the six transform elements
    float size = 0;
    uint32_t argb = 0;
    int32_t align = 0;
    int32_t style = 0;
    int32_t hint = 0;
    bool operator<(const TextImageKey& o) const {
        return std::tie(text, geometry, size, argb, align, style, hint) <
               std::tie(o.text, o.geometry, o.size, o.argb, o.align, o.style, o.hint);
    }
};
// Its inked pixels (non-premultiplied ARGB) and their device position; no pixels: nothing inked.
struct TextImage {
    GdiplusPtr<Gdiplus::Bitmap> pixels;
    int32_t left = 0;
    int32_t top = 0;
};
// Past this many kept text images the cache starts again.
constexpr std::size_t kMaxTextImages = 512;
// A text's measured width is known by its text, font size, style and the panel's scale.
using TextWidthKey = std::tuple<std::wstring, float, int32_t, float>;

// Open text entry, textEditMode.
namespace TextEntryMode {
enum : int { None = 0, RenamePad = 1, SaveKitAs = 2, TypedValue = 3, NewCategory = 4, SaveSoundAs = 5 };
}

constexpr int kUndoDepth = 50;
// Past this many pending rectangles the next paint covers the whole panel instead.
constexpr std::size_t kMaxDirtyRects = 64;

class DrumPanelImpl final : public DrumPanel, public PanelEvents {
public:
    DrumPanelImpl(void* parentWindow, DrumHost* owner);
    ~DrumPanelImpl() override;
    DrumPanelImpl(const DrumPanelImpl&) = delete;
    DrumPanelImpl& operator=(const DrumPanelImpl&) = delete;

    // DrumPanel
    void* getNativeHandle() override;
    void close() override;

    // PanelEvents: device pixels in, logical pixels inside. Each runs its handler through runEvent.
    DeviceRect onPaint(const PaintSurface& surface, bool full) override;
    void onTimer() override;
    void onMouseDown(float x, float y, bool shift, bool ctrl, bool doubleClick) override;
    void onMouseMove(float x, float y, bool shift) override;
    void onMouseUp() override;
    void onMouseLeave() override;
    void onRightClick(float x, float y) override;
    void onMouseWheel(float x, float y, float notches, bool shift) override;
    void onFileDropped(const std::string& path) override;
    void onTextEditDone(bool commit) override;
    void onSearchKey(int key) override;

    // --- Scale and modal calls --------------------------------------------------------------
    float scale() const { return uiScale; }
    int deviceWidth() const;
    int deviceHeight() const;
    // The window-size command: the choice is stored and kept for the next panel; this panel
    // takes the largest scale up to it that its host can show.
    void setScalePercent(int percent);
    // Runs a modal window call (menu, message, dialog, drag-out). False when the host closed the
    // panel meanwhile: the caller must return at once without touching the panel, which is gone
    // (or goes as the outermost modal call returns).
    template <class Call>
    bool runModal(Call&& call) {
        {
            ModalDepth inside(modalDepth);
            call();
        }
        if (!closePending) return true;
        if (modalDepth == 0) finishClose();
        return false;
    }
    bool isClosing() const { return closePending; }

    // Every PanelEvents call runs its work through here: none unwinds into the window's message
    // loop. An exception ends the event's work where it was (the action is dropped) and the next
    // paint covers the whole panel, so nothing half-drawn stays. A close the host made in a modal
    // call that threw is finished here.
    template <class Work>
    void runEvent(Work&& work) noexcept {
        try {
            work();
            return;
        } catch (...) {
        }
        recoverFromFailedEvent();
    }

    // --- Layout ------------------------------------------------------------------------------
    void buildLayout();
    const ParamInfo& getControlParamInfo(int control) const;
    int hitTestControl(float x, float y) const;
    int hitTestPad(float x, float y) const;
    bool isButtonActive(int button) const;
    LogicalRect padRect(int pad) const { return padCellRect(pad % kCellsPerBank); }
    // The rectangle an ElementId names; empty for -1 and ids beyond the controls.
    LogicalRect elementRect(int id) const;
    // The ElementId under a logical point, as hover sees it: a control, a pad cell, the waveform,
    // the groove strip, the last active button containing it, or -1.
    int elementAt(float x, float y) const;
    // A device coordinate of a PanelEvents call in logical pixels.
    float toLogical(float device) const { return device / uiScale; }

    // --- Control values ----------------------------------------------------------------------
    // The live kit, the panel's only way to its floats.
    LiveKit liveKit() const;
    // A copy of the engine's kit, taken under the engine lock.
    DrumKit copyEngineKit();
    // The kit float a control shows and edits.
    KitFloat getControlValuePtr(int control);
    int getControlHostParam(int control) const;
    void setControlValue(int control, float plain);
    void setControlNormalized(int control, float normalized);
    float getControlNormalized(int control);
    float getControlDefault(int control) const;
    std::wstring controlValueText(int control);
    std::wstring noteName(int note) const;
    // The name of the note the pad plays, as its cell shows it.
    std::wstring padNoteName(int pad) const;
    std::wstring getControlLabel(int control) const;
    void setPadNotes(int base);
    void setGroove(int grooveId);
    void loadKitRecord(const DrumKit& newKit);
    void applySound(const DrumPad& sound);

    // --- Repaint scheduling ------------------------------------------------------------------
    void addDirtyRect(const LogicalRect& r);
    void addButtonRect(int button) { addDirtyRect(buttonRects[button]); }
    void invalidateHovered();
    void flushDirtyRects();
    DeviceRect toDeviceRect(const LogicalRect& r) const;
    LogicalRect snapToDevice(const LogicalRect& r) const;
    bool needsPaint(const LogicalRect& r) const;
    void requestFullRepaint();
    // After a paint: nothing is due any more.
    void consumeDirtyList();
    void onKitChanged();
    void markWaveformDue(uint32_t sinceMs) {
        waveformDue = true;
        waveformDueSince = sinceMs;
    }

    // --- Mouse and buttons -------------------------------------------------------------------
    void selectPad(int pad);
    void clickButton(int button);

    // --- Text entry --------------------------------------------------------------------------
    void beginTextEntry(int mode, const std::wstring& text, const LogicalRect& r);
    void beginValueEntry(int control);
    void commitTextEdit(bool commit);

    // --- Undo and redo -----------------------------------------------------------------------
    void checkUndo();
    void commitPendingUndo();
    void stepUndo(std::vector<DrumKit>& from, std::vector<DrumKit>& to);

    // --- Tooltips ----------------------------------------------------------------------------
    std::wstring getHoverText();
    std::wstring getControlDescription(int control);

    // --- Painting (Windows; order and owners in panel/paint/PaintOrder.md) -------------------
    DeviceRect paintPanel(const PaintSurface& surface, bool full);
    void coalesceDirtyRects();
    void renderWaveform();
    const SkinColors& skinColors() const { return getSkinColors(skin); }
    // One line in the panel's font, vertically centred in r; align 0 near, 1 centre, 2 far;
    // style 0 regular, 1 bold; size in logical pixels.
    // The panel's font of a size and style, made on first use; null (and the paint incomplete)
    // when GDI+ cannot make it.
    Gdiplus::Font* cachedFont(float size, int style);
    // The text's image made on first use; null when it cannot be made (then drawn directly).
    const TextImage* textImageFor(Gdiplus::Graphics& g, const TextImageKey& key, Gdiplus::Font* font,
                                  Gdiplus::StringFormat* format);
    bool cutInk(const Gdiplus::Rect& area, TextImage& image);
    Gdiplus::Bitmap* textCanvasOf(int width, int height);
    bool drawTextInk(Gdiplus::Graphics& g, const TextImageKey& key, Gdiplus::Font* font,
                     Gdiplus::StringFormat* format, const Gdiplus::Rect& area, TextImage& image);
    Gdiplus::StringFormat* stringFormat(int alignment);
    // Widths of texts in the panel's font of a style at any size, as drawText draws them.
    SizedTextWidthFn panelTextWidth(PaintCanvas& g, int style);
    void drawText(PaintCanvas& g, const std::wstring& text, const LogicalRect& r, float size,
                  uint32_t argb, int align, int style);
    void paintBackground(PaintCanvas& g, const SkinColors& c);
    void paintPadArea(PaintCanvas& g);
    // A pad cell is its face, then the pad's icon, then its labels.
    void paintPadFace(PaintCanvas& g, int cell);
    void paintPadIcon(PaintCanvas& g, int cell);
    void paintPadLabels(PaintCanvas& g, int cell);
    void paintButton(PaintCanvas& g, int button, const std::wstring& caption, bool active,
                     float size);
    void paintControl(PaintCanvas& g, int control);
    // The elements around the pads and on the tab pages, each testing its own rectangles.
    void paintHeader(PaintCanvas& g);        // previous/next kit, settings, undo, redo
    void paintKitBox(PaintCanvas& g);
    void paintMeter(PaintCanvas& g);
    void paintBank(PaintCanvas& g, int b);   // bank button A..D and its dot
    void paintTransport(PaintCanvas& g);     // routing, play, grooves, song, groove box
    void paintGrooveStrip(PaintCanvas& g);         // box, marks, events, none lit
    void paintGrooveColumn(PaintCanvas& g);        // the events under the play head, lit
    void paintGroovePlayHead(PaintCanvas& g);
    // Puts the background back under d, within the area this paint covers, for an element that
    // draws a part of the panel again from the bottom up.
    void restoreBackground(PaintCanvas& g, const DeviceRect& d);
    void paintControlsBox(PaintCanvas& g);
    void paintTabButtons(PaintCanvas& g);    // tabs and the Flair dot
    void paintPadNameBox(PaintCanvas& g);
    void paintTabFurniture(PaintCanvas& g);  // the current tab's, not the Flair grid
    void paintFlairGrid(PaintCanvas& g);     // FLAIR tab: heads, rows, cells, notes
    void paintVeil(PaintCanvas& g);
    void paintHoverText(PaintCanvas& g);
    void paintWaveformBox(PaintCanvas& g);
    void paintWaveform(PaintCanvas& g);            // the trace, or "...", and the caption
    // Pieces of the tab pages.
    void paintSelector(PaintCanvas& g, int button, const std::wstring& caption, bool active,
                       float size);
    void paintHint(PaintCanvas& g, const wchar_t* text, const LogicalRect& r, int align);
    void paintMuteSolo(PaintCanvas& g);
    void paintSoundFurniture(PaintCanvas& g);
    void paintQuickFurniture(PaintCanvas& g);
    void paintPadFurniture(PaintCanvas& g);
    void paintMasterFurniture(PaintCanvas& g);
    void paintFlairFurniture(PaintCanvas& g);

    // --- Menus and file commands -------------------------------------------------------------
    void showKitMenu();
    int currentBuiltinIndex() const;
    // Documents/Tumbrello/Kits and .../Sounds; "" when the platform gives no Documents folder,
    // which callers treat as a failure (never a path at the root of a drive).
    std::string kitsFolder() const;
    std::string soundsFolder() const;
    // The path written, "" when nothing was (no Documents folder, or the write failed).
    std::string saveKitToLibrary(const DrumKit& kitToSave, const std::string& category);
    // "category/name" as typed: split at the last slash or backslash, both trimmed of spaces,
    // further slashes in the category made blanks.
    static void splitCategoryAndName(const std::string& text, std::string& category, std::string& name);
    void showGrooveMenu();
    // The groove menu items of one genre: stand-alone grooves and a submenu per style.
    static std::vector<MenuItem> addGrooveItems(int currentGrooveId, int genre);
    int findFirstGrooveOfKit() const;
    std::wstring flairCellText(int cell) const;
    void cycleFlairCell(int cell, int direction);
    void showSettingsMenu();
    void showPadMenu(int x, int y);
    void showLayerMenu(int x, int y);
    void showRoutingMenu();
    void openFile(const std::string& path, bool copyIntoLibrary);
    void dragGrooveAsMidi();
    void dragPadAsWav();
    void exportAllPads();

    // --- State (in the order the panel's design gives) ---------------------------------------
    std::string libraryCategory;
    DrumHost* host;
    DrumEngine* engine;
    std::unique_ptr<PanelWindow> window;
    GdiplusPtr<Gdiplus::FontFamily> fontFamily;
    std::map<int, GdiplusPtr<Gdiplus::Font>> fontCache;
    std::array<GdiplusPtr<Gdiplus::StringFormat>, 3> stringFormats;
    std::map<TextImageKey, TextImage> textImages;
    std::map<TextWidthKey, float> textWidths;
    // Transparent canvas the text images are drawn on, as large as the largest text's area,
    // cleared after each.
    GdiplusPtr<Gdiplus::Bitmap> textCanvas;
    std::vector<PanelControl> controls;
    std::array<LogicalRect, kButtonCount> buttonRects{};
    LogicalRect waveformRect;
    LogicalRect grooveStripRect;
    int32_t cachedPlayStep = -1;
    int32_t cachedFxState = -1;
    bool midiDragArmed = false;
    int32_t tab = Tab::Quick;
    int32_t bank = 0;
    int32_t selectedPad = 0;
    int32_t selectedLayer = 0;
    int32_t hoverId = ElementId::None;
    int32_t dragControl = -1;
    int32_t pressedPad = -1;
    int32_t padDropTarget = -1;
    int32_t valueEntryControl = -1;
    int32_t cachedChangeCounter = -1;
    int32_t textEditMode = TextEntryMode::None;
    std::vector<float> valueCache;
    std::vector<DrumKit> undoStack;
    std::vector<DrumKit> redoStack;
    DrumKit committedKit;
    std::vector<uint8_t> committedImage;
    std::vector<uint8_t> pendingImage;
    int32_t undoTick = 0;
    float dragStartValue = 0.0f;
    float pressX = 0.0f;
    float pressY = 0.0f;
    float padFlash[kPadCount] = {};
    float meterPeak = 0.0f;
    float meterGain = 1.0f;
    float waveformSeconds = 0.0f;
    bool padDragMoved = false;
    bool wavDragArmed = false;
    bool waveformDue = true;
    bool padClipboardValid = false;
    bool layerClipboardValid = false;
    uint32_t waveformDueSince = 0;
    std::vector<float> waveform;
    DrumPad padClipboard;
    DrumLayer layerClipboard;
    bool fullRepaint = true;
    std::vector<LogicalRect> dirtyRects;
    // The static background, packed.
    std::unique_ptr<PackedPixels> background;
    int32_t backgroundSkin = -1;
    int32_t backgroundWidth = 0;
    int32_t backgroundHeight = 0;
    // A paint that lost a font, the background or a GDI+ call: the next paint is a full one.
    bool paintIncomplete = false;
    // Painted elements kept as packed pixels, up to this many panels' worth of plain pixels (0
    // keeps none).
    ElementImages elementImages;
    std::size_t keptImagePanels = 1;
    // What the paint under way has put down, element by element, and the packed pixels (the
    // background, copied images) it has laid but not yet put into the back buffer.
    PaintedLayers paintedLayers;
    PendingUnpack pendingPixels;
    // Elements drawn through GDI+ rather than copied, since the panel opened, and the pixels of
    // their blocks: what painting costs beyond copies.
    std::size_t elementsDrawn = 0;
    std::size_t pixelsDrawn = 0;

    // Fractions of a wheel notch on a stepped control, kept until they make a whole step.
    struct WheelRest {
        int control = -1;
        int tab = -1;
        float notches = 0.0f;
    };
    WheelRest wheelRest;

    // What the current trace was rendered from, and how many renders were made.
    WaveformSource waveformSource;
    int waveformRenders = 0;

    // Each panel keeps its own scale and skin, so two editors in one process never mix them.
    float uiScale;
    int32_t skin;

private:
    void finishClose();
    void recoverFromFailedEvent() noexcept;

    // What the PanelEvents calls do.
    DeviceRect handlePaint(const PaintSurface& surface, bool full);
    void handleTimer();
    void handleMouseDown(float x, float y, bool shift, bool ctrl, bool doubleClick);
    void handleMouseMove(float x, float y, bool shift);
    void handleMouseUp();
    void handleMouseLeave();
    void handleRightClick(float x, float y);
    void handleMouseWheel(float x, float y, float notches, bool shift);

    // Counts a modal call while it runs, however it ends.
    struct ModalDepth {
        int& depth;
        explicit ModalDepth(int& d) : depth(d) { ++depth; }
        ~ModalDepth() { --depth; }
        ModalDepth(const ModalDepth&) = delete;
        ModalDepth& operator=(const ModalDepth&) = delete;
    };

    // Mouse and buttons.
    void pressAt(float x, float y, bool ctrl, bool doubleClick);
    void pressControl(int control, bool ctrl, bool doubleClick);
    void pressPad(int pad, float yInCell);
    void setValueAsGesture(int control, float plain);
    void hoverAt(float x, float y);
    void swapPads(int from, int to);
    void rightClickAt(float x, float y);
    void controlMenu(int control, int deviceX, int deviceY);
    void stepKit(int direction);
    void stepGroove(int direction);
    void switchTab(int newTab);
    void toggleLayer();
    void togglePadSwitch(int row);
    void pressPlay();
    void sendToPianoRoll();
    void changeFlair(bool rollAgain);
    void chooseFxState(int n);

    // Text entry modes.
    void renamePad(const std::string& text);
    void saveKitAs(const std::string& text);
    void applyTypedValue(const std::string& text);
    void makeCategory(const std::string& text);
    void saveSoundAs(const std::string& text);
    bool saveIntoLibrary(const DrumKit& kitToSave, const std::string& category);
    // Shows a fixed sentence; false when the host closed the panel meanwhile.
    bool tell(const wchar_t* sentence);

    // Paint cycle steps.
    bool backgroundIsCurrent(int width, int height) const;
    bool ensureBackground(int width, int height);
    void startBackground(const PixelView& target);
    void clipToDirtyArea(Gdiplus::Graphics& g);
    void paintElements(PaintCanvas& g, const PixelView& target);
    // Draws one element, or copies its kept image when its print and the pixels beneath match.
    template <class Paint>
    void paintElement(PaintCanvas& g, const PixelView& target, int element, Paint&& paint);
    bool isFreshlyPainted(const DeviceRect& block) const;
    void countDrawn(const DeviceRect& block);
    void paintAggroKnob(PaintCanvas& g, int control, float n, bool hovered);

    // Timer steps.
    void applyKitRequest();
    void takePadHits();
    void fadeFlashes();
    void pollMeter();
    void pollChangeCounter();
    void pollWaveform();
    void fillValueCache();
    void pollValues();
    void pollFxState();
    void pollPlayPosition();

    std::size_t flushedRects = 0;   // dirty rectangles already handed to the window
    int modalDepth = 0;
    bool closePending = false;
};

// The undo check's image of a kit: the kit binary, then AGGRO and the selected FX state.
std::vector<uint8_t> kitUndoImage(const DrumKit& kit);

// The kit float a control of the pad and layer shows: lock-free reads for display and for the
// value cache.
KitFloat controlValueOf(const LiveKit& kit, const PanelControl& control, int pad, int layer);
