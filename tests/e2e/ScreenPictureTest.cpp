#include "support/ClientProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kUsageError = 2;

// The picture program is built beside the test programs.
std::string PictureProgram()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screen_picture").string();
}

// The distinct colours of a picture's pixels, none when it cannot be read; its size goes to width and height.
std::set<uint32_t> ColoursOf(const std::string& path, int& width, int& height)
{
    std::set<uint32_t> colours;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return colours;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!surface)
        return colours;
    width = surface->w;
    height = surface->h;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels)
            + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
        colours.insert(row, row + surface->w);
    }
    SDL_FreeSurface(surface);
    return colours;
}

TEST(ScreenPicture, TheLoginPageIsPicturedAtTheWindowsSize)
{
    TempFolder home;
    const std::string picture = home / "login.png";
    ClientProcess program(home, PictureProgram());
    ASSERT_TRUE(program.Start({ "login", picture }));
    ASSERT_EQ(program.Wait(), 0) << program.ReadOutput();
    int width = 0;
    int height = 0;
    const std::set<uint32_t> colours = ColoursOf(picture, width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // Panels, buttons and the smoothed edges of their captions.
    EXPECT_GT(colours.size(), 16u);
}

// The checking run's verdicts: the lines that name a screen that failed, and its count line.
std::string Verdicts(const std::string& output)
{
    std::string verdicts;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        for (const char* mark : { "did not open", "codes that", "ended with signal", "screens open as described",
                 "clickable component without", "caption wider", "caption taller", "caption cut off",
                 "texts drawn over", "text drawn over a picture", "drawn over a hint", "two hints" }) {
            if (line.find(mark) != std::string::npos) {
                verdicts += line + "\n";
                break;
            }
        }
        start = end + 1;
    }
    return verdicts;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Every screen of the gallery, in a few parts and in both languages, opens as described, draws each icon and link
// code of its texts and shows no layout fault.
class GalleryCheck : public testing::TestWithParam<std::tuple<int, const char*>> {
public:
    static constexpr int kParts = 6;
};

TEST_P(GalleryCheck, EveryScreenOpensDrawsEveryCodeOfItsTextsAndShowsNoLayoutFault)
{
    // Each screen runs under the sanitizers in its own test; the whole gallery is the optimized build's to check,
    // in a few seconds where the sanitizer build takes minutes of processor time.
    if (kSanitized)
        GTEST_SKIP() << "the optimized build checks the gallery";
    const auto [part, language] = GetParam();
    TempFolder home;
    ClientProcess program(home, PictureProgram());
    const std::string parts = std::to_string(part) + "/" + std::to_string(kParts);
    ASSERT_TRUE(program.Start({ "--language", language, "--check", parts }));
    const int status = program.Wait();
    const std::string verdicts = Verdicts(program.ReadOutput());
    EXPECT_EQ(status, 0) << verdicts;
    EXPECT_NE(verdicts.find("screens open as described"), std::string::npos) << verdicts;
}

INSTANTIATE_TEST_SUITE_P(Parts, GalleryCheck,
    testing::Combine(testing::Range(0, GalleryCheck::kParts), testing::Values("English", "Russian")));

// A planted layout of the check's own: its screen's components, each a line of the layout.
std::string PlantedLayout(const std::vector<std::string>& components)
{
    std::string layout = "<screen><name>Planted</name><rootcomponent><name>root</name><type>panel</type>"
                         "<cursor>0</cursor><event><name>create</name><node>"
                         "<mesh width=\"600\" height=\"400\" color=\"0xFF202040\"/></node></event>";
    for (const std::string& component : components)
        layout += component;
    return layout + "</rootcomponent></screen>";
}

// A button at (x, y) with a look of the size and colour (clear for a hot spot), the caption and what else is given.
std::string Component(const std::string& name, int x, int y, int width, int height, const std::string& caption,
    const std::string& more = "", const std::string& colour = "0xFF2A5A8A")
{
    const std::string mesh = "<mesh width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height)
        + "\" color=\"" + colour + "\"/>";
    return "<component><name>" + name + "</name><width>" + std::to_string(width) + "</width><height>"
        + std::to_string(height) + "</height><event><name>create</name><node><position><x>" + std::to_string(x)
        + "</x><y>" + std::to_string(y) + "</y><z>-1</z></position>" + mesh + "</node></event>"
        + "<event><name>mousein</name><node>" + mesh + "</node></event>" + more + "<caption font=\"0\">" + caption
        + "</caption></component>";
}

std::string Label(const std::string& name, int x, int y, const std::string& caption)
{
    return "<component><name>" + name + "</name><type>label</type><cursor>0</cursor><event><name>create</name><node>"
        + "<position><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) + "</y><z>-1</z></position></node>"
        + "</event><caption font=\"0\">" + caption + "</caption></component>";
}

// A component of the given type at (x, y) that takes a click by the event, its look of the size drawn plain or, without
// a colour, nothing; what else is given goes inside.
std::string Clickable(const std::string& name, const std::string& type, const std::string& event, int x, int y,
    int width, int height, const std::string& colour = "", const std::string& more = "")
{
    const std::string size = "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
    const std::string mesh = colour.empty() ? "" : "<mesh " + size + " color=\"" + colour + "\"/>";
    return "<component><name>" + name + "</name><type>" + type + "</type><cursor>0</cursor><width>"
        + std::to_string(width) + "</width><height>" + std::to_string(height) + "</height>" + more
        + "<event><name>create</name><node><position><x>" + std::to_string(x) + "</x><y>" + std::to_string(y)
        + "</y><z>-1</z></position>" + mesh + "</node></event><event><name>" + event + "</name><node>" + mesh
        + "</node></event></component>";
}

// A label at (x, y) drawing a picture of the size from the texture, its colour (alpha) given; what else is given goes
// inside.
std::string Picture(const std::string& name, int x, int y, int size, const std::string& colour = "0xFFFFFFFF",
    const std::string& more = "")
{
    return "<component><name>" + name + "</name><type>label</type><cursor>0</cursor><event><name>create</name><node>"
        + "<position><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) + "</y><z>-1</z></position>"
        + "<texture>/-gui/art/award_slot.png</texture><mesh width=\"" + std::to_string(size) + "\" height=\""
        + std::to_string(size) + "\" color=\"" + colour + "\"/></node></event>" + more + "</component>";
}

// A list of the size at (x, y) with its lines.
std::string List(const std::string& name, int x, int y, int width, int height, const std::vector<std::string>& lines)
{
    std::string list = "<list name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\""
        + std::to_string(height) + "\" font=\"0\"><position><x>" + std::to_string(x) + "</x><y>" + std::to_string(y)
        + "</y><z>-1</z></position>";
    for (const std::string& line : lines)
        list += "<item>" + line + "</item>";
    return list + "</list>";
}

// A plate at (x, y) of the size with the look given, on its own layer when one is given: no button, no caption.
std::string Plate(const std::string& name, int x, int y, int width, int height, const std::string& look,
    const std::string& more = "")
{
    return "<component><name>" + name + "</name><type>label</type><cursor>0</cursor><width>" + std::to_string(width)
        + "</width><height>" + std::to_string(height) + "</height>" + more + "<event><name>create</name><node>"
        + "<position><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) + "</y><z>-1</z></position>" + look
        + "<mesh width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"/></node></event>"
        + "</component>";
}

// Each rule of the check fails its planted layout, naming the layout, the rule and the component; beside each fault
// stands what the rule must let pass: a captioned button, a button with a picture, a clear hot spot over a picture,
// a caption beside its tick box, texts side by side and on lines one under the other, a tick box's icon taller than
// its box but not its picture, a backdrop that takes a click under the texts laid on it, a label whose click is
// switched off, a list that shows a line half and the next one not at all while it can be scrolled down to them,
// the button of a grid's selected row kept out of sight while no row is selected, a caption on its own button's
// picture, a number laid wholly on an icon, a label half on the picture it lies on, a label over a faint picture and
// one hidden under an opaque panel that carries a picture.
TEST(ScreenPicture, TheCheckNamesEachLayoutFaultOfAPlantedLayout)
{
    const std::string fine = Component("captioned", -200, -150, 96, 22, "Options")
        + Component("pictured", -80, -150, 40, 40, "",
            "<component><name>icon</name><type>label</type><cursor>0</cursor><event><name>create</name><node>"
            "<mesh width=\"16\" height=\"16\" color=\"0xFFE0C040\"/></node></event></component>")
        + "<component><name>machine</name><type>label</type><cursor>0</cursor><event><name>create</name><node>"
          "<position><x>150</x><y>-150</y><z>-1</z></position><texture>/-gui/art/award_slot.png</texture>"
          "<mesh width=\"40\" height=\"40\"/></node></event></component>"
        + Component("lever", 150, -150, 40, 40, "", "", "0x00000000")
        + Component("tickbox", 0, -150, 16, 16, "", Label("tickcaption", 50, 0, "Show hints"))
        + Label("left", -200, -100, "Harbour") + Label("right", -100, -100, "Online: 3")
        + Label("upper", -200, -60, "First line") + Label("lower", -200, -45, "Second line")
        + Component("checkbox", -250, 150, 24, 20, "#{checkbox}")
        + List("longlist", -130, 150, 100, 36, { "One", "Two", "Three", "Four", "Five" })
        + Clickable("backdrop", "panel", "click", 60, 150, 160, 50, "0xFF303850") + Label("result", 60, 150, "Won")
        + Clickable("switchedoff", "label", "click", 220, 150, 60, 20, "", "<enabled>0</enabled>")
        + "<grid name=\"rows\" type=\"1\" width=\"100\" height=\"40\" selectable=\"1\"><position><x>150</x><y>-60</y>"
          "<z>-1</z></position>"
        + Component("rowbutton", 0, 0, 40, 18, "Open") + "</grid>"
        + "<component><name>artbutton</name><width>110</width><height>22</height><event><name>create</name><node>"
          "<position><x>-200</x><y>40</y><z>-1</z></position><texture>/-gui/art/storage_button_110x22.png</texture>"
          "<mesh width=\"110\" height=\"22\"/></node></event><event><name>click</name></event>"
          "<caption font=\"0\">Drop points</caption></component>"
        + Picture("badged", 0, 40, 40) + Label("badge", 0, 40, "7")
        + Picture("card", -100, 100, 40, "0xFFFFFFFF", Label("cardname", 20, 0, "Card name"))
        + Picture("faint", 100, 40, 40, "0x60FFFFFF") + Label("overfaint", 100, 40, "Shade under the text")
        + Label("covered", 230, 60, "Under the panel")
        + "<component><name>cover</name><type>panel</type><cursor>0</cursor><event><name>create</name><node>"
          "<position><x>230</x><y>60</y><z>-6</z></position><mesh width=\"140\" height=\"40\" color=\"0xFF303030\"/>"
          "</node></event>"
        + Picture("coverart", 0, 0, 30) + "</component>";
    const struct {
        const char* file;
        std::string layout;
        std::vector<const char*> findings;
    } cases[] = {
        { "fine.xml", PlantedLayout({ fine }), {} },
        { "blank.xml", PlantedLayout({ fine, Component("blankbutton", 100, 100, 96, 22, "") }),
            { "blank.xml: clickable component without a caption or a picture: Planted/root/blankbutton: 96 x 22 px" } },
        // Its caption takes the look's clear colour too.
        { "clear.xml", PlantedLayout({ fine, Component("clearbox", 100, 100, 40, 32, "Male", "", "0x00000000") }),
            { "clear.xml: clickable component without a caption or a picture: Planted/root/clearbox: 40 x 32 px, "
              "clear" } },
        { "label.xml", PlantedLayout({ fine, Clickable("blanklabel", "label", "click", 100, 100, 60, 20) }),
            { "label.xml: clickable component without a caption or a picture: Planted/root/blanklabel: 60 x 20 px, "
              "clear" } },
        { "pressed.xml",
            PlantedLayout(
                { fine, Clickable("pressplate", "panel", "mouseleftpressed", 100, 100, 60, 20, "0xFF2A5A8A") }),
            { "pressed.xml: clickable component without a caption or a picture: Planted/root/pressplate: 60 x 20 "
              "px" } },
        { "wide.xml", PlantedLayout({ fine, Component("narrowbutton", 100, 100, 40, 22, "Player information") }),
            { "wide.xml: caption wider than its component: Planted/root/narrowbutton: \"Player information\" is "
              "drawn" } },
        { "tall.xml", PlantedLayout({ fine, Component("flatbutton", 100, 100, 96, 4, "Options") }),
            { "tall.xml: caption taller than its component: Planted/root/flatbutton: \"Options\" is drawn" } },
        // A line too long for its list is wider than the line and cut by the list, which does not scroll sideways.
        { "cut.xml", PlantedLayout({ fine, List("narrowlist", 100, 100, 60, 40, { "A line far too long" }) }),
            { "cut.xml: caption wider than its component: Planted/root/narrowlist_root/narrowlist_cliproot/"
              "narrowlist_lineroot/narrowlist_line0: \"A line far too long\" is drawn",
                "cut.xml: caption cut off by an enclosing component: Planted/root/narrowlist_root/narrowlist_cliproot/"
                "narrowlist_lineroot/narrowlist_line0: \"A line far too long\", " } },
        // The button's look is drawn aside of its node, where its caption is not.
        { "outside.xml",
            PlantedLayout({ fine,
                "<component><name>strayed</name><width>40</width><height>20</height><event><name>create</name><node>"
                "<position><x>100</x><y>100</y><z>-1</z></position><mesh width=\"40\" height=\"20\" anchorx=\"100\" "
                "color=\"0xFF2A5A8A\"/></node></event><caption font=\"0\">Go</caption></component>" }),
            { "outside.xml: caption cut off by an enclosing component: Planted/root/strayed: \"Go\", " } },
        { "overlap.xml",
            PlantedLayout({ fine, Label("first", 100, 100, "Weapons"), Label("second", 110, 102, "Armour") }),
            { "overlap.xml: texts drawn over each other: Planted/root/first: \"Weapons\" and \"Armour\" of "
              "Planted/root/second share" } },
        // The mouse rests in the middle of the window, on a plate with a hint: its hint shows beside the pointer. A
        // component's own layer above the hint's, taken with its look when the mouse comes in, draws it over the hint.
        { "hint.xml", PlantedLayout({ fine, Plate("hinted", 0, 0, 40, 40, "", "<hint>Planted hint</hint>") }), {} },
        { "coveredhint.xml",
            PlantedLayout({ fine, Plate("hinted", 0, 0, 40, 40, "", "<hint>Planted hint</hint>"),
                Plate("cover", 30, 30, 80, 80, "<texture>/-gui/art/award_slot.png</texture>",
                    "<layer>150</layer><event><name>mousein</name><node><texture>/-gui/art/award_slot.png</texture>"
                    "<mesh width=\"80\" height=\"80\"/></node></event>") }),
            { "coveredhint.xml: component drawn over a hint: Planted/root/cover: drawn over the hint of cursor" } },
        // A panel drawn with the hint box's picture is a hint of the screen's own.
        { "twohints.xml",
            PlantedLayout({ fine, Plate("hinted", 0, 0, 40, 40, "", "<hint>Planted hint</hint>"),
                Plate("panelhint", -200, 100, 120, 40, "<texture>/-gui/art/hint_box.png</texture>") }),
            { "twohints.xml: two hints shown at once: " } },
        // The icon is drawn over the start of the name as the name would be over it.
        { "overpicture.xml",
            PlantedLayout({ fine, Picture("skillicon", 60, 100, 24), Label("skillname", 100, 100, "Submachine guns:") }),
            { "overpicture.xml: text drawn over a picture: Planted/root/skillname: \"Submachine guns:\" and a picture "
              "of Planted/root/skillicon share" } },
    };
    TempFolder home;
    std::vector<std::string> arguments = { "--check-layout" };
    for (const auto& planted : cases) {
        std::ofstream(home / planted.file) << planted.layout;
        arguments.push_back(home / planted.file);
    }
    ClientProcess program(home, PictureProgram());
    ASSERT_TRUE(program.Start(arguments));
    EXPECT_EQ(program.Wait(), 1);
    const std::string output = program.ReadOutput();
    for (const auto& planted : cases) {
        // Each layout's findings: exactly the planted ones, in the order of the check.
        std::vector<std::string> found;
        for (size_t at = output.find(std::string(": ") + planted.file + ": "); at != std::string::npos;
             at = output.find(std::string(": ") + planted.file + ": ", at + 1))
            found.push_back(output.substr(at + 2, output.find('\n', at) - at - 2));
        ASSERT_EQ(found.size(), planted.findings.size()) << planted.file << "\n" << output;
        for (size_t index = 0; index < found.size(); ++index)
            EXPECT_EQ(found[index].rfind(planted.findings[index], 0), 0u) << found[index];
    }
}

TEST(ScreenPicture, AnUnknownScreenIsAUsageError)
{
    TempFolder home;
    ClientProcess program(home, PictureProgram());
    ASSERT_TRUE(program.Start({ "no-such-screen", home / "x.png" }));
    EXPECT_EQ(program.Wait(), kUsageError);
    EXPECT_NE(program.ReadOutput().find("no screen named no-such-screen"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home / "x.png"));
}

}
