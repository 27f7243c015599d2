// The 403 parameters as a host reads them: infos, value texts both ways, units and the Kit program
// list, and kit changes from the controller and from process.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <set>
#include <string>

#include "engine/BuiltinKits.h"
#include "tests/vst3/PluginHost.h"

namespace {

// Kit and program list share the id 401. With 22 steps for 23 kits, kit k sits at the normalized
// value k / 22, which is how the tests below write their choices.
constexpr v3_param_id kKit = 401;
constexpr v3_param_id kFx = 402;

// A refused call is recorded as a test failure but does not end the test; the caller then gets
// whatever stands in the zeroed info.
v3_param_info infoOf(PluginHost& plugin, int32_t index) {
    v3_param_info info{};
    EXPECT_EQ(vst::methods(plugin.controller)->get_parameter_info(plugin.controller, index, &info), vst::kResultOk);
    return info;
}

// Searches by id through all indices, so the checks built on it do not depend on parameter index
// and id being the same number. A missing id adds a failure and yields a zeroed info.
v3_param_info infoById(PluginHost& plugin, v3_param_id id) {
    const int32_t count = vst::methods(plugin.controller)->get_parameter_count(plugin.controller);
    for (int32_t i = 0; i < count; ++i) {
        const v3_param_info info = infoOf(plugin, i);
        if (info.param_id == id) return info;
    }
    ADD_FAILURE() << "no parameter " << id;
    return {};
}

// Returns whether the controller accepted the text. The value is only meaningful after true, so
// callers check the result before they use it.
bool valueOfText(PluginHost& plugin, v3_param_id id, const char* text, double& normalized) {
    std::vector<int16_t> wide = widen(text);
    return vst::methods(plugin.controller)->get_parameter_value_for_string(plugin.controller, id, wide.data(),
                                                                           &normalized) == vst::kResultOk;
}

// Goes from the flat number, which is also the step of the Kit parameter and the index in the
// program list, to the entry of builtinKits.
const char* kitName(int flatNumber) { return builtinKits[builtinKitByNumber(flatNumber)].name; }

// Looks for the name in the raw state bytes instead of parsing them. The terminating zero is part
// of the search, so a stored longer name that merely begins with this one does not count as a
// match.
bool stateHoldsKit(PluginHost& plugin, const char* name) {
    const std::vector<uint8_t> state = plugin.saveState();
    const auto* begin = reinterpret_cast<const char*>(state.data());
    const char* end = begin + state.size();
    return std::search(begin, end, name, name + std::strlen(name) + 1) != end;
}

}  // namespace

TEST(Vst3Parameters, InfosOfAll403) {
    PluginHost plugin;
    ASSERT_NE(plugin.controller, nullptr);
    ASSERT_EQ(vst::methods(plugin.controller)->get_parameter_count(plugin.controller), 403);
    std::set<v3_param_id> ids;
    for (int32_t i = 0; i < 403; ++i) {
        const v3_param_info info = infoOf(plugin, i);
        ids.insert(info.param_id);
        // Adds the parameter id to each failure message of this pass, including those of the
        // checks that print nothing themselves.
        SCOPED_TRACE(info.param_id);
        EXPECT_FALSE(narrow(info.title).empty());
        EXPECT_TRUE(narrow(info.short_title).empty());
        EXPECT_TRUE(narrow(info.units).empty());
        EXPECT_GE(info.step_count, 0);
        EXPECT_TRUE(info.unit_id >= 0 && info.unit_id <= 5) << info.unit_id;
        EXPECT_GE(info.default_normalised_value, 0.0);
        EXPECT_LE(info.default_normalised_value, 1.0);
        EXPECT_GE(plugin.paramValue(info.param_id), 0.0);
        EXPECT_LE(plugin.paramValue(info.param_id), 1.0);
        // Tested apart from the exact flags below, so that a read-only or bypass flag shows up as
        // its own failure.
        EXPECT_EQ(info.flags & (V3_PARAM_READ_ONLY | V3_PARAM_IS_BYPASS), 0);
        if (info.param_id == kKit) {
            EXPECT_EQ(info.flags, V3_PARAM_CAN_AUTOMATE | V3_PARAM_IS_LIST | V3_PARAM_PROGRAM_CHANGE);
            EXPECT_EQ(info.unit_id, 0);
        } else {
            EXPECT_EQ(info.flags, V3_PARAM_CAN_AUTOMATE);
        }
    }
    // 403 distinct whole numbers with 0 as the smallest and 402 as the largest leave no gap, so
    // these three checks together prove that the ids are exactly 0 to 402.
    EXPECT_EQ(ids.size(), 403u);
    EXPECT_EQ(*ids.begin(), 0u);
    EXPECT_EQ(*ids.rbegin(), 402u);

    struct Expected {
        v3_param_id id;
        const char* title;
        int32_t unit;
        int32_t steps;
    };
    // Samples at the edges of the id ranges. Pads take six ids each from 16 on, so pad A2 starts
    // at 16 + 6 = 22, bank B at 16 + 16 * 6 = 112, and the last pad's sixth id is 16 + 63 * 6 + 5
    // = 399. Steps are the number of choices minus one, and 0 for a continuous value: Kit has 23
    // choices and so 22 steps.
    const Expected table[] = {
        {0, "Volume", 1, 0},          {5, "Delay time", 1, 7},       {14, "Limiter", 1, 1},
        {16, "Pad A1 Level", 2, 0},   {22, "Pad A2 Level", 2, 0},    {111, "Pad A16 Reverb", 2, 0},
        {112, "Pad B1 Level", 3, 0},  {122, "Pad B2 Cutoff", 3, 0},  {399, "Pad D16 Reverb", 5, 0},
        {400, "Aggro", 1, 0},         {401, "Kit", 0, 22},           {402, "FX", 1, 3},
    };
    for (const Expected& e : table) {
        const v3_param_info info = infoById(plugin, e.id);
        EXPECT_EQ(narrow(info.title), e.title) << e.id;
        EXPECT_EQ(info.unit_id, e.unit) << e.id;
        EXPECT_EQ(info.step_count, e.steps) << e.id;
    }
    EXPECT_DOUBLE_EQ(infoById(plugin, kFx).default_normalised_value, 0.0);     // "Dry"
    EXPECT_DOUBLE_EQ(infoById(plugin, 400).default_normalised_value, 0.5);
    EXPECT_DOUBLE_EQ(infoById(plugin, 17).default_normalised_value, 0.5);      // pan centre
}

