#include "support/ClientProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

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
        for (const char* mark : { "did not open", "codes that", "ended with signal", "screens open as described" }) {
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

// Every screen of the gallery, in a few parts, opens as described and draws each icon and link code of its texts.
class GalleryCheck : public testing::TestWithParam<int> {
public:
    static constexpr int kParts = 6;
};

TEST_P(GalleryCheck, EveryScreenOpensAndDrawsEveryCodeOfItsTexts)
{
    // Each screen runs under the sanitizers in its own test; the whole gallery is the optimized build's to check,
    // in a few seconds where the sanitizer build takes two minutes of processor time.
    if (kSanitized)
        GTEST_SKIP() << "the optimized build checks the gallery";
    TempFolder home;
    ClientProcess program(home, PictureProgram());
    ASSERT_TRUE(program.Start({ "--check", std::to_string(GetParam()) + "/" + std::to_string(kParts) }));
    const int status = program.Wait();
    const std::string verdicts = Verdicts(program.ReadOutput());
    EXPECT_EQ(status, 0) << verdicts;
    EXPECT_NE(verdicts.find("screens open as described"), std::string::npos) << verdicts;
}

INSTANTIATE_TEST_SUITE_P(Parts, GalleryCheck, testing::Range(0, GalleryCheck::kParts));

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
