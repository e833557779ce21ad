#!/usr/bin/env python3
"""Writes the sample sound clips: tiny mono 16-bit PCM WAV files under assets/Resources/Sounds.

Every effect name the game plays gets a short tone of its own (pitch and length derived from the name,
so reruns give the same bytes). Run from anywhere; it rewrites the folders it owns.
"""

import math
import struct
import zlib
from pathlib import Path

RATE = 11025

# Effects by the names the code plays; numbered series are expanded below.
EFFECTS = [
    "Win", "Lose", "BloodyPunch", "Woosh2", "NinjaManWin", "NinjaWomanWin", "Footstep2", "swordslice",
    "BreakBarrel", "HitSumo", "Horse", "HorseSteps", "CannonShot2", "Fire", "Explosion", "hit", "woodtap",
    "woosh", "kunaithrow", "Wallslide", "enddash", "SelectOk", "SelectMove",
]
SERIES = {
    "JumpMan": range(0, 6),
    "JumpWoman": range(1, 3),
    "DeathMan": range(1, 8),
    "DeathWoman": range(1, 8),
    "Slide": range(1, 3),
    "SwordSwipe": range(1, 5),
}
MUSICS = ["Theme"]


def tone(name: str, seconds: float) -> bytes:
    seed = zlib.crc32(name.encode())
    freq = 220.0 + (seed % 660)
    count = int(RATE * seconds)
    frames = bytearray()
    for i in range(count):
        fade = min(1.0, (count - i) / (RATE * 0.01))  # no click at the end
        value = int(0.4 * 32767 * fade * math.sin(2.0 * math.pi * freq * i / RATE))
        frames += struct.pack("<h", value)
    return bytes(frames)


def wav(samples: bytes) -> bytes:
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    data = b"data" + struct.pack("<I", len(samples)) + samples
    return header + fmt + data


def write(folder: Path, names, seconds: float) -> None:
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.glob("*.wav"):
        old.unlink()
    for name in names:
        (folder / f"{name}.wav").write_bytes(wav(tone(name, seconds)))


def main() -> None:
    root = Path(__file__).resolve().parent.parent / "assets" / "Resources" / "Sounds"
    effects = list(EFFECTS)
    for prefix, numbers in SERIES.items():
        effects += [f"{prefix}{n}" for n in numbers]
    write(root / "Effects", sorted(effects), 0.08)
    write(root / "Musics", MUSICS, 0.5)
    print(f"{len(effects)} effects and {len(MUSICS)} musics in {root}")


if __name__ == "__main__":
    main()
