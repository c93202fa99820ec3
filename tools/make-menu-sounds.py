#!/usr/bin/python3
"""Writes the button sounds, the menu theme, the battle units' leave, death, elimination and step sounds, the flag
counter, the chat notifications, the battle start, the turn's last-seconds beep, the tab change, the ambient bird
calls, the battle result's fanfares and stamp tick, the spotting sounds of enemies and containers, a container's
opening, the doors, the weapons' shots, a broken weapon, a weapon switch, a clan bonus, a critical hit, a placed trap,
the entry into the game server, the item change screen's pick-up and put-down, the trade's thrown-away item,
another player's request, the pre-game room's combat theme and a player's joining, the slot machine's sounds, the own turn's start as Ogg Vorbis, and the default button click as WAV,
through libsndfile.

Run from the repository root: /usr/bin/python3 tools/make-menu-sounds.py
"""
import ctypes
import ctypes.util
import math
import os

RATE = 22050
OGG_VORBIS = 0x200060
WAV_PCM16 = 0x010002
WRITE = 0x20


class SoundInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def write_ogg(path, samples, sound_format=OGG_VORBIS):
    library = ctypes.CDLL(ctypes.util.find_library("sndfile"))
    library.sf_open.restype = ctypes.c_void_p
    library.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SoundInfo)]
    library.sf_writef_short.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int64]
    library.sf_close.argtypes = [ctypes.c_void_p]
    frames = (ctypes.c_short * len(samples))(*samples)
    info = SoundInfo(0, RATE, 1, sound_format, 0, 0)
    handle = library.sf_open(path.encode(), WRITE, ctypes.byref(info))
    if not handle:
        raise SystemExit("cannot write " + path)
    library.sf_writef_short(handle, frames, len(samples))
    library.sf_close(handle)


def blip(seconds, frequency, decay, level):
    count = int(RATE * seconds)
    return [int(level * math.sin(2 * math.pi * frequency * i / RATE) * math.exp(-decay * i / RATE))
            for i in range(count)]


def click():
    """A short knock: a low thump with a bright edge."""
    low = blip(0.08, 220, 60, 9000)
    high = blip(0.08, 1800, 140, 4000)
    return [a + b for a, b in zip(low, high)]


def theme():
    """Eight bars of slow minor chords with a soft pulse; loops without a click at its ends."""
    chords = [(220.0, 261.6, 329.6), (174.6, 220.0, 261.6), (196.0, 246.9, 293.7), (164.8, 207.7, 246.9)]
    bar = 2.0
    samples = []
    for index in range(8):
        notes = chords[index % len(chords)]
        for i in range(int(RATE * bar)):
            t = i / RATE
            envelope = min(1.0, t / 0.2, (bar - t) / 0.2)
            pulse = 0.75 + 0.25 * math.sin(2 * math.pi * 2 * t)
            value = sum(math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t) for f in notes)
            samples.append(int(2600 * envelope * pulse * value))
    return samples


def sweep(seconds, start, end, level):
    """A tone gliding from start to end Hz under a rise-and-fall envelope."""
    count = int(RATE * seconds)
    phase = 0.0
    samples = []
    for i in range(count):
        t = i / count
        phase += 2 * math.pi * (start + (end - start) * t) / RATE
        samples.append(int(level * math.sin(math.pi * t) * (math.sin(phase) + 0.3 * math.sin(3 * phase))))
    return samples


def leave():
    """A unit leaves the battle: a soft rising glide."""
    return sweep(0.6, 300, 900, 6000)


def death():
    """A unit falls: a short falling groan with a dull knock at its end."""
    groan = sweep(0.45, 260, 110, 8000)
    return groan + blip(0.12, 90, 40, 9000)


def eliminated():
    """A unit's figure leaves the map: a hollow falling double tone."""
    fall = sweep(0.35, 520, 180, 6000)
    return [a + b for a, b in zip(fall, blip(0.35, 260, 9, 3000))]


def counter():
    """A flag is taken: two quick rising chimes."""
    return blip(0.09, 880, 30, 7000) + blip(0.16, 1320, 20, 7000)


def step():
    """A boot on the ground: a short dull thud."""
    return blip(0.06, 120, 80, 7000)


