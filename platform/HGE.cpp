#include "platform/HGE.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/ImageHeader.h"
#include "platform/MonotonicClock.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <zip.h>

struct HGE::State {
    struct Texture {
        SDL_Texture* texture { nullptr };
        SDL_Texture* silhouette { nullptr }; // white with the texture's alpha, for added vertex colour
        bool silhouetteStale { true };
        std::vector<uint32_t> pixels; // ARGB copy, row pitch = width
        int width { 0 };
        int height { 0 };
        bool locked { false };
        bool lockReadOnly { true };
        SDL_Rect lockRect {};
        SDL_ScaleMode scaleMode { SDL_ScaleModeNearest };
    };

    struct Pack {
        std::string name;
        zip_t* archive { nullptr };
        std::unordered_map<std::string, zip_uint64_t> entries; // folded name -> index
    };

    hgeCallback frameFunc { nullptr };
    hgeCallback focusLostFunc { nullptr };
    hgeCallback focusGainFunc { nullptr };
    hgeCallback exitFunc { nullptr };

    int icon { 0 };
    int screenWidth { 800 };
    int screenHeight { 600 };
    int screenBpp { 32 };
    int fps { 0 };
    std::string title { "HGE" };
    std::string logFile;
    bool windowed { false };
    bool textureFilter { true };
    bool useSound { true };
    bool dontSuspend { false };
    bool hideMouse { true };

    std::string error;
    SDL_Window* window { nullptr };
    SDL_Renderer* renderer { nullptr };
    bool active { false };

    std::unordered_map<HTEXTURE, Texture> textures;
    HTEXTURE nextTexture { 1 };
    std::vector<Pack> packs;

    int64_t startTime { 0 };
    int64_t lastFrame { 0 };
    float delta { 0 };
    int framesCounted { 0 };
    int64_t fpsStart { 0 };
    int currentFps { 0 };

    std::array<bool, SDL_NUM_SCANCODES> scancodesHeld {};
    std::array<bool, 256> virtualKeysHeld {};
    std::array<bool, 256> pressedThisFrame {};
    std::array<bool, 256> releasedThisFrame {};
    int lastKey { 0 };
    int lastChar { 0 };
    int wheel { 0 };
    float mouseX { 0 };
    float mouseY { 0 };

    void SetError(const std::string& text);
    // Null, with the error set, for bytes that are no image of a known format or declare too many pixels.
    SDL_Surface* DecodeImage(const uint8_t* bytes, uint32_t length, bool tga, const std::string& name);
    void Log(const std::string& text);
    void ApplyWindowed();
    void ApplyCursor();
    Texture* FindTexture(HTEXTURE handle);
    HTEXTURE AddTexture(int width, int height, std::vector<uint32_t> pixels);
    SDL_Texture* Silhouette(Texture& texture);
    bool ProcessEvents();
    void OnKey(SDL_Scancode scancode, bool down);
    void OnButton(uint8_t button, bool down);
    void ClearFrameInput();
    void ReleaseAllKeys();
    void CountFrame(int64_t now);
};

namespace {

HGE* s_engine { nullptr };

// The original platform's virtual keys by key position (a US layout).
int VirtualKeyOf(SDL_Scancode scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return 112 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return 97 + (scancode - SDL_SCANCODE_KP_1);
    switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_NONUSHASH: return 220;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    case SDL_SCANCODE_APPLICATION: return 93;
    case SDL_SCANCODE_LCTRL: return 17;
    case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LSHIFT: return 16;
    case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LALT: return 18;
    case SDL_SCANCODE_RALT: return 18;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    default: return 0;
    }
}

// Keys whose character the original platform reports with the key itself.
int ControlCharacterOf(int virtualKey)
{
    switch (virtualKey) {
    case 8:
    case 9:
    case 13:
    case 27:
        return virtualKey;
    default:
        return 0;
    }
}

int ButtonKeyOf(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return HGEK_LBUTTON;
    case SDL_BUTTON_RIGHT: return HGEK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return HGEK_MBUTTON;
    default: return 0;
    }
}