TEST(Vst3Parameters, ValueTextsAndTheirInverse) {
    PluginHost plugin;
    ASSERT_NE(plugin.controller, nullptr);
    struct Shown {
        v3_param_id id;
        double normalized;
        const char* text;
    };
    // Pan is measured from the centre at 0.5: 0.325 lies 0.175 below it, which is 35 % of the half
    // range, hence "35% left".
    const Shown shown[] = {
        {kFx, 1.0, "Big"},   {kFx, 0.0, "Dry"},    {17, 0.5, "Centre"}, {17, 0.325, "35% left"},
        {17, 1.0, "100% right"}, {400, 0.5, "50"}, {9, 1.0, "On"},      {9, 0.0, "Off"},
        {5, 0.0, "1/16"},    {5, 1.0, "1/2"},      {0, 0.0, "Off"},     {kKit, 0.0, kitName(0)},
        {kKit, 1.0, kitName(22)},
    };
    for (const Shown& s : shown) EXPECT_EQ(plugin.paramText(s.id, s.normalized), s.text) << s.id << " " << s.normalized;

    struct Typed {
        v3_param_id id;
        const char* text;
        bool read;
        double normalized;
    };
    // Typed text is read leniently but not blindly: a leading blank is accepted, "130% right" is
    // limited to 1.0, and text without a usable number or a known name is refused. "25% left"
    // gives 0.5 - 0.25 * 0.5 = 0.375.
    const Typed typed[] = {
        {kFx, "Room", true, 1.0 / 3.0},   {17, " Centre", true, 0.5},     {17, "25% left", true, 0.375},
        {17, "130% right", true, 1.0},    {400, "50", true, 0.5},         {400, "loud", false, 0.0},
        {kKit, kitName(3), true, 3.0 / 22.0}, {kKit, "No such kit", false, 0.0}, {0, "dB", false, 0.0},
    };
    for (const Typed& t : typed) {
        // Starts outside 0 to 1, so a call that reports success without writing a value fails the
        // comparison below.
        double normalized = -1.0;
        EXPECT_EQ(valueOfText(plugin, t.id, t.text, normalized), t.read) << t.id << " " << t.text;
        if (t.read) {
            EXPECT_NEAR(normalized, t.normalized, 1e-6) << t.id << " " << t.text;
        }
    }
    // Decay and cutoff are checked by their texts only, so the curve between the normalized value
    // and the shown quantity is not fixed here.
    double decay = 0.0;
    ASSERT_TRUE(valueOfText(plugin, 19, "x1.50", decay));   // pad A1 "Decay", a factor
    EXPECT_EQ(plugin.paramText(19, decay), "x1.50");
    double cutoff = 0.0;
    ASSERT_TRUE(valueOfText(plugin, 20, "2k", cutoff));
    EXPECT_EQ(plugin.paramText(20, cutoff), "2.00 kHz");

    // A host that sets a locale with a decimal comma changes no text and no reading.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "German"), nullptr);
    // Makes sure the comma is really in force; otherwise the checks below would pass without
    // testing anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(plugin.paramText(20, cutoff), "2.00 kHz");
    double again = 0.0;
    EXPECT_TRUE(valueOfText(plugin, 20, "2.5 kHz", again));
    EXPECT_EQ(plugin.paramText(20, again), "2.50 kHz");
    // The locale belongs to the whole process, so it is put back before other tests run.
    std::setlocale(LC_ALL, previous.c_str());

    // Every text the plug-in shows reads back as the same text.
    for (v3_param_id id = 0; id <= 402; ++id) {
        // 0.37 falls between the steps of a stepped parameter, such as FX with its choices at 0,
        // 1/3, 2/3 and 1.
        for (double v : {0.0, 0.37, 0.5, 1.0}) {
            const std::string text = plugin.paramText(id, v);
            double back = -1.0;
            ASSERT_TRUE(valueOfText(plugin, id, text.c_str(), back)) << id << " " << text;
            // Compares texts, not values: the text is rounded, so the value read back may differ
            // slightly from v while it must still show the same.
            EXPECT_EQ(plugin.paramText(id, back), text) << id << " at " << v;
        }
    }
}