def message_system():
    """A notice in the chat: one soft low chime."""
    return blip(0.2, 660, 18, 5000)


def message_private():
    """A line addressed to the player: a falling pair of bright chimes."""
    return blip(0.08, 1568, 35, 5500) + blip(0.14, 1175, 22, 5500)


def combat_started():
    """A battle begins: three rising horn-like notes."""
    return blip(0.18, 392, 8, 7000) + blip(0.18, 523, 8, 7000) + blip(0.4, 659, 5, 8000)


def beep():
    """A short high tone for the last seconds of a turn."""
    return blip(0.12, 1760, 25, 8000)


def trill(seconds, frequency, rate, level):
    """A tone warbling a fifth of its pitch rate times a second, fading in and out."""
    count = int(RATE * seconds)
    phase = 0.0
    samples = []
    for i in range(count):
        t = i / RATE
        phase += 2 * math.pi * frequency * (1 + 0.2 * math.sin(2 * math.pi * rate * t)) / RATE
        samples.append(int(level * math.sin(math.pi * i / count) * math.sin(phase)))
    return samples


def bird_calls():
    """Short calls of the ambient birds, named after their kinds; the firefly's kind chirps as a cricket."""
    return {
        "parrot": trill(0.15, 1800, 30, 5000) + trill(0.2, 1500, 25, 5000),
        "raven": sweep(0.25, 420, 300, 6000) + [0] * 2000 + sweep(0.25, 420, 300, 6000),
        "gull": sweep(0.35, 1500, 900, 5000) + sweep(0.2, 1300, 1000, 4000),
        "eagle": sweep(0.6, 2400, 1600, 4500),
        "cricket": sum((blip(0.05, 4200, 60, 3500) + [0] * 600 for _ in range(6)), []),
        "owl": sweep(0.3, 380, 330, 6000) + [0] * 3000 + sweep(0.5, 400, 340, 6000),
    }


def fanfare(notes, level):
    """Notes as (frequency, seconds), each a decaying blip."""
    return sum((blip(seconds, frequency, 6, level) for frequency, seconds in notes), [])


def game_win():
    return fanfare([(523, 0.15), (659, 0.15), (784, 0.15), (1047, 0.5)], 7000)


def game_lose():
    return fanfare([(392, 0.25), (349, 0.25), (311, 0.25), (262, 0.6)], 6000)


def counter2():
    return blip(0.03, 2400, 120, 2500)


def spotted_enemy():
    """An enemy comes into sight: a sharp falling double alarm."""
    return sweep(0.12, 1400, 900, 7000) + sweep(0.18, 1400, 700, 7000)


def spotted_container():
    """A container comes into sight: a soft bright ping."""
    return blip(0.25, 1760, 14, 5000)


def open_inventory():
    """A container opens: a clasp's click and a short rustle."""
    return click() + sweep(0.15, 500, 350, 3000)


def door(start, end):
    """A door swings: a creaking glide ending in a dull knock."""
    return sweep(0.3, start, end, 4000) + blip(0.1, 110, 45, 8000)


def switch_weapon():
    """Two weapons change hands: a clasp's click, a short slide and a second click."""
    return click() + sweep(0.12, 260, 520, 4000) + click()


def gunshot(seconds, decay, tone, level, seed):
    """A shot: a burst of noise with a low body tone, both dying away."""
    state = seed
    samples = []
    for i in range(int(RATE * seconds)):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        noise = (state / 0x3FFFFFFF) - 1.0
        fade = math.exp(-decay * i / RATE)
        samples.append(int(level * fade * (0.7 * noise + 0.3 * math.sin(2 * math.pi * tone * i / RATE))))
    return samples


# Per weapon type: length, decay, body tone and level of the shot; the silenced shot is shorter and softer.
SHOTS = {"melee": (0.12, 40, 160, 6000), "pistol": (0.2, 30, 300, 9000), "shotgun": (0.35, 14, 140, 11000),
         "submachinegun": (0.18, 34, 260, 8500), "assaultrifle": (0.25, 24, 220, 10000),
         "sniperrifle": (0.45, 10, 180, 11000), "grenade": (0.6, 7, 70, 12000),
         "rocketlauncher": (0.7, 6, 90, 12000), "heavygun": (0.3, 18, 120, 12000), "energy": (0.3, 20, 900, 7000),
         "mine": (0.6, 7, 60, 12000)}


