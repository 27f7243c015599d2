// Kit audit: renders every pad of every built-in kit, prints its measurements and draws one
// sheet of waveforms and spectrograms per kit; beside recorded samples, it measures them with the
// same code and sets the acoustic and percussion kits' pads beside the pieces of the same role.
// Usage: tumbrello_kitaudit [--out FOLDER] [--no-pictures] [--quick] [--compare]
//                           [--try PAD LINE ...] [--reference FOLDER ...] [ROW ...]
//   --quick: velocity 1.0 only, at most 4 s per hit.
//   --compare: the pads of the acoustic and percussion kits beside the recorded ranges stated in
//              the tree, per role and measure.
//   --try PAD LINE: pad PAD of each listed row replaced by the pad line LINE, measured beside its
//              role's recorded range (for voicing a pad without rebuilding).
//   --reference FOLDER: measures every WAV (and, through sox, FLAC) file in FOLDER, prints the
//              ranges per role in the tree's source form and compares against those instead.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/BuiltinKits.h"
#include "library/PadRender.h"
#include "tests/kitsound/KitSoundBounds.h"
#include "tools/kitaudit/KitSheet.h"
#include "tools/kitaudit/PadMeasure.h"
#include "tools/kitaudit/WavRead.h"

namespace {

// Two modes share one way of measuring. The plain audit walks the listed kit rows, has measurePad
// render each filled pad at several velocities and FX states, prints one line per render, draws a
// sheet and ends with a summary. Reference folders, tried pad lines or --compare switch to the
// comparison instead, which sets pads beside ranges per role and draws nothing. Both modes print
// through soundColumns, so their measure columns can be read against each other. The command line
// is parsed completely before a kit is built.
constexpr int kRate = 48000;
constexpr const char* kStateNames[kFxStateCount] = {"Dry", "Room", "Mix", "Big"};

// `rows` is filled by parseOptions when the user lists none, so later code can rely on at least
// one row. `folder` takes the sheets and also the WAV files converted from FLAC.
struct Options {
    std::string folder = "build/kitaudit";
    bool pictures = true;
    bool quick = false;
    bool compare = false;
    std::vector<std::string> references;
    std::vector<std::pair<int, std::string>> tries;
    std::vector<int> rows;
};

// Everything is gathered in `parsed` and copied out at the end, so a false return leaves `options`
// untouched. An option that lacks its operand fails its length test and falls to the last branch,
// where it is refused for not being a number.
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
        } else if (arg == "--compare") {
            parsed.compare = true;
        } else if (arg == "--try" && i + 2 < argc) {
            const std::string padText = argv[++i];
            int pad = -1;
            // The whole text has to be used up: "3x" stops at the x and is refused, and an empty
            // text gives an error code.
            const auto [end, ec] = std::from_chars(padText.data(), padText.data() + padText.size(), pad);
            if (ec != std::errc() || end != padText.data() + padText.size() || pad < 0 || pad >= kBuiltinPadLines) {
                return false;
            }
            // The pad line is taken as one argument, so its bars and spaces have to be quoted on
            // the shell.
            parsed.tries.push_back({pad, argv[++i]});
        } else if (arg == "--reference" && i + 1 < argc) {
            // Each use of the flag adds one folder, and the samples of all of them are pooled into
            // the same ranges.
            parsed.references.push_back(argv[++i]);
        } else {
            int row = -1;
            const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), row);
            if (ec != std::errc() || end != arg.data() + arg.size() || row < 0 || row >= kBuiltinKitCount) return false;
            parsed.rows.push_back(row);
        }
    }
    // No row means every built-in kit. Listed rows keep their order, and a row given twice is
    // audited twice.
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
    // With "a|kick|x" the text between the bars, "kick", is returned; without a second bar it is
    // everything after the first.
    return second == nullptr ? std::string(first + 1) : std::string(first + 1, second);
}