SDL_Color ColorOf(uint32_t argb)
{
    return SDL_Color { static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
        static_cast<uint8_t>(argb >> 24) };
}

std::string FoldResourceName(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded) {
        if (c == '\\')
            c = '/';
        else
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    while (folded.compare(0, 2, "./") == 0)
        folded.erase(0, 2);
    return folded;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) != suffix[i])
            return false;
    }
    return true;
}

constexpr int kSuspendedWaitMs = 100;
constexpr uint64_t kMaxResourceSize = uint64_t { 256 } << 20;
// A package entry's buffer grows by what really inflates, not by the size its header declares.
constexpr uint64_t kPackReadChunk = uint64_t { 1 } << 20;
// Beyond these an image is refused before it is decoded: 16000x16000 alone takes gigabytes.
constexpr int64_t kMaxTextureSide = 16384;
constexpr int64_t kMaxTexturePixels = int64_t { 8192 } * 8192;

// The entry's bytes in a buffer from malloc with a terminating zero; null past the resource size limit.
// At most declared + 1 bytes are read, so that a longer entry shows.
char* ReadPackEntry(zip_file_t* entry, uint64_t declared, uint64_t& length)
{
    uint64_t wanted = std::min(declared + 1, kMaxResourceSize);
    uint64_t capacity = std::min(wanted, kPackReadChunk);
    auto* buffer = static_cast<char*>(std::malloc(capacity + 1));
    length = 0;
    while (buffer) {
        if (length == capacity) {
            if (capacity == wanted)
                break;
            capacity = std::min(capacity * 2, wanted);
            auto* grown = static_cast<char*>(std::realloc(buffer, capacity + 1));
            if (!grown)
                break;
            buffer = grown;
        }
        zip_int64_t read = zip_fread(entry, buffer + length, capacity - length);
        if (read < 0) {
            std::free(buffer);
            return nullptr;
        }
        if (read == 0) {
            buffer[length] = '\0';
            return buffer;
        }
        length += static_cast<uint64_t>(read);
    }
    std::free(buffer);
    return nullptr;
}

int64_t NowMilliseconds()
{
    return platform::ReadMonotonicClock() / platform::kNanosecondsPerMillisecond;
}

}

void HGE::State::SetError(const std::string& text)
{
    error = text;
    Log(text);
}

SDL_Surface* HGE::State::DecodeImage(const uint8_t* bytes, uint32_t length, bool tga, const std::string& name)
{
    ImageHeader header;
    if (!ReadImageHeader(bytes, length, tga, header)) {
        SetError("Can't load texture " + name + ": not an image of a known format");
        return nullptr;
    }
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxTextureSide || header.height > kMaxTextureSide
        || header.width * header.height > kMaxTexturePixels) {
        SetError("Can't load texture " + name + ": its size " + std::to_string(header.width) + "x"
            + std::to_string(header.height) + " is beyond what a texture may hold");
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(length));
    SDL_Surface* image = stream ? IMG_LoadTyped_RW(stream, 1, header.type) : nullptr;
    if (!image) {
        SetError("Can't load texture " + name + ": " + IMG_GetError());
        return nullptr;
    }
    // The decoder has the last word on the size.
    if (image->w > kMaxTextureSide || image->h > kMaxTextureSide
        || int64_t { image->w } * image->h > kMaxTexturePixels) {
        SDL_FreeSurface(image);
        SetError("Can't load texture " + name + ": it is larger than declared");
        return nullptr;
    }
    return image;
}

void HGE::State::Log(const std::string& text)
{
    if (logFile.empty())
        return;
    int file = platform::OpenFile(logFile, platform::FileOpenMode::WriteOpenOrCreate);
    if (file == platform::kInvalidFile)
        return;
    platform::SeekFile(file, platform::GetFileSize(file));
    std::string line = text + "\n";
    platform::WriteFile(file, line.data(), static_cast<int64_t>(line.size()));
    platform::CloseFile(file);
}

