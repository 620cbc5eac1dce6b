/*
 * Checks how stored WindowShade Redux preferences become a policy of gestures, and how the live
 * reader follows its preference domain. The parsing tests pass a snapshot straight to
 * `parsePolicy` and compare both the policy and the exact warnings, since a mistyped value must be
 * logged as well as resolved. The reader tests use a simulated domain and a scheduler that only
 * queues, which lets them place a disable between a change being seen and being handled.
 */
#include "minimize/interception/zelmar_vek_window_shade_preferences.h"

#include "support/sim/sim_world_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

namespace Compatibility = ZelmarVekMinimizationCompatibility;
using Compatibility::Gestures;
using Compatibility::KeyboardShortcut;
using Compatibility::Policy;
using Reader = ZelmarVekWindowShadePreferences;

// An argument left as nullopt leaves its key out of the dictionary, which is not the same as
// storing false: an event without Enabled counts as on.
PlistValue event(std::optional<PlistValue> enabled, std::optional<PlistValue> action) {
    PlistValue made = PlistValue::dictionary();
    if (enabled) {
        made.asDictionary()->set("Enabled", *enabled);
    }
    if (action) {
        made.asDictionary()->set("Action", *action);
    }
    return made;
}

PlistValue settings(std::initializer_list<PlistDictionary::Entry> entries) {
    return PlistValue::dictionary(entries);
}

// Makes an entry the reader accepts: it has a key code, a label and the Command modifier, which
// alone gives the mask 0x100000. The tests add to it or pass an odd key code to spoil just one
// property.
PlistValue hotkey(PlistValue keyCode, std::initializer_list<PlistDictionary::Entry> more = {}) {
    PlistValue made = PlistValue::dictionary({{"KeyCode", keyCode}, {"Label", "Shade"}, {"Command", true}});
    for (const auto& [key, value] : more) {
        made.asDictionary()->set(key.str(), value);
    }
    return made;
}

struct Case {
    const char* name;
    PlistDictionary snapshot;
    Policy policy;
    std::vector<std::string> lines;
};

// How far a bad value reaches depends on where it stands. A wrong top-level Enabled, Events or
// Applications costs the whole policy; a bad Hotkeys value or modifier costs Command-M and the
// shortcuts but leaves the button; a bad hotkey entry costs only itself.
TEST(WindowShadePreferencesTest, TheLenientReaderResolvesEveryMistypedValue) {
    // The flags are Command-M first, then the button. A flag is false where an enabled event gives
    // the gesture another action, known or not, and true where the event is missing or switched
    // off.
    const auto gesturesOnly = [](bool commandM, bool button, std::vector<KeyboardShortcut> shortcuts = {}) {
        return Policy{Gestures(commandM, button, shortcuts), {}};
    };
    // In the "hotkeys" case entry 0 adds Option to Command, 0x100000 + 0x80000 = 0x180000, and its
    // Minimize action sets the last field. Entries 1 to 4 are refused for a fraction, a value past
    // 16 bits, a Boolean, and a missing label. Entry 5 is switched off, so its key code of -1
    // draws no warning, and entry 6 is dropped silently. Entry 8 is still read after all of them.
    // In the modifier case, by contrast, even the good entry before the bad one is lost.
    const std::vector<Case> cases = {
        {"nothing stored", {}, Policy::all(), {}},
        {"switched off", {{"Enabled", false}, {"Applications", 3}}, Policy::all(), {}},
        {"enabled as a number",
         {{"Enabled", 1}},
         Policy::none(),
         {"WindowShade Redux preference Enabled is not a Boolean"}},
        {"no events",
         {{"DefaultSettings", settings({{"Hotkeys", PlistValue::array({hotkey(46)})}})}},
         gesturesOnly(true, true, {{46, 0x100000, false}}),
         {}},
        {"event off",
         {{"DefaultSettings", settings({{"Events", settings({{"CmdM", event(false, "WindowShade")}})}})}},
         Policy::all(),
         {}},
        {"actions",
         {{"DefaultSettings",
           settings({{"Events", settings({{"CmdM", event(std::nullopt, "Shade It")},
                                          {"MinimizeButton", event(std::nullopt, "HideApplication")}})}})}},
         gesturesOnly(false, false),
         {"WindowShade Redux preference DefaultSettings.Events.CmdM.Action has an unknown value Shade It"}},
        {"an action that is no string",
         {{"DefaultSettings", settings({{"Events", settings({{"MinimizeButton", event(true, 5)}})}})}},
         gesturesOnly(true, false),
         {"WindowShade Redux preference DefaultSettings.Events.MinimizeButton.Action is not a string"}},
        {"hotkeys",
         {{"DefaultSettings",
           settings(
               {{"Hotkeys", PlistValue::array({hotkey(46, {{"Option", true}, {"Action", "Minimize"}}), hotkey(46.5),
                                               hotkey(65536), hotkey(true), PlistValue::dictionary({{"KeyCode", 12}}),
                                               hotkey(-1, {{"Enabled", false}}), hotkey(7, {{"Shift", true}}),
                                               "not a hotkey", hotkey(12)})}})}},
         gesturesOnly(true, true, {{46, 0x180000, true}, {12, 0x100000, false}}),
         {"WindowShade Redux preference DefaultSettings.Hotkeys[1] has an invalid key code or label",
          "WindowShade Redux preference DefaultSettings.Hotkeys[2] has an invalid key code or label",
          "WindowShade Redux preference DefaultSettings.Hotkeys[3] has an invalid key code or label",
          "WindowShade Redux preference DefaultSettings.Hotkeys[4] has an invalid key code or label",
          "WindowShade Redux preference DefaultSettings.Hotkeys[7] is not a dictionary"}},
        {"an unreadable modifier ends the list",
         {{"DefaultSettings",
           settings({{"Hotkeys", PlistValue::array({hotkey(12), hotkey(46, {{"Shift", "yes"}})})}})}},
         gesturesOnly(false, true),
         {"WindowShade Redux preference DefaultSettings.Hotkeys[1].Shift is not a Boolean"}},
        {"hotkeys that are no array",
         {{"DefaultSettings", settings({{"Hotkeys", "46"}})}},
         gesturesOnly(false, true),
         {"WindowShade Redux preference DefaultSettings.Hotkeys is not an array"}},
        {"events that are no dictionary",
         {{"DefaultSettings", settings({{"Events", 1}})}},
         Policy::none(),
         {"WindowShade Redux preference DefaultSettings.Events is not a dictionary"}},
        {"applications that are no dictionary",
         {{"DefaultSettings", PlistValue::dictionary()}, {"Applications", PlistValue::array({})}},
         Policy::none(),
         {"WindowShade Redux Applications preference is not a dictionary"}},
    };
    for (const Case& c : cases) {
        // A new capture for each case, opened before parsing, keeps one case's warnings out of the
        // next. The lines are compared in order, and an empty list asserts silence, as for
        // "switched off", where the mistyped Applications value is not looked at.
        const LogCapture log;
        EXPECT_EQ(Reader::parsePolicy(c.snapshot), c.policy) << c.name;
        EXPECT_EQ(log.messages("windows"), c.lines) << c.name;
    }
}

