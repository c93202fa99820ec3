/*
 * Runs the engine's life cycle, settings and main loop over SDL. hgeCreate hands out one shared,
 * counted object, and the last Release shuts it down and deletes it. System_SetState stores
 * settings in State, System_Initiate builds the window and renderer from them, and System_Start
 * then repeats events, pacing and the frame callback until one of them ends the loop. A non-null
 * renderer marks an initiated engine, and starting and shutting down depend on it.
 */
#include "platform/HGEState.h"

#include "platform/CodePage.h"
#include "platform/DisplayLoss.h"
#include "platform/FileSystem.h"
#include "platform/MonotonicClock.h"

#include <SDL_image.h>
#include <algorithm>

namespace {

HGE* s_engine { nullptr };

constexpr int kSuspendedWaitMs = 100;

}

void HGE::State::SetError(const std::string& text)
{
    error = text;
    Log(text);
}

// Opens and closes the file for each line, so no descriptor is held between calls. A file that
// can't be opened drops the line silently, and SetError can therefore log without a failure of its
// own.
void HGE::State::Log(const std::string& text)
{
    if (logFile.empty())
        return;
    int file = platform::OpenFile(logFile, platform::FileOpenMode::WriteOpenOrCreate);
    if (file == platform::kInvalidFile)
        return;
    // The file opens at position 0, so without this seek each line would overwrite the start of
    // the log.
    platform::SeekFile(file, platform::GetFileSize(file));
    std::string line = text + "\n";
    platform::WriteFile(file, line.data(), static_cast<int64_t>(line.size()));
    platform::CloseFile(file);
}

HGE* hgeCreate(int version)
{
    if (version != HGE_VERSION)
        return nullptr;
    if (!s_engine)
        s_engine = new HGE();
    // A new engine has a count of 0, so the first caller brings it to 1 and a single Release ends
    // it.
    ++s_engine->m_references;
    return s_engine;
}

HGE::HGE()
    : m_state(std::make_unique<State>())
{
}

// Defined here, where State is a complete type, because unique_ptr needs that to delete it.
HGE::~HGE() = default;

void HGE::Release()
{
    if (--m_references > 0)
        return;
    System_Shutdown();
    // System_Shutdown leaves the attached packages alone, so they last through a shutdown and a
    // new start, and go only with the engine.
    Resource_RemoveAllPacks();
    // Cleared so that the next hgeCreate builds a new engine instead of returning the deleted one.
    s_engine = nullptr;
    delete this;
}