void HGE::State::ApplyWindowed()
{
    if (!window)
        return;
    SDL_SetWindowFullscreen(window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void HGE::State::ApplyCursor()
{
    if (window)
        SDL_ShowCursor(hideMouse ? SDL_DISABLE : SDL_ENABLE);
}

HGE::State::Texture* HGE::State::FindTexture(HTEXTURE handle)
{
    auto found = textures.find(handle);
    return found == textures.end() ? nullptr : &found->second;
}

HTEXTURE HGE::State::AddTexture(int width, int height, std::vector<uint32_t> pixels)
{
    if (!renderer) {
        SetError("Can't create texture: the engine is not initiated");
        return 0;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture) {
        SetError(std::string("Can't create texture: ") + SDL_GetError());
        return 0;
    }
    SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    HTEXTURE handle = nextTexture++;
    Texture& entry = textures[handle];
    entry.texture = texture;
    entry.pixels = std::move(pixels);
    entry.width = width;
    entry.height = height;
    return handle;
}

SDL_Texture* HGE::State::Silhouette(Texture& texture)
{
    if (!texture.silhouette) {
        texture.silhouette = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
            texture.width, texture.height);
        if (!texture.silhouette)
            return nullptr;
        SDL_SetTextureBlendMode(texture.silhouette, SDL_BLENDMODE_ADD);
        texture.silhouetteStale = true;
    }
    if (texture.silhouetteStale) {
        std::vector<uint32_t> white(texture.pixels.size());
        for (size_t i = 0; i < white.size(); ++i)
            white[i] = (texture.pixels[i] & 0xFF000000u) | 0x00FFFFFFu;
        SDL_UpdateTexture(texture.silhouette, nullptr, white.data(), texture.width * 4);
        texture.silhouetteStale = false;
    }
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture.silhouette, &mode);
    if (mode != texture.scaleMode) {
        SDL_RenderFlush(renderer);
        SDL_SetTextureScaleMode(texture.silhouette, texture.scaleMode);
    }
    return texture.silhouette;
}

void HGE::State::OnKey(SDL_Scancode scancode, bool down)
{
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return;
    bool wasHeld = scancodesHeld[scancode];
    scancodesHeld[scancode] = down;
    int key = VirtualKeyOf(scancode);
    if (key == 0)
        return;
    // Both Shift keys (and Ctrl, Alt, Enter) share one virtual key: it is held while either is.
    virtualKeysHeld[key] = false;
    for (int other = 0; other < SDL_NUM_SCANCODES; ++other) {
        if (scancodesHeld[other] && VirtualKeyOf(static_cast<SDL_Scancode>(other)) == key)
            virtualKeysHeld[key] = true;
    }
    if (down) {
        pressedThisFrame[key] = true;
        lastKey = key;
        if (int character = ControlCharacterOf(key))
            lastChar = character;
    } else if (wasHeld) {
        releasedThisFrame[key] = true;
    }
}

void HGE::State::OnButton(uint8_t button, bool down)
{
    int key = ButtonKeyOf(button);
    if (key == 0)
        return;
    virtualKeysHeld[key] = down;
    if (down) {
        pressedThisFrame[key] = true;
        lastKey = key;
    } else {
        releasedThisFrame[key] = true;
    }
}

void HGE::State::ClearFrameInput()
{
    pressedThisFrame.fill(false);
    releasedThisFrame.fill(false);
    lastKey = 0;
    lastChar = 0;
    wheel = 0;
}

void HGE::State::ReleaseAllKeys()
{
    scancodesHeld.fill(false);
    virtualKeysHeld.fill(false);
}

