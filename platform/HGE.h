#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The 2D engine: window, main loop, textured quads, textures, resource packages, input and frame timing,
// on SDL2. Reached only through the interface that hgeCreate returns.

inline constexpr int HGE_VERSION = 0x154;

using HTEXTURE = uint32_t;
using hgeCallback = bool (*)();

enum hgeFuncState {
    HGE_FRAMEFUNC = 1,
    HGE_FOCUSLOSTFUNC = 2,
    HGE_FOCUSGAINFUNC = 3,
    HGE_EXITFUNC = 4, // the window is closed
    HGE_TERMINATEFUNC = 5, // a termination signal (SIGTERM, SIGINT); the exit function when not set
};

enum hgeIntState {
    HGE_ICON = 6, // a resource id of the executable; Linux windows keep the desktop's icon
    HGE_SCREENWIDTH = 8,
    HGE_SCREENHEIGHT = 9,
    HGE_SCREENBPP = 10,
    HGE_FPS = 23, // frame cap, 0 for none
};

enum hgeStringState {
    HGE_TITLE = 7,
    HGE_LOGFILE = 16,
};

enum hgeBoolState {
    HGE_WINDOWED = 11,
    HGE_TEXTUREFILTER = 13,
    HGE_USESOUND = 18,
    HGE_DONTSUSPEND = 24,
    HGE_HIDEMOUSE = 25,
};

enum hgeHwndState {
    HGE_HWND = 26,
};

// Blend flags of a quad.
inline constexpr int BLEND_COLORADD = 1; // vertex colour added to the texture's (clear: multiplied)
inline constexpr int BLEND_ALPHABLEND = 2; // alpha blending (clear: additive)
inline constexpr int BLEND_ZWRITE = 4;
inline constexpr int BLEND_DEFAULT = BLEND_ALPHABLEND;

// Mouse buttons read with Input_GetKeyState, numbered among the virtual keys.
inline constexpr int HGEK_LBUTTON = 1;
inline constexpr int HGEK_RBUTTON = 2;
inline constexpr int HGEK_MBUTTON = 4;

struct hgeVertex {
    float x { 0 };
    float y { 0 };
    float z { 0.5f };
    uint32_t col { 0xFFFFFFFF }; // ARGB
    float tx { 0 };
    float ty { 0 };
};

// Vertices top-left, top-right, bottom-right, bottom-left.
struct hgeQuad {
    hgeVertex v[4];
    HTEXTURE tex { 0 };
    int blend { BLEND_DEFAULT };
};

class HGE {
public:
    void Release();

    bool System_Initiate();
    void System_Shutdown();
    // Runs the main loop until the frame callback returns true or the exit callback agrees to close.
    bool System_Start();
    std::string System_GetErrorMessage() const;
    void System_Log(const std::string& text);
    // Saves the last drawn frame as a PNG file.
    bool System_Snapshot(const std::string& filename);

    void System_SetState(hgeBoolState state, bool value);
    void System_SetState(hgeFuncState state, hgeCallback value);
    void System_SetState(hgeIntState state, int value);
    void System_SetState(hgeStringState state, const std::string& value);
    bool System_GetState(hgeBoolState state) const;
    hgeCallback System_GetState(hgeFuncState state) const;
    int System_GetState(hgeIntState state) const;
    std::string System_GetState(hgeStringState state) const;
    // An opaque window handle, null before System_Initiate.
    void* System_GetState(hgeHwndState state) const;

    // Looks in the attached packages in attach order, then on the disk. The buffer goes back through Resource_Free.
    void* Resource_Load(const std::string& filename, uint32_t* size = nullptr);
    void Resource_Free(void* resource);
    // Packages are ZIP archives; a name in them is a path from the working folder, compared without regard
    // to letter case or to the kind of separator.
    bool Resource_AttachPack(const std::string& filename, const std::string& password = {});
    void Resource_RemovePack(const std::string& filename);
    void Resource_RemoveAllPacks();

    // Seconds since System_Initiate, seconds of the last frame, frames in the last second.
    float Timer_GetTime() const;
    float Timer_GetDelta() const;
    int Timer_GetFPS() const;

    void Input_GetMousePos(float* x, float* y) const;
    void Input_SetMousePos(float x, float y);
    int Input_GetMouseWheel() const;
    bool Input_IsMouseOver() const;
    // Keys are virtual-key codes: letters and digits as their capital ASCII, the rest as platform/KeyMap.cpp maps them.
    bool Input_KeyDown(int key) const;
    bool Input_KeyUp(int key) const;
    bool Input_GetKeyState(int key) const;
    // Whether any virtual key, a mouse button included, is held.
    bool Input_IsAnyKeyHeld() const;
    int Input_GetKey() const;
    // The next character typed in this frame in the program's code page, or 0 when all have been taken.
    int Input_GetChar();

    bool Gfx_BeginScene(HTEXTURE target = 0);
    void Gfx_EndScene();
    void Gfx_Clear(uint32_t color);
    void Gfx_RenderQuad(const hgeQuad* quad);
    // While set, every quad handed to Gfx_RenderQuad is also appended there; null stops. For measurements.
    void Gfx_RecordQuads(std::vector<hgeQuad>* into);
    // All zero: the whole screen.
    void Gfx_SetClipping(int x = 0, int y = 0, int width = 0, int height = 0);
    // The pixels drawn so far in this frame (or the last presented one), ARGB, row by row.
    bool Gfx_ReadPixels(std::vector<uint32_t>& pixels, int& width, int& height);

    HTEXTURE Texture_Create(int width, int height);
    // With a size, filename holds the image file's bytes instead of its name.
    HTEXTURE Texture_Load(const std::string& filename, uint32_t size = 0);
    void Texture_Free(HTEXTURE texture);
    // Textures are the size of their image, so both forms give the same value.
    int Texture_GetWidth(HTEXTURE texture, bool original = false) const;
    int Texture_GetHeight(HTEXTURE texture, bool original = false) const;
    // Memory of ARGB pixels, row pitch the texture width, pointing at (left, top); 0 width or height: the whole texture.
    uint32_t* Texture_Lock(HTEXTURE texture, bool readOnly = true, int left = 0, int top = 0, int width = 0, int height = 0);
    void Texture_Unlock(HTEXTURE texture);

    struct State;

private:
    friend HGE* hgeCreate(int version);
    HGE();
    ~HGE();

    std::unique_ptr<State> m_state;
    int m_references { 0 };
};

// Every call gives the one engine with one more reference; null for another interface version.
HGE* hgeCreate(int version);
