#pragma once

#include "platform/HGE.h"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include <zip.h>

// The engine's state behind HGE's face, shared by the files that implement it.
struct HGE::State {
    struct Texture {
        // Made on the first draw, from the pixels: a texture that is never drawn costs the renderer nothing.
        SDL_Texture* texture { nullptr };
        bool refused { false };
        SDL_Texture* silhouette { nullptr }; // white with the texture's alpha, for added vertex colour
        bool silhouetteStale { true };
        // Every pixel's alpha is 255; worked out on the next draw after the pixels change.
        bool opaque { false };
        bool opaqueStale { true };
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
    hgeCallback terminateFunc { nullptr };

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
    std::vector<hgeQuad>* recordedQuads { nullptr };
    bool active { false };
    // The window's close came before the quit event that follows it; a quit without one is a signal.
    bool windowClosed { false };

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
    // Keys that went down or up since the frame began, and whether any went down. A key's second change in a frame
    // waits for the next, and so does any release after a press: every press is seen held for a frame, together with
    // the keys held with it (a quick Alt+Enter), and released in a later one.
    std::array<bool, 256> changedThisFrame {};
    bool pressedSinceFrame { false };
    // The event that waits so; the events after it stay in SDL's queue, in their order.
    std::optional<SDL_Event> waitingEvent;
    int lastKey { 0 };
    // Every character typed since the frame began, oldest first.
    std::deque<int> typedChars;
    int wheel { 0 };
    float mouseX { 0 };
    float mouseY { 0 };

    void SetError(const std::string& text);
    void Log(const std::string& text);
    // The size the window is made at: the screen size, or the desktop's in full screen, so that the window
    // fills the display even without a window manager to resize it and is drawn at its real size.
    void WindowSize(int display, int& width, int& height) const;
    void ApplyWindowed();
    void ApplyCursor();
    Texture* FindTexture(HTEXTURE handle);
    HTEXTURE AddTexture(int width, int height, std::vector<uint32_t> pixels);
    bool IsOpaque(Texture& texture);
    SDL_Texture* Silhouette(Texture& texture);
    // The renderer's texture, made and filled on first use; null when the renderer refuses it.
    SDL_Texture* Drawable(Texture& texture);
    bool ProcessEvents();
    // The next event this frame takes; false when none is left or the next waits for the next frame.
    bool NextEvent(SDL_Event& event);
    // The virtual key whose held state the event changes, 0 for none.
    int KeyChangedBy(const SDL_Event& event) const;
    // Whether the virtual key of the key position is held once the position goes up or down.
    bool HeldAfter(int key, SDL_Scancode scancode, bool down) const;
    void OnKey(SDL_Scancode scancode, bool down);
    void OnButton(uint8_t button, bool down);
    void ClearFrameInput();
    void ForgetFrameChanges();
    void ReleaseAllKeys();
    void CountFrame(int64_t now);
};

// Milliseconds on the monotonic clock.
int64_t NowMilliseconds();