def main_shots():
    for seed, (kind, (seconds, decay, tone, level)) in enumerate(SHOTS.items(), 1):
        write_ogg("data/sound/shot_%s.ogg" % kind, gunshot(seconds, decay, tone, level, seed))
        write_ogg("data/sound/shot_%s_silenced.ogg" % kind, gunshot(seconds / 2, decay * 2, tone, level // 3, seed))
    write_ogg("data/sound/weaponbroken.ogg", sweep(0.3, 700, 200, 7000) + blip(0.1, 150, 50, 8000))
    write_ogg("data/sound/bonus1.ogg", blip(0.1, 784, 25, 6000) + blip(0.1, 988, 25, 6000) + blip(0.2, 1175, 15, 6000))
    write_ogg("data/sound/damage_critical.ogg", gunshot(0.15, 30, 110, 9000, 99) + blip(0.2, 80, 20, 9000))
    write_ogg("data/sound/trap_placed.ogg", click() + blip(0.12, 330, 30, 7000) + blip(0.08, 220, 40, 6000))
    write_ogg("data/sound/switchweapon.ogg", switch_weapon())


def main_damage():
    write_ogg("data/sound/damage_poison.ogg", sweep(0.3, 400, 150, 6000))
    write_ogg("data/sound/damage_shock.ogg", gunshot(0.1, 40, 900, 7000, 17) + sweep(0.2, 1200, 300, 5000))
    write_ogg("data/sound/damage_blind.ogg", sweep(0.35, 2000, 600, 5000))
    write_ogg("data/sound/bonus2.ogg", blip(0.1, 659, 25, 6000) + blip(0.2, 880, 15, 6000))
    write_ogg("data/sound/bonus3.ogg", sweep(0.25, 300, 1500, 6000))
    write_ogg("data/sound/bonus4.ogg", blip(0.1, 880, 25, 6000) + blip(0.1, 1047, 25, 6000))
    write_ogg("data/sound/medikit.ogg", blip(0.08, 523, 30, 5000) + blip(0.08, 659, 30, 5000) + blip(0.2, 784, 15, 5000))


def main_stuff():
    """The item change screen: an item picked up (a light rising tick) and put down (a soft low knock)."""
    write_ogg("data/sound/stuffget.ogg", blip(0.05, 1175, 60, 5000) + blip(0.06, 1568, 60, 4000))
    write_ogg("data/sound/stuffput.ogg", blip(0.08, 330, 50, 7000) + blip(0.05, 220, 70, 5000))


def main_entry():
    """The default button click, a WAV file, and the entry into the game server."""
    write_ogg("data/sound/mouseclick.wav", click(), WAV_PCM16)
    write_ogg("data/sound/player_enter_game.ogg", blip(0.12, 523, 20, 6000) + blip(0.25, 784, 12, 6000))


def main_invite():
    """Another player's request: two rising chimes."""
    write_ogg("data/sound/invite.ogg", blip(0.15, 880, 18, 6000) + blip(0.3, 1319, 10, 6000))


def combat_theme():
    """The pre-game room's music: four bars of a low driving pulse under minor fifths; loops without a click."""
    roots = [110.0, 98.0, 87.3, 98.0]
    bar = 2.0
    samples = []
    for root in roots:
        for i in range(int(RATE * bar)):
            t = i / RATE
            envelope = min(1.0, t / 0.05, (bar - t) / 0.05)
            beat = math.exp(-8 * ((t * 4) % 1.0))
            value = 0.8 * beat * math.sin(2 * math.pi * root * t) + 0.35 * (
                math.sin(2 * math.pi * root * 2 * t) + math.sin(2 * math.pi * root * 3 * t))
            samples.append(int(5000 * envelope * value))
    return samples


def main_combat():
    write_ogg("data/sound/combattheme.ogg", combat_theme())


def main():
    write_ogg("data/sound/mouseover.ogg", blip(0.05, 1320, 70, 5000))
    write_ogg("data/sound/mouseclick.ogg", click())
    write_ogg("data/sound/menutheme.ogg", theme())
    write_ogg("data/sound/leave.ogg", leave())
    write_ogg("data/sound/arfa.ogg", death())
    write_ogg("data/sound/unit_eliminated.ogg", eliminated())
    write_ogg("data/sound/counter.ogg", counter())
    write_ogg("data/sound/step.ogg", step())
    write_ogg("data/sound/message_system.ogg", message_system())
    write_ogg("data/sound/message_private.ogg", message_private())
    write_ogg("data/sound/combatstarted.ogg", combat_started())
    write_ogg("data/sound/beep.ogg", beep())
    write_ogg("data/sound/game_win.ogg", game_win())
    write_ogg("data/sound/game_lose.ogg", game_lose())
    write_ogg("data/sound/counter2.ogg", counter2())
    write_ogg("data/sound/tabsheet_changed.ogg", blip(0.06, 880, 50, 5000) + blip(0.06, 1175, 50, 4000))
    # The battle screen's second-weapon frame slides in: a short soft glide down.
    write_ogg("data/sound/window_moves_in.ogg", sweep(0.15, 900, 500, 3500))
    for kind, samples in bird_calls().items():
        write_ogg("data/sound/bird_%s.ogg" % kind, samples)
    write_ogg("data/sound/lookedenemy.ogg", spotted_enemy())
    write_ogg("data/sound/lookedcontainer.ogg", spotted_container())
    write_ogg("data/sound/open_inventory.ogg", open_inventory())
    write_ogg("data/sound/door_open.ogg", door(180, 320))
    write_ogg("data/sound/door_close.ogg", door(320, 160))
    main_shots()
    main_damage()
    main_entry()
    main_stuff()
    main_trade()
    main_invite()
    main_combat()
    main_equip()
    main_room()
    main_slotmachine()
    main_turn()


def main_slotmachine():
    """The storage's slot machine: the start (a coin falling in and a lever), a reel's tick while it spins, a reel's
    stop, and the results: lost (a falling pair), the same (one flat tone), won (a rising run of chimes)."""
    os.makedirs("data/sound/sm", exist_ok=True)
    write_ogg("data/sound/sm/slotmachine-start.ogg",
              blip(0.06, 1568, 40, 5000) + blip(0.06, 1319, 40, 5000) + sweep(0.25, 200, 120, 6000))
    write_ogg("data/sound/sm/slotmachine-spin.ogg", blip(0.03, 900, 140, 3000))
    write_ogg("data/sound/sm/slotmachine-stop.ogg", click() + blip(0.05, 330, 60, 5000))
    write_ogg("data/sound/sm/slotmachine-lost.ogg", blip(0.2, 392, 12, 6000) + blip(0.45, 262, 6, 6000))
    write_ogg("data/sound/sm/slotmachine-draw.ogg", blip(0.35, 523, 8, 5500))
    write_ogg("data/sound/sm/slotmachine-win.ogg",
              fanfare([(784, 0.1), (988, 0.1), (1175, 0.1), (1568, 0.45)], 6500))


def main_room():
    """The pre-game room: a player joins (two rising calls)."""
    write_ogg("data/sound/enter_combat.ogg", blip(0.09, 660, 30, 6000) + blip(0.12, 990, 25, 6000))


def main_trade():
    """The trade: an item thrown away (a falling whoosh ending in a dull thud)."""
    write_ogg("data/sound/stuffdropped.ogg", sweep(0.18, 700, 200, 5000) + blip(0.1, 110, 40, 7000))



def main_equip():
    """The unit inventory: a weapon taken in hand (a metallic double click), armour put on (a heavy rustle) and a part
    installed into an item (a ratchet ending in a bright tick)."""
    write_ogg("data/sound/useweapon.ogg", gunshot(0.05, 60, 1800, 5000, 41) + gunshot(0.08, 45, 1200, 6000, 42))
    write_ogg("data/sound/usearmor.ogg", gunshot(0.2, 18, 140, 6000, 43) + blip(0.08, 196, 40, 5000))
    write_ogg("data/sound/upgradestuff.ogg",
              click() + click() + click() + blip(0.06, 1568, 60, 5000) + blip(0.12, 2093, 30, 4000))


def main_turn():
    # The own turn's start: two rising notes.
    write_ogg("data/sound/startround.ogg", blip(0.09, 659, 28, 6500) + blip(0.18, 988, 16, 6500))


if __name__ == "__main__":
    main()