// An application's entry replaces the defaults and does not build on them: the default turns
// Command-M off, yet Browser, which stores only a button event, has it on. An excluded application
// gets all gestures, and its mistyped Events value is passed over without a warning.
TEST(WindowShadePreferencesTest, ApplicationsTakeTheirOwnEntriesAsStored) {
    const PlistDictionary snapshot{
        {"DefaultSettings", settings({{"Events", settings({{"CmdM", event(std::nullopt, "WindowShade")}})}})},
        {"Applications",
         PlistValue::dictionary(
             {{"com.example.NOTES", settings({{"Excluded", true}, {"Events", 4}})},
              {"com.example.Browser", settings({{"Events", settings({{"MinimizeButton", event(true, "FOT")}})}})},
              {"com.example.Mail", settings({{"Excluded", "no"}})},
              {"com.example.Photos", 7}})}};
    const LogCapture log;
    const Policy policy = Reader::parsePolicy(snapshot);
    EXPECT_EQ(policy.defaultGestures, Gestures(false, true, {}));
    EXPECT_EQ(policy.applicationOverrides.at("com.example.NOTES"), Gestures::all());
    EXPECT_EQ(policy.applicationOverrides.at("com.example.Browser"), Gestures(true, false, {}));
    // An Excluded value that cannot be read gives no gestures at all, rather than being taken as
    // false.
    EXPECT_EQ(policy.applicationOverrides.at("com.example.Mail"), Gestures::none());
    EXPECT_EQ(policy.applicationOverrides.at("com.example.Photos"), Gestures::none());
    // The identifier keeps the case it was stored with, so a lookup in lowercase finds nothing.
    EXPECT_FALSE(policy.applicationOverrides.contains("com.example.notes"));
    EXPECT_EQ(log.messages("windows"),
              (std::vector<std::string>{
                  "WindowShade Redux preference Applications.com.example.Mail.Excluded is not a Boolean",
                  "WindowShade Redux preference Applications.com.example.Photos is not a dictionary"}));
}