bool HGE::System_Initiate()
{
    State& s = *m_state;
    // A second call on a running engine succeeds and changes nothing, the log included.
    if (s.renderer)
        return true;
    // Empties the log of an earlier run; Log itself only appends.
    if (!s.logFile.empty()) {
        int file = platform::OpenFile(s.logFile, platform::FileOpenMode::WriteTruncate);
        if (file != platform::kInvalidFile)
            platform::CloseFile(file);
    }
    s.Log("HGE Started (SDL2 engine layer)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        s.SetError(std::string("Can't initialize video: ") + SDL_GetError());
        return false;
    }
    // Must follow the video start, since it asks SDL for the current driver.
    platform::WatchDisplayConnection();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    Uint32 flags = s.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    int windowWidth = 0;
    int windowHeight = 0;
    s.WindowSize(0, windowWidth, windowHeight);
    std::string title = platform::CodePageToUtf8(s.title);
    s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
        windowHeight, flags);
    if (!s.window) {
        s.SetError(std::string("Can't create window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
    // Without an accelerated renderer the software one is tried before giving up.
    if (!s.renderer)
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer) {
        // The error text is taken before the cleanup calls, which could replace it.
        s.SetError(std::string("Can't create renderer: ") + SDL_GetError());
        SDL_DestroyWindow(s.window);
        // System_GetState hands this pointer out and the title setter tests it, so it must not
        // outlive the window.
        s.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // Drawing keeps to screenWidth by screenHeight units whatever the window's real size; SDL
    // scales them to it.
    SDL_RenderSetLogicalSize(s.renderer, s.screenWidth, s.screenHeight);
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
    s.ApplyCursor();
    SDL_StartTextInput();
    s.active = true;
    s.startTime = NowMilliseconds();
    s.lastFrame = s.startTime;
    s.fpsStart = s.startTime;
    s.Log("Screen: " + std::to_string(s.screenWidth) + "x" + std::to_string(s.screenHeight)
        + (s.windowed ? ", windowed" : ", full screen"));
    return true;
}

void HGE::System_Shutdown()
{
    State& s = *m_state;
    if (!s.renderer)
        return;
    // Textures belong to the renderer, and SDL frees them with it, so they are destroyed first,
    // while their pointers are still valid.
    for (auto& [handle, texture] : s.textures) {
        if (texture.texture)
            SDL_DestroyTexture(texture.texture);
        if (texture.silhouette)
            SDL_DestroyTexture(texture.silhouette);
    }
    s.textures.clear();
    SDL_StopTextInput();
    SDL_DestroyRenderer(s.renderer);
    s.renderer = nullptr;
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s.Log("Finishing..");
}

bool HGE::System_Start()
{
    State& s = *m_state;
    if (!s.renderer) {
        s.SetError("System_Start: System_Initiate wasn't called");
        return false;
    }
    if (!s.frameFunc) {
        s.SetError("System_Start: No frame function defined");
        return false;
    }
    for (;;) {
        if (!s.ProcessEvents())
            break;
        if (!s.active && !s.dontSuspend) {
            // No frame reads the keys while suspended: no change waits for one.
            s.ForgetFrameChanges();
            // With a null event pointer SDL leaves the event in its queue, so ProcessEvents still
            // gets it. The timeout makes the loop look again even when no event comes.
            SDL_WaitEventTimeout(nullptr, kSuspendedWaitMs);
            continue;
        }
        int64_t now = NowMilliseconds();
        if (s.fps > 0) {
            // At 60 frames a second the step is 1000 / 60 = 16 ms: with the last frame at 5000 and
            // now at 5010, the wait is 6 ms. A late frame gives a negative wait and runs at once.
            int64_t wait = s.lastFrame + 1000 / s.fps - now;
            if (wait > 0) {
                platform::SleepMilliseconds(wait);
                // A sleep may last longer than asked, so the clock is read again for CountFrame.
                now = NowMilliseconds();
            }
        }
        s.CountFrame(now);
        bool stop = s.frameFunc();
        // Comes after the callback, which reads this input, and before ProcessEvents gathers more.
        s.ClearFrameInput();
        if (stop)
            break;
    }
    return true;
}

std::string HGE::System_GetErrorMessage() const
{
    return m_state->error;
}

void HGE::System_Log(const std::string& text)
{
    m_state->Log(text);
}

bool HGE::System_Snapshot(const std::string& filename)
{
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!Gfx_ReadPixels(pixels, width, height))
        return false;
    // The surface uses the memory of pixels without copying it, so the vector must outlive the
    // surface. A row takes width * 4 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    bool saved = IMG_SavePNG(surface, platform::ToNativePath(filename).c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

void HGE::System_SetState(hgeBoolState state, bool value)
{
    State& s = *m_state;
    switch (state) {
    case HGE_WINDOWED:
        if (s.windowed != value) {
            s.windowed = value;
            s.ApplyWindowed();
        }
        break;
    case HGE_TEXTUREFILTER:
        // Gfx_RenderQuad compares this with the texture's scale mode at each textured quad, so a
        // change works from the next quad on.
        s.textureFilter = value;
        break;
    case HGE_USESOUND:
        s.useSound = value;
        break;
    case HGE_DONTSUSPEND:
        s.dontSuspend = value;
        break;
    case HGE_HIDEMOUSE:
        s.hideMouse = value;
        s.ApplyCursor();
        break;
    }
}

void HGE::System_SetState(hgeFuncState state, hgeCallback value)
{
    State& s = *m_state;
    switch (state) {
    case HGE_FRAMEFUNC: s.frameFunc = value; break;
    case HGE_FOCUSLOSTFUNC: s.focusLostFunc = value; break;
    case HGE_FOCUSGAINFUNC: s.focusGainFunc = value; break;
    case HGE_EXITFUNC: s.exitFunc = value; break;
    case HGE_TERMINATEFUNC: s.terminateFunc = value; break;
    }
}

void HGE::System_SetState(hgeIntState state, int value)
{
    State& s = *m_state;
    switch (state) {
    case HGE_ICON:
        s.icon = value;
        break;
    case HGE_SCREENWIDTH:
        // Fixed once the renderer exists, because its logical size was set from this value; a
        // later change is ignored. The height follows the same rule.
        if (!s.renderer)
            s.screenWidth = value;
        break;
    case HGE_SCREENHEIGHT:
        if (!s.renderer)
            s.screenHeight = value;
        break;
    case HGE_SCREENBPP:
        s.screenBpp = value;
        break;
    case HGE_FPS:
        // A negative cap becomes 0, which System_Start takes as no cap.
        s.fps = std::max(value, 0);
        break;
    }
}

void HGE::System_SetState(hgeStringState state, const std::string& value)
{
    State& s = *m_state;
    switch (state) {
    case HGE_TITLE:
        s.title = value;
        // Before initiation the title is only stored, and System_Initiate gives it to the new
        // window.
        if (s.window)
            SDL_SetWindowTitle(s.window, platform::CodePageToUtf8(value).c_str());
        break;
    case HGE_LOGFILE:
        // Only the name changes here: the next Log call opens the new file, and emptying it is
        // left to System_Initiate.
        s.logFile = value;
        break;
    }
}

bool HGE::System_GetState(hgeBoolState state) const
{
    const State& s = *m_state;
    switch (state) {
    case HGE_WINDOWED: return s.windowed;
    case HGE_TEXTUREFILTER: return s.textureFilter;
    case HGE_USESOUND: return s.useSound;
    case HGE_DONTSUSPEND: return s.dontSuspend;
    case HGE_HIDEMOUSE: return s.hideMouse;
    }
    return false;
}

hgeCallback HGE::System_GetState(hgeFuncState state) const
{
    const State& s = *m_state;
    switch (state) {
    case HGE_FRAMEFUNC: return s.frameFunc;
    case HGE_FOCUSLOSTFUNC: return s.focusLostFunc;
    case HGE_FOCUSGAINFUNC: return s.focusGainFunc;
    case HGE_EXITFUNC: return s.exitFunc;
    case HGE_TERMINATEFUNC: return s.terminateFunc;
    }
    return nullptr;
}

int HGE::System_GetState(hgeIntState state) const
{
    const State& s = *m_state;
    switch (state) {
    case HGE_ICON: return s.icon;
    case HGE_SCREENWIDTH: return s.screenWidth;
    case HGE_SCREENHEIGHT: return s.screenHeight;
    case HGE_SCREENBPP: return s.screenBpp;
    case HGE_FPS: return s.fps;
    }
    return 0;
}

std::string HGE::System_GetState(hgeStringState state) const
{
    const State& s = *m_state;
    switch (state) {
    case HGE_TITLE: return s.title;
    case HGE_LOGFILE: return s.logFile;
    }
    return {};
}

void* HGE::System_GetState(hgeHwndState) const
{
    // Null again after System_Shutdown, so a caller should not keep the handle beyond that.
    return m_state->window;
}
