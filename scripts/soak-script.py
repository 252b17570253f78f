#!/usr/bin/env python3
"""Writes a seeded random input script for a long headless run.

    python3 scripts/soak-script.py --stage 1 --seed 7 --seconds 3600 > script.txt

A flick every 0.3 to 2 seconds (eight directions, mouse or finger, now and
then one too slow to count), and every so often a button: the back button
with the "Go Title?" dialog answered NO or YES (after YES the script goes back
to its stage through stage select), retry and next stage on the clear screen,
plain taps anywhere. On the title (`--stage title`) it visits stage select and
the help screen and comes back, switches the sound, and never starts a stage.

The same stage, seed and length give the same script, byte for byte.
Positions are fractions of a 540x960 portrait screen, the default headless
screen; the button places are those of the UI scene's layout.
"""
import argparse
import math
import random
import sys

BACK = (0.111, 0.067)  # back button, in play, on the clear screen and on sub-screens
YES = (0.315, 0.569)  # the dialog's answers
NO = (0.685, 0.569)
RETRY = (0.5, 0.714)  # clear screen
NEXT_STAGE = (0.5, 0.599)
STAGE_SELECT = (0.5, 0.766)  # title menu
HELP = (0.5, 0.873)
SOUND = (0.807, 0.065)  # title, top right: the sound switch, kept in the records file
STAGE_BUTTONS = {1: (0.27, 0.29), 2: (0.71, 0.29), 3: (0.27, 0.43)}  # stage select grid
PLAY_STARTS = "view entered MainGame"  # trace lines, named in engine/core/TraceLines.h
TITLE_UP = "view entered Title"


class Writer:
    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.seconds = 0.0  # the script's own delays; waits only add to it

    def uniform(self, lo, hi):
        return lo + (hi - lo) * self.rng.random()

    def emit(self, delay, command):
        self.seconds += delay
        self.lines.append(f"{delay:.3f} {command}")

    def tap(self, delay, place):
        self.emit(delay, f"tap {place[0]:.3f} {place[1]:.3f}")

    def flick(self, delay, top=0.35, bottom=0.75):
        rng = self.rng
        direction = int(rng.random() * 8) % 8
        angle = math.radians(direction * 45.0 + self.uniform(-12.0, 12.0))
        length = self.uniform(0.04, 0.3)  # of the screen height
        x0, y0 = self.uniform(0.25, 0.75), self.uniform(top, bottom)
        # Screen fractions grow down; the screen is 9:16, so x is scaled by 16/9.
        x1 = min(1.0, max(0.0, x0 + math.cos(angle) * length * 960 / 540))
        y1 = min(1.0, max(0.0, y0 - math.sin(angle) * length))
        slow = rng.random() < 0.03  # held past the flick window: no jump
        seconds = self.uniform(0.45, 0.8) if slow else self.uniform(0.02, 0.25)
        kind = "touch-drag" if rng.random() < 0.3 else "drag"
        self.emit(delay, f"{kind} {x0:.3f} {y0:.3f} {x1:.3f} {y1:.3f} {seconds:.3f}")


def stage_script(w, stage, seconds):
    w.lines.append(f"0 wait-log {PLAY_STARTS}")
    while w.seconds < seconds:
        gap = w.uniform(0.3, 2.0)
        roll = w.rng.random()
        if roll < 0.86:
            w.flick(gap)
        elif roll < 0.89:
            w.tap(gap, (w.uniform(0.05, 0.95), w.uniform(0.05, 0.95)))
        elif roll < 0.925:
            # Pause, perhaps flick at the paused game, and carry on.
            w.tap(gap, BACK)
            if w.rng.random() < 0.5:
                w.flick(w.uniform(0.2, 1.0))
            w.tap(w.uniform(0.3, 1.5), NO)
        elif roll < 0.935:
            # Back to the title and into the stage again through stage select.
            w.tap(gap, BACK)
            w.tap(w.uniform(0.3, 1.5), YES)
            # No wait for the title here: had the dialog not come up (a tap
            # while loading), that wait would stall the rest of the run.
            w.tap(w.uniform(3.0, 5.0), STAGE_SELECT)
            w.tap(w.uniform(0.6, 2.0), STAGE_BUTTONS[stage])
        elif roll < 0.995:
            w.tap(gap, RETRY)
        else:
            w.tap(gap, NEXT_STAGE)


def title_script(w, seconds):
    w.lines.append(f"0 wait-log {TITLE_UP}")
    while w.seconds < seconds:
        gap = w.uniform(0.3, 2.0)
        roll = w.rng.random()
        if roll < 0.8:
            # Above the menu (from 0.56 down), so that no flick presses START.
            w.flick(gap, 0.08, 0.25)
        elif roll < 0.9:
            w.tap(gap, STAGE_SELECT if roll < 0.85 else HELP)
            w.tap(w.uniform(0.6, 3.0), BACK)
        elif roll < 0.95:
            w.tap(gap, SOUND)
        else:
            # Where the dialog's answers would be: nothing there on the title.
            w.tap(gap, YES if roll < 0.975 else NO)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--stage", required=True, choices=["title", "1", "2", "3"])
    p.add_argument("--seed", type=int, required=True)
    p.add_argument("--seconds", type=float, required=True, help="game time the script covers")
    a = p.parse_args()
    w = Writer(random.Random(f"{a.stage}/{a.seed}"))
    w.lines.append(f"# soak script: stage {a.stage}, seed {a.seed}, {a.seconds:g} s")
    if a.stage == "title":
        title_script(w, a.seconds)
    else:
        stage_script(w, int(a.stage), a.seconds)
    sys.stdout.write("\n".join(w.lines) + "\n")


if __name__ == "__main__":
    main()