// Returns the flags joined by commas, or "-" for none; auditKit compares with that "-" to count
// flagged pads, so the two must change together.
std::string flagsOf(const PadMeasurement& m, kitsound::KitFamily family, const char* padName,
                    const std::string& word, int state, bool checkBounds, bool checkLength) {
    std::string flags;
    auto add = [&](const std::string& flag) { flags += flags.empty() ? flag : "," + flag; };
    // Reported alone and first: a NaN fails each of the comparisons below, so a broken hit could
    // otherwise come out unflagged.
    if (!m.finite) return "NAN";
    if (m.peakDb < kitsound::kSilentDb) add("SILENT");
    if (m.dcRatio > kitsound::kMaxDcRatio) add("DC");
    // "Mix" runs the kit's compressor, glue and tape, which lift clicks above full scale also in
    // House, so it is held to its own limit.
    const bool dry = state == 0;
    // The peak without the limiter is tested, because the limiter could hide how hot the pad
    // itself is.
    if (dry && m.unlimitedPeakDb > kitsound::kMaxUnlimitedPeakDb) add("CLIP");
    // The difference is what the limiter took away: +3 dB without it and -1 dB with it makes 4 dB.
    if (m.unlimitedPeakDb - m.peakDb > (dry ? kitsound::kMaxLimiterDb : kitsound::kMaxMixLimiterDb)) add("LIMIT");
    // A quick run stops hits at 4 s, where a long ring would be flagged merely for the shorter
    // cut, so the caller turns this test off there.
    if (checkLength && m.hitMaxLength) add("LONG");
    if (checkBounds) {
        for (const std::string& miss : kitsound::missedBounds(family, padName, word.c_str(), m)) add(miss);
    }
    return flags.empty() ? "-" : flags;
}

std::string soundColumns(const HitMeasures& m) {
    // Seven fields and six spaces make 52 characters while every value fits its width. A wider
    // value shifts the columns after it, and snprintf ends the text at the buffer's size.
    char text[96];
    // Shares in two significant digits: recorded hand percussion keeps as little as 1e-5 below 200 Hz.
    std::snprintf(text, sizeof(text), "%7.0f %7.2g %7.2g %7.0f %6.3f %6.4f %6.4f", m.centroidHz, m.lowShare,
                  m.bodyShare, m.dominantHz, m.decaySeconds, m.attackSeconds, m.flatness);
    return text;
}

// Titles right-aligned to the widths in soundColumns, four of 7 and three of 6 characters. A
// change of order or width there has to be made here too.
constexpr const char* kSoundHeader = "  centr     low    body   domin  dec40 attack   flat";

