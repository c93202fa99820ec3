#pragma once

#include "core/object/BaseCounted.h"

#include <cstdint>

// One playable sound: a stack of voices that may overlap, with volume, pan, pitch and repeat.
class Sound : public Counted {
public:
    virtual bool Play() = 0;
    virtual bool Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float GetVolume() = 0;
    virtual void SetPan(float pan) = 0;
    virtual void SetVerticalPan(float pan) = 0;
    virtual float GetPan() = 0;
    virtual float GetVerticalPan() = 0;
    virtual void SetPitch(float pitch) = 0;
    virtual float GetPitch() = 0;
    virtual void SetRepeat(bool repeat) = 0;
    virtual bool GetRepeat() = 0;
    virtual void SetStackSize(int size) = 0;
    virtual int GetStackSize() = 0;
    virtual void SetHoldDelay(int64_t milliseconds) = 0;
    virtual int64_t GetHoldDelay() = 0;

    // The volume group: 0 sound effects, 1 music.
    int32_t GetGroup() const { return m_group; }
    void SetGroup(int32_t group) { m_group = group; }

private:
    int32_t m_group { 0 };
};
