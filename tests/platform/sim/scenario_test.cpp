/*
 * Feeds JSON text to Scenario::parse and checks both sides of the Expected it returns: the filled
 * Scenario on success, or an Error whose description names the faulty member. The good documents
 * run from the built-in default through an empty object to ones that fill in windows,
 * accessibility, permissions, keyboard, dock menu, background and preferences. The bad ones sit in
 * a single table, and each is matched by a fragment of its error text. Nothing is shared between
 * the tests, so they can run in any order.
 */
#include "platform/sim/scenario.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

TEST(Scenario, TheBuiltInDefaultDescribesOneDisplayADockAndApplications) {
    const Expected<Scenario, Error> parsed = Scenario::parse(defaultScenarioText());
    // An ASSERT rather than an EXPECT, because the dereference below needs a value; on failure the
    // parser's own description is printed.
    ASSERT_TRUE(parsed.has_value()) << parsed.error().description;
    const Scenario& scenario = *parsed;
    // Guards the index on the next line, which would read past the end of an empty list.
    ASSERT_EQ(scenario.displays.size(), 1u);
    EXPECT_EQ(scenario.displays[0].frame, Rect(0, 0, 1440, 900));
    EXPECT_EQ(scenario.dock.orientation, DockEdge::bottom);
    // A lower bound, so the default may gain applications without touching this test, whereas
    // dropping below six fails it.
    EXPECT_GE(scenario.applications.size(), 6u);
    EXPECT_EQ(scenario.osVersion, kDefaultOSVersion);
}

TEST(Scenario, EveryMemberIsOptional) {
    const Expected<Scenario, Error> parsed = Scenario::parse("{}");
    ASSERT_TRUE(parsed.has_value());
    // Whole-object equality ties the parser's defaults to those of a default-constructed Scenario.
    // A default changed in one place alone fails here.
    EXPECT_EQ(*parsed, Scenario());
}

TEST(Scenario, MistakesAreRefusedWithTheMembersPath) {
    // Each pair is a document and the text its error must contain. The path starts at $ for the
    // root, adds .name for a member and [n] for a list entry counted from zero: in
    // ["com.apple.finder", 3] the number is the second entry, hence $.running[1]. Limits are
    // tested just outside the range, with counts of 0 and 100001 against 1 to 100000.
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {R"({"dispalys": []})", "$.dispalys is not known"},
        {R"({"dock": {"orientation": "top"}})", "$.dock.orientation is not bottom, left or right"},
        {R"({"displays": [{"id": 1, "frame": [0, 0, 100]}]})", "$.displays[0].frame is not a list of x, y"},
        {R"({"displays": [{"id": 0, "frame": [0, 0, 10, 10]}]})", "$.displays[0].id must be a display number"},
        {R"({"displays": [{"id": 1, "frame": [0, 0, 10, 10], "scale": "2"}]})", "$.displays[0].scale is not a number"},
        {R"({"running": ["com.apple.finder", 3]})", "$.running[1] is not a text"},
        {R"({"user": "../root"})", "$.user is not a valid user name"},
        {R"({"preferences": {"../x": {}}})", "$.preferences.../x is not a preference domain name"},
        {R"({"appearance": {"accentColor": "teal"}})", "$.appearance.accentColor is not an accent colour name"},
        {R"({"windows": [{"frame": [0, 0, 10, 10]}]})", "$.windows[0].app is missing"},
        {R"({"windows": [{"app": "a", "frame": [0, 0, 10, 10], "color": "red"}]})",
         "$.windows[0].color is not a colour"},
        {R"({"windows": [{"app": "a", "frame": [0, 0, 10, 10], "picture": "../../x.png"}]})",
         "$.windows[0].picture is not a file name in the application's resources"},
        {R"({"windows": [{"app": "a", "frame": [0, 0, 10, 10], "style": "round"}]})",
         "$.windows[0].style is not standard, utility or borderless"},
        {R"({"windows": [{"app": "a", "frame": [0, 0, 10, 10], "count": 0}]})",
         "$.windows[0].count is not a number of windows from 1 to 100000"},
        {R"({"windows": [{"app": "a", "frame": [0, 0, 10, 10], "count": 100001}]})",
         "$.windows[0].count is not a number of windows from 1 to 100000"},
        {R"({"accessibility": {"a": {"latency": -1}}})", "$.accessibility.a.latency is not a number of seconds"},
        {R"({"accessibility": {"a": {"hang": true}}})", "$.accessibility.a.hang is not known"},
        {R"({"accessibility": ["a"]})", "$.accessibility is not an object"},
        {R"({"permissions": {"camera": "granted"}})", "$.permissions.camera is not accessibility"},
        {R"({"permissions": {"automation": "maybe"}})", "$.permissions.automation is not granted, denied"},
        {R"({"keyboard": {"layout": "Colemak"}})", "$.keyboard.layout is not US, AZERTY or Dvorak"},
        {R"({"keyboard": {"type": 300}})", "$.keyboard.type is not a keyboard type"},
        {R"({"dock": {"menu": {"stopItem": "greyed"}}})", "$.dock.menu.stopItem is not enabled, missing, disabled"},
        {R"({"dock": {"menu": {"latency": -0.5}}})", "$.dock.menu.latency is not a number of seconds"},
        {R"({"dock": {"menu": {"late": true}}})", "$.dock.menu.late is not known"},
        {R"({"background": "com.example.Music"})", "$.background is not a list"},
    };
    // A new rule in the parser needs only a new row above.
    for (const auto& [json, message] : cases) {
        const Expected<Scenario, Error> parsed = Scenario::parse(json);
        // A document accepted by mistake ends the test here, since error() below has meaning only
        // when there is no value. The JSON is printed to tell which row it was.
        ASSERT_FALSE(parsed.has_value()) << json;
        // A substring search, so the description may say more around the fragment; the wording
        // inside the fragment is pinned.
        EXPECT_NE(parsed.error().description.find(message), std::string::npos) << parsed.error().description;
    }
    // Text that is not JSON at all is refused through the same Expected; its message is left open.
    EXPECT_FALSE(Scenario::parse("{ not json").has_value());
}