// Turns one end of a recorded range back into the struct, so that ranges go through soundColumns
// like measured hits. The named indices keep it right if the array order changes.
HitMeasures hitOf(const float (&values)[kitsound::kMeasureCount]) {
    HitMeasures m;
    m.centroidHz = values[kitsound::kCentroid];
    m.lowShare = values[kitsound::kLowShare];
    m.bodyShare = values[kitsound::kBodyShare];
    m.dominantHz = values[kitsound::kDominant];
    m.decaySeconds = values[kitsound::kDecay];
    m.attackSeconds = values[kitsound::kAttack];
    m.flatness = values[kitsound::kFlatness];
    return m;
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    // Inside single quotes a POSIX shell takes every character literally except the quote itself.
    // That one closes the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Both levels are RMS values, not peaks. They start beyond the expected range on the wrong side,
// so the first pad replaces both.
struct KitSummary {
    int pads = 0;
    float loudestDb = -200.0f, quietestDb = 200.0f;
    int flagged = 0;
};

// Prints its lines as it goes and returns only what the closing summary needs. The kit is built
// once and handed to every render.
KitSummary auditKit(int row, const Options& options) {
    const DrumKit kit = buildBuiltinKit(row);
    KitSummary summary;
    std::vector<SheetPad> sheet;
    // Two velocities and two states make four renders per pad; a quick run makes two.
    const std::vector<float> velocities = options.quick ? std::vector<float>{1.0f} : std::vector<float>{1.0f, 0.5f};
    // Indices into kStateNames: "Dry" and "Mix".
    const std::vector<int> states = {0, 2};
    const float maxSeconds = options.quick ? 4.0f : 12.0f;
    for (int pad = 0; pad < kBuiltinPadLines; ++pad) {
        const char* line = builtinKits[row].padLines[pad];
        // A row may leave pads unused. They are not counted and get no place on the sheet.
        if (line == nullptr || line[0] == '\0') continue;
        ++summary.pads;
        const std::string word = categoryWord(line);
        for (float velocity : velocities) {
            for (int state : states) {
                const PadRenderSetup setup{kRate, velocity, state, maxSeconds};
                const PadMeasurement m = measurePad(kit, pad, setup);
                // The sound bounds are checked on this one hit alone, at full velocity and "Dry".
                // The exact float comparison holds because the velocities come from the same
                // literal.
                const bool reference = velocity == 1.0f && state == 0;
                const std::string flags = flagsOf(m, kitsound::familyOfRow(row), kit.pads[pad].name, word, state,
                                                  reference, !options.quick);
                // True once per pad, so `flagged` counts pads rather than printed lines, and a
                // flag raised only in "Mix" or at half velocity does not enter the summary.
                if (reference) {
                    summary.loudestDb = std::max(summary.loudestDb, m.rmsDb);
                    summary.quietestDb = std::min(summary.quietestDb, m.rmsDb);
                    if (flags != "-") ++summary.flagged;
                }
                std::printf("%-15s %2d %-18s %-6s %3.1f %-3s %6.1f %6.1f %6.1f %s  %s\n", kit.name, pad,
                            kit.pads[pad].name, word.c_str(), velocity, kStateNames[state], m.peakDb,
                            m.unlimitedPeakDb, m.rmsDb, soundColumns(m.sound).c_str(), flags.c_str());
            }
        }
        if (options.pictures) {
            // A render of its own, at full velocity and at most 4 s even in a full run, so the
            // picture does not depend on the loops above.
            std::vector<float> hit = renderPadOffline(kit, pad, 1.0f, kRate, 4.0f);
            char label[80];
            // The samples are interleaved stereo, so half their number is the frame count: 96000
            // values at 48000 Hz are 1.00 s.
            std::snprintf(label, sizeof(label), "%d %s (%s, %.2f s)", pad, kit.pads[pad].name, word.c_str(),
                          static_cast<double>(hit.size() / 2) / kRate);
            sheet.push_back({label, std::move(hit)});
        }
    }
    if (options.pictures) {
        char stem[16];
        // Row 3 gives "kit03", used both as a subfolder and as the sheet's name, which keeps the
        // files of different kits apart.
        std::snprintf(stem, sizeof(stem), "kit%02d", row);
        // A failed drawing only warns: the measurements are already printed, and the exit code
        // stays 0.
        if (!writeKitSheet(options.folder + "/" + stem, stem, sheet, kRate)) {
            std::fprintf(stderr, "%s: the sheet could not be drawn (ImageMagick needed)\n", kit.name);
        }
    }
    return summary;
}

// `role` serves the sample table only. The ranges test `file` against every role again, because
// one sample can play several.
struct RecordedSample {
    std::string label;   // kit folder and file name
    std::string file;    // file name alone
    int role = -1;       // the first role it plays
    HitMeasures sound;
};

// A FLAC file is turned into a WAV file under `scratch` by sox first; false when that fails.
bool readSample(const std::filesystem::path& path, const std::string& scratch, MonoSound& out) {
    // Extensions are compared exactly, in lower case; a file of any other kind counts as
    // unreadable and the caller passes over it.
    if (path.extension() == ".wav") return readWavMono(path.string(), out);
    if (path.extension() != ".flac") return false;
    std::filesystem::create_directories(scratch);
    // Named after the file alone, so equal names from two folders share one path. Each file is
    // read back before the next is converted, so the later one may overwrite it.
    const std::string wav = scratch + "/" + path.stem().string() + ".wav";
    const std::string command = "sox " + shellQuoted(path.string()) + " " + shellQuoted(wav) + " 2>/dev/null";
    // The WAV is read only after sox reports success; otherwise a file left by an earlier run
    // could be measured in its place.
    return std::system(command.c_str()) == 0 && readWavMono(wav, out);
}

std::vector<RecordedSample> measureFolders(const Options& options) {
    std::vector<RecordedSample> samples;
    for (const std::string& folder : options.references) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        // With the error code, a folder that cannot be opened yields no entries instead of
        // throwing; the message follows and the other folders are still measured.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.push_back(entry.path());
        if (error) std::fprintf(stderr, "%s: %s\n", folder.c_str(), error.message().c_str());
        // Directory order is unspecified, so sorting keeps the printed tables the same from run to
        // run.
        std::sort(files.begin(), files.end());
        const std::string kitName = std::filesystem::path(folder).filename().string();
        for (const auto& file : files) {
            MonoSound sound;
            if (!readSample(file, options.folder + "/reference", sound)) continue;
            RecordedSample sample;
            sample.label = kitName + "/" + file.filename().string();
            sample.file = file.filename().string();
            sample.role = kitsound::roleOfSample(sample.file);
            sample.sound = measureHit(sound.samples, static_cast<float>(sound.sampleRate));
            samples.push_back(sample);
        }
    }
    return samples;
}