// Returns false when the window is to close.
bool HGE::State::ProcessEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            if (!exitFunc || exitFunc())
                return false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && active) {
                active = false;
                ReleaseAllKeys();
                if (focusLostFunc)
                    focusLostFunc();
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !active) {
                active = true;
                if (focusGainFunc)
                    focusGainFunc();
            }
            break;
        case SDL_KEYDOWN:
            OnKey(event.key.keysym.scancode, true);
            break;
        case SDL_KEYUP:
            OnKey(event.key.keysym.scancode, false);
            break;
        case SDL_TEXTINPUT: {
            platform::CodePageText text = platform::ConvertUtf8ToCodePageNumber(event.text.text, std::strlen(event.text.text),
                platform::GetProgramCodePage());
            if (text.converted && !text.text.empty())
                lastChar = static_cast<unsigned char>(text.text[0]);
            break;
        }
        case SDL_MOUSEMOTION:
            mouseX = static_cast<float>(event.motion.x);
            mouseY = static_cast<float>(event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            OnButton(event.button.button, true);
            break;
        case SDL_MOUSEBUTTONUP:
            OnButton(event.button.button, false);
            break;
        case SDL_MOUSEWHEEL:
            wheel += event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            break;
        default:
            break;
        }
    }
    return true;
}

void HGE::State::CountFrame(int64_t now)
{
    delta = static_cast<float>(now - lastFrame) / 1000.0f;
    lastFrame = now;
    ++framesCounted;
    int64_t elapsed = now - fpsStart;
    if (elapsed >= 1000) {
        currentFps = static_cast<int>(framesCounted * 1000 / elapsed);
        framesCounted = 0;
        fpsStart = now;
    }
}

HGE* hgeCreate(int version)
{
    if (version != HGE_VERSION)
        return nullptr;
    if (!s_engine)
        s_engine = new HGE();
    ++s_engine->m_references;
    return s_engine;
}

HGE::HGE()
    : m_state(std::make_unique<State>())
{
}

HGE::~HGE() = default;

void HGE::Release()
{
    if (--m_references > 0)
        return;
    System_Shutdown();
    Resource_RemoveAllPacks();
    s_engine = nullptr;
    delete this;
}

bool HGE::System_Initiate()
{
    State& s = *m_state;
    if (s.renderer)
        return true;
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
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    Uint32 flags = s.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string title = platform::CodePageToUtf8(s.title);
    s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.screenWidth,
        s.screenHeight, flags);
    if (!s.window) {
        s.SetError(std::string("Can't create window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
    if (!s.renderer)
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer) {
        s.SetError(std::string("Can't create renderer: ") + SDL_GetError());
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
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
    for (auto& [handle, texture] : s.textures) {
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
            SDL_WaitEventTimeout(nullptr, kSuspendedWaitMs);
            continue;
        }
        int64_t now = NowMilliseconds();
        if (s.fps > 0) {
            int64_t wait = s.lastFrame + 1000 / s.fps - now;
            if (wait > 0) {
                platform::SleepMilliseconds(wait);
                now = NowMilliseconds();
            }
        }
        s.CountFrame(now);
        bool stop = s.frameFunc();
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
        if (s.window)
            SDL_SetWindowTitle(s.window, platform::CodePageToUtf8(value).c_str());
        break;
    case HGE_LOGFILE:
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
    return m_state->window;
}

void* HGE::Resource_Load(const std::string& filename, uint32_t* size)
{
    State& s = *m_state;
    std::string folded = FoldResourceName(filename);
    for (State::Pack& pack : s.packs) {
        auto found = pack.entries.find(folded);
        if (found == pack.entries.end())
            continue;
        zip_stat_t info;
        if (zip_stat_index(pack.archive, found->second, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE))
            continue;
        if (info.size >= kMaxResourceSize) {
            s.SetError("Can't read resource " + filename + " from " + pack.name + ": it declares "
                + std::to_string(info.size) + " bytes");
            return nullptr;
        }
        zip_file_t* entry = zip_fopen_index(pack.archive, found->second, 0);
        if (!entry)
            continue;
        uint64_t length = 0;
        char* buffer = ReadPackEntry(entry, info.size, length);
        zip_fclose(entry);
        if (!buffer || length != info.size) {
            std::free(buffer);
            s.SetError("Can't read resource " + filename + " from " + pack.name);
            return nullptr;
        }
        if (size)
            *size = static_cast<uint32_t>(length);
        return buffer;
    }
    int file = platform::OpenFile(filename, platform::FileOpenMode::Read);
    if (file == platform::kInvalidFile) {
        s.error = "Can't find resource: " + filename;
        return nullptr;
    }
    int64_t length = platform::GetFileSize(file);
    bool fits = length >= 0 && static_cast<uint64_t>(length) < kMaxResourceSize;
    auto* buffer = fits ? static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1)) : nullptr;
    int64_t read = buffer ? platform::ReadFile(file, buffer, length) : -1;
    platform::CloseFile(file);
    if (read != length) {
        std::free(buffer);
        s.error = "Can't read resource: " + filename;
        return nullptr;
    }
    buffer[length] = '\0';
    if (size)
        *size = static_cast<uint32_t>(length);
    return buffer;
}