TEST(Scenario, WindowsPermissionsAndTheKeyboardAreRead) {
    const Expected<Scenario, Error> parsed = Scenario::parse(R"({
        "windows": [{"app": "com.example.Notes", "frame": [120, 300, 640, 420], "title": "Groceries",
                     "color": "#FFF6c8", "picture": "Groceries.png", "style": "utility", "subrole": "AXDialog",
                     "minimized": true, "count": 3}],
        "accessibility": {"com.example.Notes": {"latency": 0.25}, "com.example.Mail": {"hung": true}},
        "permissions": {"screenRecording": "notDetermined", "accessibility": "denied"},
        "keyboard": {"layout": "AZERTY", "type": 41}})");
    ASSERT_TRUE(parsed.has_value()) << parsed.error().description;
    ASSERT_EQ(parsed->windows.size(), 1u);
    // Hex digits of either case are read, so "#FFF6c8" becomes 0xFFF6C8. The count of 3 stays a
    // field of one ScenarioWindow: parsing does not expand it into three entries, as the size of 1
    // above shows.
    EXPECT_EQ(parsed->windows[0], (ScenarioWindow{"com.example.Notes", Rect(120, 300, 640, 420), "Groceries", 0xFFF6C8,
                                                  "Groceries.png", ScenarioWindowStyle::utility, "AXDialog", true, 3}));
    // Entries keep the order of the document, Notes before Mail, which sorting by name would
    // reverse. A member left out takes its default: hung is false for Notes and latency is 0 for
    // Mail.
    EXPECT_EQ(parsed->accessibility,
              (std::vector<ScenarioAccessibility>{{"com.example.Notes", 0.25, false}, {"com.example.Mail", 0, true}}));
    // The states are kept as plain text, again in document order rather than sorted by name.
    EXPECT_EQ(parsed->permissions, (std::vector<std::pair<std::string, std::string>>{
                                       {"screenRecording", "notDetermined"}, {"accessibility", "denied"}}));
    EXPECT_EQ(parsed->keyboard, (ScenarioKeyboard{"AZERTY", 41}));
}

TEST(Scenario, TheDocksMenusAndApplicationsRunningInTheBackgroundAreRead) {
    const Expected<Scenario, Error> parsed = Scenario::parse(R"({
        "dock": {"menu": {"latency": 0.2, "opens": false, "helper": true, "stopItem": "twice"}},
        "background": ["com.example.Music"]})");
    ASSERT_TRUE(parsed.has_value()) << parsed.error().description;
    // Every value here is given in the document, so the comparison covers all four members at
    // once.
    EXPECT_EQ(parsed->dock.menu, (ScenarioDockMenu{0.2, false, true, ScenarioDockStopItem::twice}));
    EXPECT_EQ(parsed->background, std::vector<std::string>{"com.example.Music"});
    // With no dock member at all, the menu equals a default-constructed ScenarioDockMenu.
    EXPECT_EQ(Scenario::parse("{}")->dock.menu, ScenarioDockMenu{});
}

TEST(Scenario, PreferencesKeepTheirJsonKinds) {
    const Expected<Scenario, Error> parsed =
        Scenario::parse(R"({"preferences": {"com.apple.finder": {"_FXSortFoldersFirst": true, "count": 1}}})");
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->preferences.size(), 1u);
    // Binds by reference into parsed, which lives to the end of the test.
    const auto& [domain, values] = parsed->preferences[0];
    EXPECT_EQ(domain, "com.apple.finder");
    // The JSON true must stay a boolean and the 1 below an integer; a parser that folded both into
    // one numeric kind would fail one of these two checks.
    EXPECT_TRUE(values.find("_FXSortFoldersFirst")->isBoolean());
    EXPECT_TRUE(values.find("count")->isInteger());
}

} // namespace
} // namespace zelmar::platform::sim
