// Kit sheets: the waveform is drawn here as a PGM image, the spectrogram comes from sox, and
// ImageMagick turns both into one labelled tile per pad and the tiles into one sheet.
#include "tools/kitaudit/KitSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "library/WavFile.h"
#include "tools/kitaudit/PadMeasure.h"

namespace {

constexpr int kWaveWidth = 400;
constexpr int kWaveHeight = 120;

// Min and max of each pixel column over the whole hit, as a grey-scale PGM.
bool writeWaveform(const std::string& path, const std::vector<float>& mono) {
    std::vector<unsigned char> pixels(kWaveWidth * kWaveHeight, 255);
    const std::size_t n = mono.size();
    for (int x = 0; x < kWaveWidth && n > 0; ++x) {
        const std::size_t begin = n * x / kWaveWidth;
        const std::size_t end = std::max(begin + 1, n * (x + 1) / kWaveWidth);
        float lo = 0.0f, hi = 0.0f;
        for (std::size_t i = begin; i < end && i < n; ++i) {
            lo = std::min(lo, mono[i]);
            hi = std::max(hi, mono[i]);
        }
        auto row = [](float v) {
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

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string quoted(const std::string& text) {
    std::string out = "'";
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
        ok = writeWavFile(base + ".wav", pads[i].interleaved, sampleRate) && ok;
        ok = writeWaveform(base + "-wave.pgm", monoOf(pads[i].interleaved)) && ok;
        ok = run("sox " + quoted(base + ".wav") + " -n remix - rate 48k spectrogram -x 400 -y 160 -z 90 -r -o " +
                 quoted(base + "-spectrogram.png") + " 2>/dev/null") && ok;
        ok = run("convert " + quoted(base + "-wave.pgm") + " " + quoted(base + "-spectrogram.png") +
                 " -append -background white -gravity north -splice 0x18 -pointsize 13 -annotate +0+2 " +
                 quoted(pads[i].label) + " " + quoted(base + ".png")) && ok;
        tiles.append(" ").append(quoted(base + ".png"));
    }
    if (!tiles.empty()) {
        ok = run("montage" + tiles + " -tile 8x -geometry +4+4 " + quoted(folder + "/" + stem + ".png")) && ok;
    }
    return ok;
}