void HGE::Resource_Free(void* resource)
{
    std::free(resource);
}

bool HGE::Resource_AttachPack(const std::string& filename, const std::string& password)
{
    State& s = *m_state;
    for (const State::Pack& pack : s.packs) {
        if (pack.name == filename)
            return true;
    }
    int code = 0;
    zip_t* archive = zip_open(platform::ToNativePath(filename).c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        s.SetError("Can't open package " + filename + ": " + zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return false;
    }
    if (!password.empty())
        zip_set_default_password(archive, password.c_str());
    State::Pack pack;
    pack.name = filename;
    pack.archive = archive;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (name && name[0] && name[std::strlen(name) - 1] != '/')
            pack.entries.emplace(FoldResourceName(name), static_cast<zip_uint64_t>(i));
    }
    s.packs.push_back(std::move(pack));
    return true;
}

void HGE::Resource_RemovePack(const std::string& filename)
{
    auto& packs = m_state->packs;
    for (auto it = packs.begin(); it != packs.end(); ++it) {
        if (it->name == filename) {
            zip_discard(it->archive);
            packs.erase(it);
            return;
        }
    }
}

void HGE::Resource_RemoveAllPacks()
{
    for (State::Pack& pack : m_state->packs)
        zip_discard(pack.archive);
    m_state->packs.clear();
}

float HGE::Timer_GetTime() const
{
    return static_cast<float>(NowMilliseconds() - m_state->startTime) / 1000.0f;
}

float HGE::Timer_GetDelta() const
{
    return m_state->delta;
}

int HGE::Timer_GetFPS() const
{
    return m_state->currentFps;
}

void HGE::Input_GetMousePos(float* x, float* y) const
{
    if (x)
        *x = m_state->mouseX;
    if (y)
        *y = m_state->mouseY;
}

void HGE::Input_SetMousePos(float x, float y)
{
    State& s = *m_state;
    s.mouseX = x;
    s.mouseY = y;
    if (!s.window)
        return;
    int windowX = 0;
    int windowY = 0;
    SDL_RenderLogicalToWindow(s.renderer, x, y, &windowX, &windowY);
    SDL_WarpMouseInWindow(s.window, windowX, windowY);
}

int HGE::Input_GetMouseWheel() const
{
    return m_state->wheel;
}

bool HGE::Input_IsMouseOver() const
{
    return m_state->window && SDL_GetMouseFocus() == m_state->window;
}

bool HGE::Input_KeyDown(int key) const
{
    return key > 0 && key < 256 && m_state->pressedThisFrame[key];
}

bool HGE::Input_KeyUp(int key) const
{
    return key > 0 && key < 256 && m_state->releasedThisFrame[key];
}

bool HGE::Input_GetKeyState(int key) const
{
    return key > 0 && key < 256 && m_state->virtualKeysHeld[key];
}

int HGE::Input_GetKey() const
{
    return m_state->lastKey;
}

int HGE::Input_GetChar() const
{
    return m_state->lastChar;
}