TEST(WindowShadePreferencesTest, NestedEntriesAndUnknownHotkeyFieldsAreNotTakenForSettings) {
    // An application's entry that holds what belongs to the top level, and hotkeys with fields
    // and actions this reader does not know.
    const PlistDictionary snapshot{
        {"Applications",
         PlistValue::dictionary(
             {{"com.example.Browser",
               settings(
                   {{"Applications", PlistValue::dictionary({{"com.example.Notes", settings({{"Excluded", true}})}})},
                    {"DefaultSettings", settings({{"Events", settings({{"CmdM", event(false, "DoNothing")}})}})},
                    {"Enabled", false},
                    {"Hotkeys",
                     PlistValue::array(
                         {hotkey(46, {{"Fn", true}, {"Repeat", PlistValue::array({1, 2})}, {"Action", "Minimize"}}),
                          hotkey(12, {{"Action", "Teleport"}}),
                          hotkey(13, {{"Option", true}, {"Hotkeys", PlistValue::array({})}})})}})}})}};
    const LogCapture log;
    const Policy policy = Reader::parsePolicy(snapshot);
    EXPECT_EQ(policy.defaultGestures, Gestures::all());
    ASSERT_EQ(policy.applicationOverrides.size(), 1U) << "a nested application is no application";
    // The entry's own Enabled, DefaultSettings and Applications keys have no effect, so the
    // hotkeys survive although Enabled is false. Fn adds nothing to the mask of key 46. Key 12 is
    // kept despite its unknown action, with the last field false, and only that action is logged.
    EXPECT_EQ(policy.applicationOverrides.at("com.example.Browser"),
              Gestures(true, true, {{46, 0x100000, true}, {12, 0x100000, false}, {13, 0x180000, false}}));
    EXPECT_EQ(
        log.messages("windows"),
        std::vector<std::string>{"WindowShade Redux preference Applications.com.example.Browser.Hotkeys[1].Action "
                                 "has an unknown value Teleport"});
}

class WindowShadeReaderTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        // The base class must come first, since the lines below use the `host` and `executor` it
        // provides.
        SimWorldTest::SetUp();
        suite = host.preferences->suite(Reader::kDomain);
        reader = Reader::create(suite, executor,
                                [this](std::function<void()> work) { scheduled.push_back(std::move(work)); });
        changesHeard = reader->changed().connect([this] { ++changes; });
    }

    void runScheduled() {
        // Runs the executor first so that a change to the domain has been delivered and its work
        // queued before the queue is taken.
        executor.runUntilIdle();
        auto work = std::move(scheduled);
        scheduled.clear();
        for (auto& item : work) {
            item();
        }
    }

    std::shared_ptr<platform::PreferenceDomain> suite;
    std::shared_ptr<Reader> reader;
    std::vector<std::function<void()>> scheduled;
    int changes = 0;
    // Declared last, so it is destroyed before `changes`, which its callback writes to.
    Connection changesHeard;
};

TEST_F(WindowShadeReaderTest, TheReaderFollowsTheDomainWhileEnabled) {
    ASSERT_TRUE(suite);
    EXPECT_EQ(reader->policy(), Policy::none());
    reader->setEnabled(true);
    // Enabling twice must count as once: there is a single change, from none to all, as the domain
    // is still empty.
    reader->setEnabled(true);
    EXPECT_EQ(reader->policy(), Policy::all());
    EXPECT_EQ(changes, 1);

    suite->setValue("DefaultSettings", settings({{"Events", settings({{"MinimizeButton", event(true, "MIP")}})}}));
    runScheduled();
    EXPECT_EQ(reader->policy().defaultGestures, Gestures(true, false, {}));
    EXPECT_EQ(changes, 2);

    // A change seen before a disable and handled after it does nothing, nor one of an earlier period.
    suite->setValue("Enabled", false);
    // Delivers the change but leaves its work in `scheduled`, so that it is still waiting when the
    // reader is switched off and on again.
    executor.runUntilIdle();
    reader->setEnabled(false);
    EXPECT_EQ(reader->policy(), Policy::none());
    // Enabling reads the domain afresh and already finds Enabled stored as false, which gives all
    // gestures. The stale work run below therefore has nothing to add, and the count must not
    // move.
    reader->setEnabled(true);
    const int before = changes;
    runScheduled();
    EXPECT_EQ(changes, before);
    EXPECT_EQ(reader->policy(), Policy::all());
}

TEST_F(WindowShadeReaderTest, AnUnreadableDomainGivesNoGestures) {
    // The scheduler here throws its work away, so the warning and the empty policy must come from
    // `setEnabled` itself.
    const auto unreadable = Reader::create(nullptr, executor, [](std::function<void()>) {});
    const LogCapture log;
    unreadable->setEnabled(true);
    EXPECT_EQ(unreadable->policy(), Policy::none());
    EXPECT_EQ(log.messages("windows"), std::vector<std::string>{"Could not read WindowShade Redux preferences"});
}

} // namespace
} // namespace zelmar