// The ranges per role over the measured samples, printed in the tree's source form.
std::vector<kitsound::RecordedRange> rangesOf(const std::vector<RecordedSample>& samples) {
    std::vector<kitsound::RecordedRange> ranges;
    for (int r = 0; r < kitsound::kRecordedRoleCount; ++r) {
        kitsound::RecordedRange range{kitsound::kRecordedRoles[r].name, 0, {}, {}};
        for (const RecordedSample& s : samples) {
            // A sample widens the range of every role it plays, not just the first one stored in
            // `role`.
            if (!kitsound::samplePlaysRole(s.file, kitsound::kRecordedRoles[r])) continue;
            for (int k = 0; k < kitsound::kMeasureCount; ++k) {
                const float v = kitsound::measureOf(s.sound, k);
                // The first sample sets both ends, since starting from 0 would hold every low at
                // 0: centroids 180, 240 and 150 give 150..240. `samples` is raised only after the
                // inner loop, so the test holds for all measures of that first sample.
                range.low[k] = range.samples == 0 ? v : std::min(range.low[k], v);
                range.high[k] = range.samples == 0 ? v : std::max(range.high[k], v);
            }
            ++range.samples;
        }
        // A role without samples is dropped, otherwise its pads would be judged against a range of
        // zeros.
        if (range.samples > 0) ranges.push_back(range);
    }
    return ranges;
}

// Values are rounded to four significant digits, 1234.56 to 1235, so a pasted table can judge a
// borderline pad differently from the run that printed it.
void printRangesAsSource(const std::vector<kitsound::RecordedRange>& ranges) {
    std::printf("\nrecorded ranges in source form:\n");
    std::printf("inline constexpr RecordedRange kRecordedRanges[] = {\n");
    std::printf("    // role, samples, then lowest and highest {centroid Hz, low share, body share, dominant Hz,\n"
                "    // decay s, attack s, flatness}\n");
    for (const kitsound::RecordedRange& range : ranges) {
        std::printf("    {\"%s\", %d,\n     {", range.role, range.samples);
        for (int k = 0; k < kitsound::kMeasureCount; ++k) std::printf("%s%.4g", k ? ", " : "", range.low[k]);
        std::printf("},\n     {");
        for (int k = 0; k < kitsound::kMeasureCount; ++k) std::printf("%s%.4g", k ? ", " : "", range.high[k]);
        std::printf("}},\n");
    }
    std::printf("};\n");
}