bool HGE::Gfx_BeginScene(HTEXTURE target)
{
    State& s = *m_state;
    if (!s.renderer) {
        s.error = "Gfx_BeginScene: the engine is not initiated";
        return false;
    }
    if (target != 0) {
        s.error = "Gfx_BeginScene: render targets are not supported";
        return false;
    }
    return true;
}

void HGE::Gfx_EndScene()
{
    if (m_state->renderer)
        SDL_RenderPresent(m_state->renderer);
}

void HGE::Gfx_Clear(uint32_t color)
{
    State& s = *m_state;
    if (!s.renderer)
        return;
    SDL_Color c = ColorOf(color);
    SDL_SetRenderDrawColor(s.renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(s.renderer);
}

void HGE::Gfx_RenderQuad(const hgeQuad* quad)
{
    State& s = *m_state;
    if (!s.renderer || !quad)
        return;
    static const int kIndices[6] = { 0, 1, 2, 0, 2, 3 };
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const hgeVertex& v = quad->v[i];
        vertices[i].position = SDL_FPoint { v.x, v.y };
        vertices[i].color = ColorOf(v.col);
        vertices[i].tex_coord = SDL_FPoint { v.tx, v.ty };
    }
    SDL_BlendMode blend = (quad->blend & BLEND_ALPHABLEND) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD;
    State::Texture* texture = quad->tex ? s.FindTexture(quad->tex) : nullptr;
    if (!texture) {
        SDL_SetRenderDrawBlendMode(s.renderer, blend);
        SDL_RenderGeometry(s.renderer, nullptr, vertices, 4, kIndices, 6);
        return;
    }
    SDL_ScaleMode scaleMode = s.textureFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    if (texture->scaleMode != scaleMode) {
        // Quads already queued on this texture keep the mode they were drawn with.
        SDL_RenderFlush(s.renderer);
        texture->scaleMode = scaleMode;
        SDL_SetTextureScaleMode(texture->texture, scaleMode);
    }
    SDL_SetTextureBlendMode(texture->texture, blend);
    if (!(quad->blend & BLEND_COLORADD)) {
        SDL_RenderGeometry(s.renderer, texture->texture, vertices, 4, kIndices, 6);
        return;
    }
    // Added colour: the texture under white, then the vertex colour through the texture's alpha, added.
    SDL_Vertex white[4];
    for (int i = 0; i < 4; ++i) {
        white[i] = vertices[i];
        white[i].color.r = white[i].color.g = white[i].color.b = 255;
    }
    SDL_RenderGeometry(s.renderer, texture->texture, white, 4, kIndices, 6);
    if (SDL_Texture* silhouette = s.Silhouette(*texture))
        SDL_RenderGeometry(s.renderer, silhouette, vertices, 4, kIndices, 6);
}

void HGE::Gfx_SetClipping(int x, int y, int width, int height)
{
    State& s = *m_state;
    if (!s.renderer)
        return;
    if (width == 0 || height == 0) {
        SDL_RenderSetClipRect(s.renderer, nullptr);
        return;
    }
    SDL_Rect rect { x, y, width, height };
    SDL_Rect screen { 0, 0, s.screenWidth, s.screenHeight };
    SDL_Rect clipped;
    if (!SDL_IntersectRect(&rect, &screen, &clipped))
        clipped = SDL_Rect { 0, 0, 0, 0 };
    // An empty rectangle would mean "no clipping" to SDL; one pixel outside the screen clips everything away.
    if (clipped.w == 0 || clipped.h == 0)
        clipped = SDL_Rect { -1, -1, 1, 1 };
    SDL_RenderSetClipRect(s.renderer, &clipped);
}

bool HGE::Gfx_ReadPixels(std::vector<uint32_t>& pixels, int& width, int& height)
{
    State& s = *m_state;
    if (!s.renderer)
        return false;
    if (SDL_GetRendererOutputSize(s.renderer, &width, &height) != 0)
        return false;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Read the whole output, whatever clipping or logical scaling is set.
    SDL_Rect clip;
    SDL_RenderGetClipRect(s.renderer, &clip);
    bool clipped = SDL_RenderIsClipEnabled(s.renderer);
    SDL_RenderSetClipRect(s.renderer, nullptr);
    int failed = SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
    if (clipped)
        SDL_RenderSetClipRect(s.renderer, &clip);
    return failed == 0;
}