TEST(Vst3Parameters, UnitsAndTheKitProgramList) {
    PluginHost plugin;
    ASSERT_NE(plugin.units, nullptr);
    auto* u = vst::methods(plugin.units);
    ASSERT_EQ(u->get_unit_count(plugin.units), 6);
    const char* names[] = {"Root", "Master", "Bank A", "Bank B", "Bank C", "Bank D"};
    // Unit ids equal their indices. The root has no parent (-1) and alone carries the program
    // list; the other five hang directly below it and have none.
    for (int32_t i = 0; i < 6; ++i) {
        v3_unit_info info{};
        ASSERT_EQ(u->get_unit_info(plugin.units, i, &info), vst::kResultTrue);
        EXPECT_EQ(info.id, i);
        EXPECT_EQ(narrow(info.name), names[i]);
        EXPECT_EQ(info.parent_unit_id, i == 0 ? -1 : 0);
        EXPECT_EQ(info.program_list_id, i == 0 ? 401 : -1);
    }
    ASSERT_EQ(u->get_program_list_count(plugin.units), 1);
    v3_program_list_info list{};
    ASSERT_EQ(u->get_program_list_info(plugin.units, 0, &list), vst::kResultTrue);
    EXPECT_EQ(list.id, 401);
    EXPECT_EQ(narrow(list.name), "Kit");
    ASSERT_EQ(list.programCount, 23);
    for (int32_t k = 0; k < 23; ++k) {
        v3_str_128 name{};
        ASSERT_EQ(u->get_program_name(plugin.units, 401, k, name), vst::kResultTrue);
        EXPECT_EQ(narrow(name), kitName(k));
    }
    v3_str_128 name{};
    // 23 is the first index past the last kit, and 7 is no program list.
    EXPECT_EQ(u->get_program_name(plugin.units, 401, 23, name), vst::kResultFalse);
    EXPECT_EQ(u->get_program_name(plugin.units, 7, 0, name), vst::kResultFalse);
    // The index must be refused before the info is touched, since the pointer is null here.
    EXPECT_EQ(u->get_unit_info(plugin.units, 6, nullptr), vst::kResultFalse);
}

TEST(Vst3Parameters, KitChosenInTheControllerLoadsOnce) {
    PluginHost plugin;
    ASSERT_NE(plugin.controller, nullptr);
    EXPECT_TRUE(stateHoldsKit(plugin, kitName(0)));
    // Restarts are compared with a count taken beforehand, so any that came from setting up the
    // instance do not matter.
    const int before = plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED);
    plugin.setParam(kKit, 3.0 / 22.0);
    // No messages are pumped in between: a choice through the controller must have loaded the kit
    // by the time setParam returns.
    EXPECT_TRUE(stateHoldsKit(plugin, kitName(3)));
    EXPECT_EQ(plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), before + 1);
    plugin.setParam(kKit, 3.0 / 22.0);
    EXPECT_EQ(plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), before + 1) << "the same kit again: nothing";
    EXPECT_DOUBLE_EQ(plugin.paramValue(kKit), 3.0 / 22.0);
}

