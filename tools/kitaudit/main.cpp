// Kit audit: renders every pad of every built-in kit, prints its measurements and draws one
// sheet of waveforms and spectrograms per kit.
// Usage: tumbrello_kitaudit [--out FOLDER] [--no-pictures] [--quick] [ROW ...]
//   --quick: velocity 1.0 only, at most 4 s per hit.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/BuiltinKits.h"
#include "library/PadRender.h"
#include "tests/kitsound/KitSoundBounds.h"
#include "tools/kitaudit/KitSheet.h"
#include "tools/kitaudit/PadMeasure.h"

namespace {

constexpr int kRate = 48000;
constexpr const char* kStateNames[kFxStateCount] = {"Dry", "Room", "Mix", "Big"};

struct Options {
    std::string folder = "build/kitaudit";
    bool pictures = true;
    bool quick = false;
    std::vector<int> rows;
};

bool parseOptions(int argc, char** argv, Options& options) {
    Options parsed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            parsed.folder = argv[++i];
        } else if (arg == "--no-pictures") {
            parsed.pictures = false;
        } else if (arg == "--quick") {
            parsed.quick = true;
        } else {
            int row = -1;
            const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), row);
            if (ec != std::errc() || end != arg.data() + arg.size() || row < 0 || row >= kBuiltinKitCount) return false;
            parsed.rows.push_back(row);
        }
    }
    if (parsed.rows.empty()) {
        for (int row = 0; row < kBuiltinKitCount; ++row) parsed.rows.push_back(row);
    }
    options = parsed;
    return true;
}

// The category word is the second field of the pad line.
std::string categoryWord(const char* line) {
    const char* first = std::strchr(line, '|');
    if (first == nullptr) return "";
    const char* second = std::strchr(first + 1, '|');
    return second == nullptr ? std::string(first + 1) : std::string(first + 1, second);
}

std::string flagsOf(const PadMeasurement& m, const std::string& word, int state, bool checkBounds,
                    bool checkLength) {
    std::string flags;
    auto add = [&](const char* flag) { flags += flags.empty() ? flag : std::string(",") + flag; };
    if (!m.finite) return "NAN";
    if (m.peakDb < kitsound::kSilentDb) add("SILENT");
    if (m.dcRatio > kitsound::kMaxDcRatio) add("DC");
    // "Mix" runs the kit's compressor, glue and tape, which lift clicks above full scale also in
    // House, so it is held to its own limit.
    const bool dry = state == 0;
    if (dry && m.unlimitedPeakDb > kitsound::kMaxUnlimitedPeakDb) add("CLIP");
    if (m.unlimitedPeakDb - m.peakDb > (dry ? kitsound::kMaxLimiterDb : kitsound::kMaxMixLimiterDb)) add("LIMIT");
    if (checkLength && m.hitMaxLength) add("LONG");
    if (checkBounds) {
        const kitsound::CategoryBounds* bounds = kitsound::boundsFor(word.c_str());
        if (bounds == nullptr) {
            add("WORD");
        } else {
            for (const char* miss : kitsound::missedBounds(*bounds, m)) add(miss);
        }
    }
    return flags.empty() ? "-" : flags;
}

struct KitSummary {
    int pads = 0;
    float loudestDb = -200.0f, quietestDb = 200.0f;
    int flagged = 0;
};

KitSummary auditKit(int row, const Options& options) {
    const DrumKit kit = buildBuiltinKit(row);
    KitSummary summary;
    std::vector<SheetPad> sheet;
    const std::vector<float> velocities = options.quick ? std::vector<float>{1.0f} : std::vector<float>{1.0f, 0.5f};
    const std::vector<int> states = {0, 2};
    const float maxSeconds = options.quick ? 4.0f : 12.0f;
    for (int pad = 0; pad < kBuiltinPadLines; ++pad) {
        const char* line = builtinKits[row].padLines[pad];
        if (line == nullptr || line[0] == '\0') continue;
        ++summary.pads;
        const std::string word = categoryWord(line);
        for (float velocity : velocities) {
            for (int state : states) {
                const PadRenderSetup setup{kRate, velocity, state, maxSeconds};
                const PadMeasurement m = measurePad(kit, pad, setup);
                const bool reference = velocity == 1.0f && state == 0;
                const std::string flags = flagsOf(m, word, state, reference, !options.quick);
                if (reference) {
                    summary.loudestDb = std::max(summary.loudestDb, m.rmsDb);
                    summary.quietestDb = std::min(summary.quietestDb, m.rmsDb);
                    if (flags != "-") ++summary.flagged;
                }
                std::printf("%-15s %2d %-18s %-6s %3.1f %-3s %6.1f %6.1f %6.1f %7.0f %7.0f %5.2f %6.3f  %s\n",
                            kit.name, pad, kit.pads[pad].name, word.c_str(), velocity, kStateNames[state],
                            m.peakDb, m.unlimitedPeakDb, m.rmsDb, m.centroidHz, m.dominantHz, m.lowShare,
                            m.decaySeconds, flags.c_str());
            }
        }
        if (options.pictures) {
            std::vector<float> hit = renderPadOffline(kit, pad, 1.0f, kRate, 4.0f);
            char label[80];
            std::snprintf(label, sizeof(label), "%d %s (%s, %.2f s)", pad, kit.pads[pad].name, word.c_str(),
                          static_cast<double>(hit.size() / 2) / kRate);
            sheet.push_back({label, std::move(hit)});
        }
    }
    if (options.pictures) {
        char stem[16];
        std::snprintf(stem, sizeof(stem), "kit%02d", row);
        if (!writeKitSheet(options.folder + "/" + stem, stem, sheet, kRate)) {
            std::fprintf(stderr, "%s: the sheet could not be drawn (sox and ImageMagick needed)\n", kit.name);
        }
    }
    return summary;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: tumbrello_kitaudit [--out FOLDER] [--no-pictures] [--quick] [ROW ...]\n");
        return 2;
    }
    std::printf("%-15s %2s %-18s %-6s %3s %-3s %6s %6s %6s %7s %7s %5s %6s  %s\n", "kit", "pad", "name", "word",
                "vel", "fx", "peak", "unlim", "rms", "centr", "domin", "low", "dec40", "flags");
    std::vector<std::pair<int, KitSummary>> summaries;
    for (int row : options.rows) summaries.push_back({row, auditKit(row, options)});
    std::printf("\nsummary (velocity 1.0, \"Dry\"): kit, pads, RMS range of the quietest and loudest pad, "
                "flagged pads\n");
    for (const auto& [row, s] : summaries) {
        std::printf("%-15s %2d pads  rms %6.1f .. %6.1f dB (spread %4.1f dB)  %d flagged\n", builtinKits[row].name,
                    s.pads, s.quietestDb, s.loudestDb, s.loudestDb - s.quietestDb, s.flagged);
    }
    return 0;
}