HTEXTURE HGE::Texture_Create(int width, int height)
{
    if (width <= 0 || height <= 0) {
        m_state->error = "Can't create texture of size " + std::to_string(width) + "x" + std::to_string(height);
        return 0;
    }
    return m_state->AddTexture(width, height,
        std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0));
}

HTEXTURE HGE::Texture_Load(const std::string& filename, uint32_t size)
{
    State& s = *m_state;
    void* data = nullptr;
    // Bytes in memory come in the name's own storage.
    auto length = static_cast<uint32_t>(std::min<size_t>(size, filename.size()));
    if (size == 0) {
        data = Resource_Load(filename, &length);
        if (!data)
            return 0;
    }
    const void* bytes = size == 0 ? data : filename.data();
    std::string name = size == 0 ? filename : std::string("from memory");
    SDL_Surface* image = s.DecodeImage(static_cast<const uint8_t*>(bytes), length,
        size == 0 && EndsWithNoCase(filename, ".tga"), name);
    if (data)
        Resource_Free(data);
    if (!image)
        return 0;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(image);
    if (!argb) {
        s.SetError(std::string("Can't convert texture: ") + SDL_GetError());
        return 0;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * argb->w], static_cast<const char*>(argb->pixels) + y * argb->pitch,
            static_cast<size_t>(argb->w) * 4);
    SDL_UnlockSurface(argb);
    int width = argb->w;
    int height = argb->h;
    SDL_FreeSurface(argb);
    return s.AddTexture(width, height, std::move(pixels));
}

void HGE::Texture_Free(HTEXTURE texture)
{
    State& s = *m_state;
    auto found = s.textures.find(texture);
    if (found == s.textures.end())
        return;
    SDL_DestroyTexture(found->second.texture);
    if (found->second.silhouette)
        SDL_DestroyTexture(found->second.silhouette);
    s.textures.erase(found);
}

int HGE::Texture_GetWidth(HTEXTURE texture, bool) const
{
    const State::Texture* entry = m_state->FindTexture(texture);
    return entry ? entry->width : 0;
}

int HGE::Texture_GetHeight(HTEXTURE texture, bool) const
{
    const State::Texture* entry = m_state->FindTexture(texture);
    return entry ? entry->height : 0;
}

uint32_t* HGE::Texture_Lock(HTEXTURE texture, bool readOnly, int left, int top, int width, int height)
{
    State::Texture* entry = m_state->FindTexture(texture);
    if (!entry || entry->locked)
        return nullptr;
    if (width == 0 || height == 0) {
        left = 0;
        top = 0;
        width = entry->width;
        height = entry->height;
    }
    SDL_Rect wanted { left, top, width, height };
    SDL_Rect whole { 0, 0, entry->width, entry->height };
    SDL_Rect rect;
    if (left < 0 || top < 0 || !SDL_IntersectRect(&wanted, &whole, &rect) || rect.w != width || rect.h != height) {
        m_state->error = "Can't lock texture: the region lies outside it";
        return nullptr;
    }
    entry->locked = true;
    entry->lockReadOnly = readOnly;
    entry->lockRect = rect;
    return entry->pixels.data() + static_cast<size_t>(top) * entry->width + left;
}

void HGE::Texture_Unlock(HTEXTURE texture)
{
    State::Texture* entry = m_state->FindTexture(texture);
    if (!entry || !entry->locked)
        return;
    entry->locked = false;
    if (entry->lockReadOnly)
        return;
    const SDL_Rect& rect = entry->lockRect;
    SDL_UpdateTexture(entry->texture, &rect, entry->pixels.data() + static_cast<size_t>(rect.y) * entry->width + rect.x,
        entry->width * 4);
    entry->silhouetteStale = true;
}