TEST(Vst3Parameters, KitAndFxChangesFromProcessAreAppliedOnTheUiThread) {
    PluginHost plugin;
    ASSERT_NE(plugin.controller, nullptr);
    plugin.start(44100.0);
    ParamChanges changes;
    changes.add(kKit, 10, 5.0 / 22.0);
    // Taken before process, so that a restart sent from inside the call would be noticed.
    const int before = plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED);
    ASSERT_EQ(plugin.process(256, nullptr, &changes), vst::kResultOk);
    EXPECT_EQ(plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), before) << "nothing applied in process";
    // The controller still shows the old kit, because the change has only been noted and waits for
    // the message loop.
    EXPECT_DOUBLE_EQ(plugin.paramValue(kKit), 0.0);
    // Lets the deferred change run on this thread. Without it the state would still hold the first
    // kit.
    pumpMessages(200);
    EXPECT_TRUE(stateHoldsKit(plugin, kitName(5)));
    // Only asks for more restarts than before, not for exactly one as the controller test does.
    EXPECT_GT(plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), before);
    EXPECT_DOUBLE_EQ(plugin.paramValue(kKit), 5.0 / 22.0);

    changes.clear();
    changes.add(kFx, 0, 1.0);   // "Big": master values change with it
    ASSERT_EQ(plugin.process(256, nullptr, &changes), vst::kResultOk);
    pumpMessages(200);
    EXPECT_DOUBLE_EQ(plugin.paramValue(kFx), 1.0) << "the controller follows the audio thread's switch";
}

// An own kit shows the first kit in the list; choosing that kit, from the controller or from
// process, loads it (once), as choosing any other kit does.
TEST(Vst3Parameters, AfterAnOwnKitEveryKitOfTheListCanBeChosen) {
    PluginHost plugin;
    ASSERT_NE(plugin.controller, nullptr);
    plugin.start(44100.0);
    std::vector<uint8_t> mine = plugin.saveState();
    const char* house = kitName(0);
    auto at = std::search(mine.begin(), mine.end(), house, house + std::strlen(house) + 1);
    ASSERT_NE(at, mine.end());
    // Replaces the name in place so that the state keeps its length: the old name is blanked with
    // zeros, then "Mine" is written over its start and the zeros end it. The first kit's name
    // needs at least four characters, or the copy would run over the bytes behind it.
    std::fill(at, at + std::strlen(house), 0);
    std::memcpy(&*at, "Mine", 4);

    for (bool fromProcess : {false, true}) {
        // Each round begins from the own kit again, as the round before ended with the first kit
        // loaded.
        ASSERT_EQ(plugin.loadState(mine), vst::kResultOk);
        EXPECT_TRUE(stateHoldsKit(plugin, "Mine"));
        EXPECT_DOUBLE_EQ(plugin.paramValue(kKit), 0.0) << "an own kit shows the first kit";
        // Taken after loadState, so restarts caused by loading the state are not counted.
        const int before = plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED);
        if (fromProcess) {
            ParamChanges changes;
            // The chosen value 0.0 is the one the controller already shows. Comparing values alone
            // would drop this choice, although a different kit is loaded.
            changes.add(kKit, 0, 0.0);
            plugin.process(128, nullptr, &changes);
            pumpMessages(150);
        } else {
            plugin.setParam(kKit, 0.0);
        }
        EXPECT_TRUE(stateHoldsKit(plugin, house)) << (fromProcess ? "from process" : "from the controller");
        EXPECT_EQ(plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), before + 1);
        // Now the first kit really is loaded, so the same choice must do nothing, whichever way it
        // was made before.
        plugin.setParam(kKit, 0.0);
        EXPECT_EQ(plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), before + 1) << "once";
    }
}

TEST(Vst3Parameters, AnOfflineRenderPlaysTheNewKitRightAfterItsChange) {
    // Renders one block on a fresh instance, so no sound carries over between runs. The kit is
    // chosen either through the controller before the start or by a change inside the block that
    // also plays the note. No messages are pumped, so a change that waits for the message loop
    // cannot reach this block.
    auto render = [](bool chooseFirst, int32_t mode) {
        PluginHost plugin;
        if (chooseFirst) plugin.setParam(kKit, 9.0 / 22.0);
        plugin.start(44100.0);
        ParamChanges changes;
        if (!chooseFirst) changes.add(kKit, 0, 9.0 / 22.0);
        EventList note;
        note.noteOn(100, 60, 1.0f);
        plugin.process(4096, &note, &changes, nullptr, mode);
        return plugin.mainLeft(4096);
    };
    const std::vector<float> newKit = render(true, V3_REALTIME);
    // In realtime mode the change is still waiting when the block is rendered, so this is the old
    // kit's sound.
    const std::vector<float> oldKit = render(false, V3_REALTIME);
    // If both kits sounded alike, the last check would hold even with the old kit playing.
    ASSERT_NE(newKit, oldKit) << "the two kits' first pads must sound different";
    // Offline, the change must take effect within the same process call, and the samples must
    // match the reference exactly, without a tolerance.
    EXPECT_EQ(render(false, V3_OFFLINE), newKit);
}
