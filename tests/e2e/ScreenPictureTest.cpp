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
                 "button without", "caption wider", "texts drawn over", "drawn over a hint", "two hints" }) {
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
// a caption beside its tick box, texts side by side and on lines one under the other.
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
        + Label("upper", -200, -60, "First line") + Label("lower", -200, -45, "Second line");
    const struct {
        const char* file;
        std::string layout;
        const char* finding;
    } cases[] = {
        { "fine.xml", PlantedLayout({ fine }), nullptr },
        { "blank.xml", PlantedLayout({ fine, Component("blankbutton", 100, 100, 96, 22, "") }),
            "blank.xml: button without a caption or a picture: Planted/root/blankbutton: 96 x 22 px" },
        // Its caption takes the look's clear colour too.
        { "clear.xml", PlantedLayout({ fine, Component("clearbox", 100, 100, 40, 32, "Male", "", "0x00000000") }),
            "clear.xml: button without a caption or a picture: Planted/root/clearbox: 40 x 32 px, clear" },
        { "wide.xml", PlantedLayout({ fine, Component("narrowbutton", 100, 100, 40, 22, "Player information") }),
            "wide.xml: caption wider than its component: Planted/root/narrowbutton: \"Player information\" is drawn" },
        { "overlap.xml",
            PlantedLayout({ fine, Label("first", 100, 100, "Weapons"), Label("second", 110, 102, "Armour") }),
            "overlap.xml: texts drawn over each other: Planted/root/first: \"Weapons\" and \"Armour\" of "
            "Planted/root/second share" },
        // The mouse rests in the middle of the window, on a plate with a hint: its hint shows beside the pointer. A
        // component's own layer above the hint's, taken with its look when the mouse comes in, draws it over the hint.
        { "hint.xml", PlantedLayout({ fine, Plate("hinted", 0, 0, 40, 40, "", "<hint>Planted hint</hint>") }),
            nullptr },
        { "coveredhint.xml",
            PlantedLayout({ fine, Plate("hinted", 0, 0, 40, 40, "", "<hint>Planted hint</hint>"),
                Plate("cover", 30, 30, 80, 80, "<texture>/-gui/art/award_slot.png</texture>",
                    "<layer>150</layer><event><name>mousein</name><node><texture>/-gui/art/award_slot.png</texture>"
                    "<mesh width=\"80\" height=\"80\"/></node></event>") }),
            "coveredhint.xml: component drawn over a hint: Planted/root/cover: drawn over the hint of cursor" },
        // A panel drawn with the hint box's picture is a hint of the screen's own.
        { "twohints.xml",
            PlantedLayout({ fine, Plate("hinted", 0, 0, 40, 40, "", "<hint>Planted hint</hint>"),
                Plate("panelhint", -200, 100, 120, 40, "<texture>/-gui/art/hint_box.png</texture>") }),
            "twohints.xml: two hints shown at once: " },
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
        // Each layout's findings: exactly the planted one.
        std::vector<std::string> found;
        for (size_t at = output.find(std::string(": ") + planted.file + ": "); at != std::string::npos;
             at = output.find(std::string(": ") + planted.file + ": ", at + 1))
            found.push_back(output.substr(at + 2, output.find('\n', at) - at - 2));
        if (!planted.finding) {
            EXPECT_TRUE(found.empty()) << planted.file << "\n" << output;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << planted.file << "\n" << output;
        EXPECT_EQ(found[0].rfind(planted.finding, 0), 0u) << found[0];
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