// A cell is one judged measure of one pad; `inside` counts those within the widened range.
struct FamilyCount {
    int inside = 0, cells = 0;
};

// Every pad with a recorded role beside its role's range; per role the pads inside the widened
// range for each measure, and per family the share of judged cells inside.
int compareWithRecordings(const Options& options) {
    const std::vector<RecordedSample> samples = measureFolders(options);
    // Ranges come from the measured samples or from the stated table, never from a mix. The table
    // also steps in when the given folders held nothing readable.
    std::vector<kitsound::RecordedRange> ranges =
        samples.empty() ? std::vector<kitsound::RecordedRange>(std::begin(kitsound::kRecordedRanges),
                                                               std::end(kitsound::kRecordedRanges))
                        : rangesOf(samples);
    if (!samples.empty()) {
        std::printf("%-44s %-12s %s\n", "recorded sample", "role", kSoundHeader);
        for (const RecordedSample& s : samples) {
            std::printf("%-44s %-12s %s\n", s.label.c_str(),
                        s.role >= 0 ? kitsound::kRecordedRoles[s.role].name : "-", soundColumns(s.sound).c_str());
        }
        printRangesAsSource(ranges);
    }
    const float maxSeconds = options.quick ? 4.0f : 12.0f;
    std::vector<std::pair<int, DrumKit>> kits;
    for (int row : options.rows) {
        // Built once before the role loop, which goes through all kits again for every role.
        DrumKit kit = buildBuiltinKit(row);
        for (const auto& [pad, line] : options.tries) {
            // The pad is emptied first so that nothing of the old one shines through, then the
            // line is applied over the blank state. If a pad is tried twice, the later line
            // stands.
            kit.pads[pad] = DrumPad{};
            for (DrumLayer& layer : kit.pads[pad].layers) layer.values[LayerRow::On] = 0.0f;   // as in a new kit
            applyPadLine(line.c_str(), kit.pads[pad]);
            // Set after the line, so this note wins: pad 4 gets 64.
            kit.pads[pad].values[PadRow::Note] = static_cast<float>(60 + pad);
        }
        kits.push_back({row, kit});
    }
    std::map<kitsound::KitFamily, FamilyCount> families;
    // A vector rather than a map, so the summary keeps the order of the ranges.
    std::vector<std::pair<std::string, std::map<kitsound::KitFamily, FamilyCount>>> roles;
    for (const kitsound::RecordedRange& range : ranges) {
        std::printf("\n== %s (%d recorded samples)\n", range.role, range.samples);
        std::printf("%-34s %s\n", "recorded low", soundColumns(hitOf(range.low)).c_str());
        std::printf("%-34s %s\n", "recorded high", soundColumns(hitOf(range.high)).c_str());
        const kitsound::RecordedRole* recordedRole = kitsound::recordedRoleNamed(range.role);
        for (const RecordedSample& sample : samples) {
            if (recordedRole == nullptr || !kitsound::samplePlaysRole(sample.file, *recordedRole)) continue;
            std::printf("%-34.34s %s\n", sample.label.c_str(), soundColumns(sample.sound).c_str());
        }
        int inside[kitsound::kMeasureCount] = {};
        int pads = 0;
        std::map<kitsound::KitFamily, FamilyCount> roleCounts;
        for (const auto& [row, kit] : kits) {
            const kitsound::KitFamily family = kitsound::familyOfRow(row);
            for (int pad = 0; pad < kBuiltinPadLines; ++pad) {
                // With tried lines, only the replaced pads are rendered and counted; the rest of
                // the kit would drown them.
                if (!options.tries.empty() && std::none_of(options.tries.begin(), options.tries.end(),
                                                           [&](const auto& t) { return t.first == pad; })) {
                    continue;
                }
                const int role = kitsound::roleOfPad(family, kit.pads[pad].name);
                // Compared by name, because `ranges` can leave roles out, so a position in it is
                // no index into kRecordedRoles.
                if (role < 0 || std::strcmp(kitsound::kRecordedRoles[role].name, range.role) != 0) continue;
                const PadMeasurement m = measurePad(kit, pad, PadRenderSetup{kRate, 1.0f, 0, maxSeconds});
                std::string marks;
                // One mark per measure in kitsound's order: "++.++++" means that only the third
                // lies outside.
                for (int k = 0; k < kitsound::kMeasureCount; ++k) {
                    const bool in = kitsound::insideRecorded(range, k, kitsound::measureOf(m.sound, k));
                    inside[k] += in ? 1 : 0;
                    marks += in ? '+' : '.';
                }
                // All measures get a mark, but only the judged ones enter the family shares.
                for (int k : kitsound::kJudgedMeasures) {
                    const int in = kitsound::insideRecorded(range, k, kitsound::measureOf(m.sound, k)) ? 1 : 0;
                    families[family].cells += 1;
                    families[family].inside += in;
                    roleCounts[family].cells += 1;
                    roleCounts[family].inside += in;
                }
                ++pads;
                char label[64];
                std::snprintf(label, sizeof(label), "%s %d %s", kit.name, pad, kit.pads[pad].name);
                std::printf("%-34s %s  %s  rms %.1f\n", label, soundColumns(m.sound).c_str(), marks.c_str(),
                            m.rmsDb);
            }
        }
        std::printf("%-34s", "pads inside (widened 15 %)");
        for (int k = 0; k < kitsound::kMeasureCount; ++k) std::printf("  %s %d/%d", kitsound::kMeasureNames[k], inside[k], pads);
        std::printf("\n");
        // A role no pad played leaves an empty map here and so prints no summary line.
        roles.push_back({range.role, roleCounts});
    }
    std::printf("\njudged cells (kit, role, measure: centroid, low share, dominant, decay, attack, flatness)\n");
    for (const auto& [role, counts] : roles) {
        for (const auto& [family, count] : counts) {
            // No guard against zero is needed: an entry first appears when a cell is added to it.
            std::printf("%-12s %-10s %4d of %4d inside (%5.1f %%)\n", role.c_str(), kitsound::familyName(family),
                        count.inside, count.cells, 100.0 * count.inside / count.cells);
        }
    }
    for (const auto& [family, count] : families) {
        std::printf("%-10s %4d of %4d inside (%5.1f %%, goal %.0f %%)\n", kitsound::familyName(family), count.inside,
                    count.cells, count.cells ? 100.0 * count.inside / count.cells : 0.0,
                    100.0 * kitsound::recordedGoalOf(family));
    }
    // The goal is only printed; missing it does not change the exit code.
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: tumbrello_kitaudit [--out FOLDER] [--no-pictures] [--quick] [--compare] "
                             "[--try PAD LINE ...] [--reference FOLDER ...] [ROW ...]\n");
        return 2;
    }
    // Any of the three options replaces the audit, so --no-pictures has no effect from here on.
    if (!options.references.empty() || options.compare || !options.tries.empty()) return compareWithRecordings(options);
    std::printf("%-15s %2s %-18s %-6s %3s %-3s %6s %6s %6s %s  %s\n", "kit", "pad", "name", "word", "vel", "fx",
                "peak", "unlim", "rms", kSoundHeader, "flags");
    std::vector<std::pair<int, KitSummary>> summaries;
    // The kits print their own lines during this loop; the summaries wait so that they stand
    // together at the end.
    for (int row : options.rows) summaries.push_back({row, auditKit(row, options)});
    std::printf("\nsummary (velocity 1.0, \"Dry\"): kit, pads, RMS range of the quietest and loudest pad, "
                "flagged pads\n");
    for (const auto& [row, s] : summaries) {
        std::printf("%-15s %2d pads  rms %6.1f .. %6.1f dB (spread %4.1f dB)  %d flagged\n", builtinKits[row].name,
                    s.pads, s.quietestDb, s.loudestDb, s.loudestDb - s.quietestDb, s.flagged);
    }
    return 0;
}
