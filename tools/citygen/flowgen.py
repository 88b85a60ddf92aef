#!/usr/bin/env python3
"""Writes the scenes around the city run: the splash (content/scenes/S0_Splash.json), the main
menu (S1_MainMenu.json) and the placeholder airplane selection (S2_SelectLevel.json). They share
the city's palette, font and panels (the builders of citygen.py), and each carries the same scene
fader, so every change of scene fades out, shows the loading display and fades in. The output is
committed; run this again after changing it:  python3 tools/citygen/flowgen.py [content-dir]
"""
import random

import citygen as cg
from citygen import obj, comp, rect, image, label, shape

TITLE_YELLOW = (1, 0.85, 0.3, 1)
SOFT_BLUE = (0.8, 0.85, 1, 1)
PLAY_GREEN = (0.25, 0.7, 0.35, 1)


def splash():
    """The generated clip (a toy plane crossing the sky under the title), skippable by a click, a
    tap, Enter or a controller's A. It fades its own opacity out and asks for the menu by name."""
    return {"objects": [
        obj("MainCamera", tag="MainCamera", comps=[comp("Camera", clear="SolidColor", clearColor=cg.INK + [1])]),
        obj("SplashVideo", comps=[
            comp("VideoPlayer", clip={"asset": "video/splash.mp4"}, playOnStart=True),
            comp("VarnoScripts.VideoSplashHandler", CanSkipVideo=True, FadeAfter=5, FadeInSpeed=0,
                 FadeOutSpeed=5, StartAlphaValue=1, EndAlphaValue=0, MinRequiredDiffToChange=0.1),
        ]),
        obj("Canvas", comps=[comp("Canvas", referenceResolution=[1920, 1080])], children=[
            label("SkipHint", (0.5, 1), (900, 60), (0, -40), "click, tap or press Enter to skip", 30,
                  (1, 1, 1, 0.75), "MiddleCenter"),
        ]),
    ] + cg.fader_overlay(fade_duration=0.8)}


def backdrop():
    """A short stretch of the city's street under the same sky, seen from above the road."""
    rng = random.Random(7)
    street = cg.piece(0, rng)
    del street["components"]  # scenery only: nothing leapfrogs in the menu
    street["name"] = "Street"
    return [
        obj("Sun", rot=[48, -35, 0], comps=[comp("Light", color=[1, 0.97, 0.9, 1], intensity=1.05,
                                                 ambientColor=[0.45, 0.47, 0.55, 1])]),
        obj("Sky", comps=[comp("Atmosphere", fog=True, fogColor=[0.80, 0.88, 0.98, 1], fogStart=40, fogEnd=160,
                               skyTop=[0.30, 0.55, 0.95, 1], skyHorizon=[0.80, 0.88, 0.98, 1])]),
        obj("MainCamera", [0, 7, -70], [8, 0, 0], tag="MainCamera",
            comps=[comp("Camera", fieldOfView=55, nearClip=0.3, farClip=300)]),
        street,
    ]


def main_menu():
    """Title, bank and a play button that flies to the city through the fader. The menus proper
    (settings, shop) come later; this is the door to the run."""
    card = obj("Card", comps=[rect((0.5, 0.5), (820, 520), (0, 120)), image(cg.PANEL_BG, False)], children=[
        label("Title", (0.5, 0), (800, 170), (0, 30), "TINWING", 140, TITLE_YELLOW, "MiddleCenter"),
        label("Tagline", (0.5, 0), (800, 60), (0, 200), "a toy airplane, an endless street", 36, SOFT_BLUE,
              "MiddleCenter"),
        obj("Btn_Play", comps=[
            rect((0.5, 1), (520, 130), (0, -60)), image(list(PLAY_GREEN)),
            comp("Button", onClick=[{"target": {"ref": "menuFader"}, "entry": "SceneFader.FncLoadScene",
                                     "argument": "S3_CityToy"}]),
        ], children=[obj("Caption", comps=[rect((0, 0), (0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5)),
                                           cg.text("PLAY", 56, (1, 1, 1, 1))])]),
    ])
    bank = obj("BankBadge", comps=[rect((0, 0), (360, 100), (30, 30)), image([0.1, 0.12, 0.2, 0.55], False)],
               children=[
                   obj("CoinIcon", comps=[rect((0, 0.5), (64, 64), (20, 0), pivot=(0, 0.5)),
                                          image([1, 0.82, 0.2, 1], False)]),
                   label("BankValue", (0, 0.5), (260, 80), (100, 0), "0", 60, oid="bankText"),
               ])
    canvas = obj("Canvas", comps=[comp("Canvas", referenceResolution=[1920, 1080])], children=[card, bank])
    ui_manager = obj("UiManager", comps=[comp("UiManager", ClsUi={"Texts": {"MoneyInBank": [{"ref": "bankText"}]}})])
    fader = cg.fader_overlay()
    fader[1]["id"] = "menuFader"
    return {"objects": backdrop() + [canvas, ui_manager] + fader}


def select_level():
    """Airplane selection is not built yet: the scene holds only its fader, so its build index
    stays right and a change to it still fades."""
    return {"objects": [obj("MainCamera", tag="MainCamera", comps=[comp("Camera")])] + cg.fader_overlay()}


def main():
    cg.write("scenes/S0_Splash.json", splash())
    cg.write("scenes/S1_MainMenu.json", main_menu())
    cg.write("scenes/S2_SelectLevel.json", select_level())


if __name__ == "__main__":
    main()
