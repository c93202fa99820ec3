#pragma once

// Held by a popup screen from its creation to its destruction: while the process-wide switch is set, it is one
// counted hold on the game clock (Timer::AddHold) meanwhile.
class PopupClockHold {
public:
    // True at program start; the main menu clears it, after which popups leave the game clock alone.
    static inline bool Enabled { true };

    PopupClockHold();
    ~PopupClockHold();

    PopupClockHold(const PopupClockHold&) = delete;
    PopupClockHold& operator=(const PopupClockHold&) = delete;

private:
    bool m_stopped { false };
};
