// Kit sheets: the waveform (PGM) and a spectrogram on a logarithmic frequency axis (PPM) are
// drawn here; ImageMagick labels both with a font the setup installs and puts the tiles of all
// pads on one sheet.
#include "tools/kitaudit/KitSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "library/WavFile.h"
#include "tests/support/AudioAnalysis.h"
#include "tools/kitaudit/PadMeasure.h"

namespace {

// Draws each pad's hit as a waveform and a spectrogram of equal width, then has shell commands
// stack, label and tile them. For each pad writeKitSheet() writes the WAV file and both images and
// runs convert for a labelled tile; after the loop montage joins the tiles. rowOf() and hzOfRow()
// are inverses on one logarithmic axis, which keeps the spectrum rows, dotted lines and text marks
// aligned. A failed step for one pad makes the result false, but the remaining steps are still
// tried.
constexpr int kWaveWidth = 400;
constexpr int kWaveHeight = 120;
constexpr int kSpectrumHeight = 160;
constexpr int kFrameSize = 2048;            // 23 Hz bins at 48 kHz
constexpr float kLowestHz = 30.0f, kHighestHz = 20000.0f;
constexpr float kShownRangeDb = 90.0f;
constexpr float kMarkHz[] = {100.0f, 1000.0f, 10000.0f};
constexpr const char* kMarkNames[] = {"100 Hz", "1 kHz", "10 kHz"};
constexpr int kAxisWidth = 46;              // left margin for the frequency marks
constexpr int kTitleHeight = 18;
constexpr const char* kFont = "Liberation-Sans";   // from fonts-liberation

// Min and max of each pixel column over the whole hit, as a grey-scale PGM.
bool writeWaveform(const std::string& path, const std::vector<float>& mono) {
    std::vector<unsigned char> pixels(kWaveWidth * kWaveHeight, 255);
    const std::size_t n = mono.size();
    for (int x = 0; x < kWaveWidth && n > 0; ++x) {
        const std::size_t begin = n * x / kWaveWidth;
        // A column covers at least one sample: a hit of 100 samples shows each sample in four
        // columns, while one of 48000 samples puts 120 into each column.
        const std::size_t end = std::max(begin + 1, n * (x + 1) / kWaveWidth);
        // Both limits start at zero, so each column is a solid bar that reaches the zero line even
        // if all its samples have the same sign.
        float lo = 0.0f, hi = 0.0f;
        for (std::size_t i = begin; i < end && i < n; ++i) {
            lo = std::min(lo, mono[i]);
            hi = std::max(hi, mono[i]);
        }
        auto row = [](float v) {
            // Full scale 1 lands on row 0, zero on row 60 and -1 on row 119. Clamping keeps louder
            // samples inside the pixel array.
            const float y = (1.0f - std::clamp(v, -1.0f, 1.0f)) * 0.5f * (kWaveHeight - 1);
            return static_cast<int>(std::lround(y));
        };
        for (int y = row(hi); y <= row(lo); ++y) pixels[y * kWaveWidth + x] = 40;
        unsigned char& axis = pixels[(kWaveHeight / 2) * kWaveWidth + x];
        axis = std::min<unsigned char>(axis, 160);
    }
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << kWaveWidth << ' ' << kWaveHeight << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(out);
}

// Row of the spectrogram (0 at the top) that shows `hz`, on a logarithmic axis.
float rowOf(float hz) {
    // Equal frequency ratios take equal heights: 100 Hz falls at about row 130, 1 kHz at 73 and 10
    // kHz at 17.
    const float position = std::log(hz / kLowestHz) / std::log(kHighestHz / kLowestHz);
    return (1.0f - position) * static_cast<float>(kSpectrumHeight - 1);
}

float hzOfRow(float row) {
    // Accepts fractional rows, which the spectrogram uses to find the edges of a row's band.
    const float position = 1.0f - row / static_cast<float>(kSpectrumHeight - 1);
    return kLowestHz * std::pow(kHighestHz / kLowestHz, position);
}

// Black through blue, red and yellow to white over the shown range.
void heatColour(float level, unsigned char* rgb) {
    // Level 0 gives black, 0.5 gives (127, 0, 255) and 1 gives white; levels outside 0 to 1 take
    // the end colours.
    const float t = std::clamp(level, 0.0f, 1.0f);
    const float r = std::clamp(3.0f * t - 1.0f, 0.0f, 1.0f);
    const float g = std::clamp(3.0f * t - 2.0f, 0.0f, 1.0f) * 0.8f + std::clamp(2.0f * t - 1.6f, 0.0f, 0.2f);
    const float b = std::clamp(t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t, 0.0f, 1.0f) + std::clamp(3.0f * t - 2.0f, 0.0f, 1.0f);
    rgb[0] = static_cast<unsigned char>(255.0f * r);
    rgb[1] = static_cast<unsigned char>(255.0f * std::min(g, 1.0f));
    rgb[2] = static_cast<unsigned char>(255.0f * std::min(b, 1.0f));
}

// Short-time spectra over the whole hit, one column per frame, as a PPM; dotted lines at the
// frequency marks.
bool writeSpectrogram(const std::string& path, const std::vector<float>& mono, float rate) {
    std::vector<float> levels(kWaveWidth * kSpectrumHeight, -1000.0f);
    const double binHz = static_cast<double>(rate) / kFrameSize;
    // The loudest level found becomes the reference for the whole picture, so colouring has to
    // wait until all columns are done.
    float loudest = -1000.0f;
    for (int x = 0; x < kWaveWidth && !mono.empty(); ++x) {
        const std::size_t centre = mono.size() * x / kWaveWidth;
        std::vector<float> frame(kFrameSize, 0.0f);
        for (int i = 0; i < kFrameSize; ++i) {
            // The frame is centred on the column's position and may begin before the hit or run
            // past its end. The index is signed for that reason, and samples outside the hit stay
            // zero.
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(centre) - kFrameSize / 2 + i;
            if (at >= 0 && at < static_cast<std::ptrdiff_t>(mono.size())) frame[i] = mono[at];
        }
        const std::vector<float> magnitude = analysis::magnitudeSpectrum(frame, kFrameSize);
        for (int y = 0; y < kSpectrumHeight; ++y) {
            // The strongest bin inside the row's band, or the nearest one where bins are wider.
            const double top = hzOfRow(static_cast<float>(y) - 0.5f), bottom = hzOfRow(static_cast<float>(y) + 0.5f);
            // At 48 kHz the top row takes the strongest of bins 836 to 871, whereas the bottom row
            // shows bin 1 alone.
            std::size_t first = static_cast<std::size_t>(std::lround(bottom / binHz));
            std::size_t last = std::max(first, static_cast<std::size_t>(std::lround(top / binHz)));
            // At low sample rates the axis reaches past the last bin. Rows up there repeat that
            // bin, because the loop below starts no later than `last`.
            last = std::min(last, magnitude.size() - 1);
            float strongest = 0.0f;
            for (std::size_t k = std::min(first, last); k <= last; ++k) strongest = std::max(strongest, magnitude[k]);
            const float db = toDb(strongest);
            levels[y * kWaveWidth + x] = db;
            loudest = std::max(loudest, db);
        }
    }
    std::vector<unsigned char> pixels(3 * levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Brightness is relative to this picture's own peak: 45 dB below it gives level 0.5, and
        // 90 dB or more below gives black. Two pads' loudness can't be compared by colour.
        heatColour(1.0f + (levels[i] - loudest) / kShownRangeDb, &pixels[3 * i]);
    }
    for (float hz : kMarkHz) {
        const int y = static_cast<int>(std::lround(rowOf(hz)));
        for (int x = 0; x < kWaveWidth; x += 3) std::fill_n(&pixels[3 * (y * kWaveWidth + x)], 3, 200);
    }
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kWaveWidth << ' ' << kSpectrumHeight << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(out);
}

// Waits for the command to end, so the files it writes exist before the next command reads them.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string quoted(const std::string& text) {
    std::string out = "'";
    // A single quote can't appear inside a single-quoted shell word, so it closes the word, adds
    // an escaped quote and opens a new one: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

bool writeKitSheet(const std::string& folder, const std::string& stem, const std::vector<SheetPad>& pads,
                   int sampleRate) {
    if (!run("mkdir -p " + quoted(folder))) return false;
    std::string tiles;
    bool ok = true;
    for (std::size_t i = 0; i < pads.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "pad%02zu", i);
        const std::string base = folder + "/" + name;
        // The call stands to the left of `&& ok` so that it runs even after an earlier failure;
        // the other way round, short-circuiting would skip it.
        ok = writeWavFile(base + ".wav", pads[i].interleaved, sampleRate) && ok;
        ok = writeWaveform(base + "-wave.pgm", monoOf(pads[i].interleaved)) && ok;
        ok = writeSpectrogram(base + "-spectrogram.ppm", monoOf(pads[i].interleaved), static_cast<float>(sampleRate)) &&
             ok;
        std::string marks;
        for (std::size_t m = 0; m < std::size(kMarkHz); ++m) {
            // Measured from the top of the finished tile, past the title and the waveform, and
            // raised 6 pixels to set the text beside its line. For 1 kHz that is 18 + 120 + 73 - 6
            // = 205.
            const int y = kTitleHeight + kWaveHeight + static_cast<int>(std::lround(rowOf(kMarkHz[m]))) - 6;
            marks += " -annotate +2+" + std::to_string(y) + " " + quoted(kMarkNames[m]);
        }
        // The order of options matters: the pictures are stacked first, then the margins are
        // spliced in at the top left, and only then is text drawn into them.
        ok = run("convert " + quoted(base + "-wave.pgm") + " " + quoted(base + "-spectrogram.ppm") +
                 " -append -background white -gravity northwest -splice " + std::to_string(kAxisWidth) + "x" +
                 std::to_string(kTitleHeight) + " -font " + kFont + " -fill black -pointsize 13 -annotate +2+2 " +
                 quoted(pads[i].label) + " -pointsize 10" + marks + " " + quoted(base + ".png")) &&
             ok;
        tiles.append(" ").append(quoted(base + ".png"));
    }
    // Without pads there is nothing to tile, so no sheet is written and the result is still true.
    if (!tiles.empty()) {
        ok = run("montage" + tiles + " -tile 8x -geometry +4+4 " + quoted(folder + "/" + stem + ".png")) && ok;
    }
    return ok;
}
