#!/usr/bin/env python3
"""Writes the legacy scenes and their templates from the city's builders (tools/citygen):

  scenes/S4_Classic.json          the earlier controller flies over the city pieces, fires
                                  missiles at targets ("enemy" ones blow up, "Enemy" ones stand),
                                  past rings; the restart/exit overlay; a link to free flight
  scenes/S5_FreeFlight.json       free flight by the keyboard axes over an open field, the speed
                                  indicator beside the view, the prototype module's rotators
  scenes/S6_LegacyMenu.json       the tag-driven legacy menu panel with its music and sound switches
  scenes/S7_TiltCalibration.json  the live tilt, the sensitivity slider, "Calibrate", and an
                                  airplane that follows the calibrated tilt at once
  templates/missile.json, templates/tilt_preview.json

The output is committed; run this again after changing it:  python3 tools/legacygen/legacygen.py
[content-dir]
"""
import copy
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "citygen"))
import citygen  # noqa: E402
from citygen import (BLUE, DARK, GREY, MIXER, ORANGE, PIECE_LENGTH, RED, WHITE, YELLOW, comp, image,  # noqa: E402
                     label, obj, rect, shape, text)

if len(sys.argv) > 1:
    citygen.CONTENT = sys.argv[1]

REF_RESOLUTION = [1920, 1080]
MAIN_MENU_INDEX = 1  # build index of S1_MainMenu
CLASSIC_PIECES = 8  # city pieces of the classic flight: about a minute of street


def light_and_sky():
    return [
        obj("Sun", rot=[48, -35, 0], comps=[comp("Light", color=[1, 0.97, 0.9, 1], intensity=1.05,
                                                 ambientColor=[0.45, 0.47, 0.55, 1])]),
        obj("Sky", comps=[comp("Atmosphere", fog=True, fogColor=[0.80, 0.88, 0.98, 1], fogStart=70, fogEnd=260,
                               skyTop=[0.30, 0.55, 0.95, 1], skyHorizon=[0.80, 0.88, 0.98, 1])]),
    ]


def model(name="Plane"):
    """The visible body of the first catalog airplane (propeller and trails included)."""
    sparrow = citygen.airplane(0, *citygen.AIRPLANES[0][:1], *citygen.AIRPLANES[0][2:])
    body = copy.deepcopy(sparrow["children"][0])
    body["name"] = name
    return body


def canvas(children, oid="canvas"):
    return obj("Canvas", oid=oid, comps=[comp("Canvas", referenceResolution=REF_RESOLUTION, fitInside=True)], children=children)


def wired_button(name, anchor, size, offset, caption, colour, target, entry, argument=None, font=44, tag=None,
                 oid=None):
    call = {"target": {"ref": target}, "entry": entry}
    if argument is not None:
        call["argument"] = argument
    b = obj(name, oid=oid, tag=tag, comps=[rect(anchor, size, offset), image(list(colour)),
                                           comp("Button", onClick=[call])],
            children=[obj("Caption", comps=[rect((0, 0), (0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5)),
                                            text(caption, font, (1, 1, 1, 1))])])
    return b


def scene_load_button(name, anchor, size, offset, caption, colour, build_index, font=38, oid=None):
    """A button that loads a scene by build index through the scene's fader."""
    return obj(name, oid=oid, comps=[
        rect(anchor, size, offset), image(list(colour)), comp("Button"),
        comp("VarnoScripts.ButtonHandler", LoadScene=True, SceneIdToLoad=build_index),
    ], children=[obj("Caption", comps=[rect((0, 0), (0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5)),
                                       text(caption, font, (1, 1, 1, 1))])])


def music():
    return comp("AudioSource", clip={"asset": "audio/music_loop.ogg"}, loop=True, playOnStart=True, volume=0.8,
                output={"mixer": MIXER, "group": "music"})


# ---------------------------------------------------------------------------------------------
# Templates

def missile():
    return obj("Missile", comps=[
        comp("RigidBody", mass=1, drag=0.6, angularDrag=5, useGravity=False),
        comp("SphereCollider", radius=0.3),
        comp("MissileTrajectory", explosion={"template": "explosion"}),
        # A missile that meets nothing is gone after a while.
        comp("DestroyAfter", seconds=6),
    ], children=[
        shape("Casing", [0, 0, 0], [0.4, 0.9, 0.4], WHITE, "Capsule", rot=[90, 0, 0], emission=(0.3, 0.3, 0.3)),
        shape("Tip", [0, 0, 0.85], [0.36, 0.36, 0.36], YELLOW, "Sphere", emission=(0.5, 0.4, 0.0)),
        shape("Flame", [0, 0, -1.1], [0.45, 0.45, 1.2], (1.0, 0.6, 0.1, 0.9), "Sphere", mode="Additive", lit=False),
    ])


def tilt_preview():
    return obj("TiltPreview", comps=[comp("Accelerometer", maxTurnLeanHorizontal=50, maxTiltVertical=50)],
               children=[model("Model")])


# ---------------------------------------------------------------------------------------------
# S4_Classic

def target(x, z, soft, name=None):
    """A red crate tagged "enemy" bursts when a missile hits it; grey armour tagged "Enemy" takes
    the hit and stands. Both stand on the road below the airplane's box."""
    return obj(name or ("Target" if soft else "Armour"), [x, 2, z], tag="enemy" if soft else "Enemy", comps=[
        comp("BoxCollider", size=[2.2, 4, 2.2]),
    ], children=[
        shape("Crate", [0, 0, 0], [2.2, 4, 2.2], RED if soft else GREY),
        shape("Band", [0, 0.8, 0], [2.25, 0.35, 2.25], YELLOW if soft else DARK),
    ])


def targets(piece_index, rng):
    """The targets of one piece. The first piece opens with a crate and an armour block straight
    ahead of the start, so the first shot meets each kind; the first crate has a name of its own,
    so a script can tell when it has burst."""
    out = []
    z = -PIECE_LENGTH / 2 + 20
    if piece_index == 0:
        out += [target(0, 45, True, "FirstCrate"), target(0, 80, False)]
        z = 110
    while z < PIECE_LENGTH / 2 - 10:
        out.append(target(rng.choice([-2.6, 0, 2.6]), z, rng.random() < 0.65))
        z += rng.uniform(22, 34)
    return out


def rings(piece_index):
    out = []
    for i, z in enumerate((-60, 10, 70) if piece_index else (130,)):
        out.append(obj("Ring", [0, 6.6, z], comps=[comp("Prototype.RingRotate", rotateSpeed=60 + 30 * i)], children=[
            shape("Hoop", [0, 0, 0], [3.2, 3.2, 3.2], ORANGE if (i + piece_index) % 2 else BLUE, "Torus",
                  rot=[90, 0, 0], emission=(0.15, 0.1, 0.05)),
            shape("Marker", [0, 1.55, 0], [0.3, 0.3, 0.3], YELLOW, "Sphere", emission=(0.6, 0.5, 0.1), lit=False),
        ]))
    return out


def classic():
    rng = random.Random(19740410)
    airplane = obj("ClassicPlane", [0, 5.0, 0], tag="Player", oid="plane", comps=[
        comp("RigidBody", mass=1, drag=0.8, angularDrag=5, useGravity=False),
        comp("BoxCollider", size=[1.3, 0.45, 1.6]),
        comp("PlayerControls", turnSpeed=0.12, maxTurnLeanHorizontal=35, maxTiltVertical=20, forwardForce=110,
             explosion={"template": "explosion"}, pieces={"template": "debris"},
             X_Min=-5.2, X_Max=5.2, Y_Min=4.8, Y_Max=7.5),
        comp("MissileLauncher", missile={"template": "missile"}),
        comp("AudioSource", clip={"asset": "audio/engine_loop.wav"}, loop=True, playOnStart=True, volume=0.2,
             output={"mixer": MIXER, "group": "effects"}),
    ], children=[model()])
    objects = light_and_sky() + [
        obj("MainCamera", [0, 9, -8], [12, 0, 0], tag="MainCamera", comps=[
            comp("Camera", fieldOfView=55, nearClip=0.3, farClip=400),
            # High enough behind the airplane that a missile ahead of it shows above it, and above
            # the street lights whatever height the airplane flies at.
            comp("CameraFollow", targetTag="Player", offset=[0, 5.4, -9], lookOffset=[0, -2.8, 14], smoothing=5),
            comp("AudioListener"),
        ]),
        obj("Music", comps=[music()]),
        airplane,
        obj("Overlay", oid="overlay", comps=[comp("GcGamePlay"), comp("SceneLink")]),
    ]
    # The pieces stand end to end (the leapfrogging of the city belongs to its own scene); a wall
    # closes the street after them.
    for i in range(CLASSIC_PIECES):
        p = citygen.piece(i, rng)
        del p["components"]
        p["children"] += targets(i, rng) + rings(i)
        objects.append(p)
    end = CLASSIC_PIECES * PIECE_LENGTH - PIECE_LENGTH / 2
    objects.append(obj("CityEnd", [0, 5, end], comps=[comp("BoxCollider", size=[40, 20, 2])],
                       children=[shape("Wall", [0, 0, 0], [40, 20, 2], (0.95, 0.35, 0.3))]))
    objects.append(canvas([
        label("Hint", (0.5, 0), (1300, 70), (0, 24),
              "arrows / WASD / stick / tilt to steer  -  Space, click or FIRE to shoot", 34, (1, 1, 1, 0.9),
              "MiddleCenter"),
        label("Legend", (0.5, 0), (1300, 60), (0, 92), "red crates burst, grey armour stands", 30,
              (1, 0.85, 0.3, 0.9), "MiddleCenter"),
        wired_button("Btn_Fire", (1, 1), (260, 260), (-60, -60), "FIRE", (0.9, 0.25, 0.2, 0.9), "plane",
                     "MissileLauncher.FncFire", font=56),
        wired_button("Btn_FreeFlight", (1, 0), (340, 110), (-40, 30), "FREE FLIGHT", (0.2, 0.45, 0.9, 0.9),
                     "overlay", "SceneLink.FncOpen", "S5_FreeFlight", font=38),
        # The overlay's restart as a touch button too (the drawn pair sits at the top left).
        wired_button("Btn_Restart", (1, 0), (340, 110), (-40, 160), "RESTART", (0.9, 0.45, 0.2, 0.9),
                     "overlay", "GcGamePlay.FncBtnPress", "Restart", font=38),
        scene_load_button("Btn_Home", (1, 0), (340, 110), (-40, 290), "MENU", (0.36, 0.4, 0.52, 0.9),
                          MAIN_MENU_INDEX),
    ]))
    return {"objects": objects + citygen.fader_overlay(fade_duration=0.8)}


# ---------------------------------------------------------------------------------------------
# S5_FreeFlight

def free_flight():
    rng = random.Random(20180410)
    field = [shape("Ground", [0, -0.1, 0], [1200, 0.2, 1200], (0.45, 0.75, 0.35))]
    # Towers scattered over the field, each with a spinning beacon.
    for i in range(70):
        x, z = rng.uniform(-450, 450), rng.uniform(-450, 450)
        if abs(x) < 30 and abs(z) < 60:
            continue
        h = rng.uniform(8, 40)
        colour = rng.choice(citygen.BUILDING_COLOURS)
        field.append(obj("Tower", [x, 0, z], children=[
            shape("Block", [0, h / 2, 0], [rng.uniform(6, 14), h, rng.uniform(6, 14)], colour),
            obj("Beacon", [0, h + 1.5, 0], comps=[comp("Prototype.rotation universal", mySpeed=[0, 3, 0])],
                children=[shape("Vane", [0, 0, 0], [3, 0.3, 0.5], WHITE, emission=(0.4, 0.4, 0.4)),
                          shape("Light", [0, 0.4, 0], [0.6, 0.6, 0.6], YELLOW, "Sphere", emission=(0.9, 0.8, 0.2),
                                lit=False)])]))
    # Rings to fly through, spun by the prototype rotators.
    for i in range(12):
        a = i * 30
        at = [160 * math.sin(math.radians(a)), 18 + 6 * (i % 3), 160 * math.cos(math.radians(a))]
        field.append(obj("Ring", at, [0, a + 90, 0],
                         comps=[comp("Prototype.RingRotate", rotateSpeed=45)],
                         children=[shape("Hoop", [0, 0, 0], [9, 9, 9], ORANGE if i % 2 else BLUE, "Torus",
                                         rot=[90, 0, 0], emission=(0.15, 0.1, 0.05))]))
    gauge = obj("SpeedGauge", [-2.9, -1.25, 5], scale=[1, 2.2, 1], children=[
        shape("Scale", [0, 0.5, 0], [0.08, 1.0, 0.02], (0.1, 0.12, 0.2, 0.8), mode="Transparent", lit=False),
        obj("SpeedNeedle", [0, 0.2, 0], oid="needle", children=[
            shape("Tick", [0, 0, 0], [0.3, 0.05, 0.03], (1.0, 0.8, 0.2), lit=False, emission=(0.6, 0.5, 0.1))]),
    ])
    airplane = obj("FreePlane", [0, 20, -120], tag="Player", oid="plane", comps=[
        comp("RigidBody", mass=1, drag=0.8, angularDrag=5, useGravity=False),
        comp("BoxCollider", size=[1.3, 0.45, 1.6]),
        comp("PlayerControlsOrgCustom", turnSpeed=1.2, maxTurnLeanHorizontal=40, maxTiltVertical=35,
             sensitivity=0.25, forwardForce=140, guiSpeedElement={"ref": "needle"}),
        # Flies where it points: no drift sideways or up and down in its own frame.
        comp("Prototype.ConstrainMotion", xMotion=True, yMotion=True, zMotion=False),
        comp("Prototype.speed movement"),
        comp("AudioSource", clip={"asset": "audio/engine_loop.wav"}, loop=True, playOnStart=True, volume=0.2,
             output={"mixer": MIXER, "group": "effects"}),
    ], children=[model()])
    objects = light_and_sky() + [
        obj("MainCamera", [0, 24, -130], [10, 0, 0], tag="MainCamera", comps=[
            comp("Camera", fieldOfView=60, nearClip=0.3, farClip=700),
            comp("CameraFollow", targetTag="Player", offset=[0, 3, -10], lookOffset=[0, 0.5, 10], smoothing=4,
                 followHeading=True),
            comp("AudioListener"),
        ], children=[gauge]),
        obj("Music", comps=[music()]),
        airplane,
        obj("Overlay", oid="overlay", comps=[comp("GcGamePlay"), comp("SceneLink")]),
        obj("Field", children=field),
        canvas([
            label("Hint", (0.5, 0), (1400, 70), (0, 24),
                  "left / right turn, up / down pitch  -  drag up or down to set the speed", 34, (1, 1, 1, 0.9),
                  "MiddleCenter"),
            label("SpeedLabel", (0, 0.5), (200, 60), (425, 230), "speed", 34, (1, 0.85, 0.3, 1), "MiddleLeft"),
            wired_button("Btn_Classic", (1, 0), (300, 110), (-40, 30), "CLASSIC", (0.9, 0.45, 0.2, 0.9), "overlay",
                         "SceneLink.FncOpen", "S4_Classic", font=38),
        ]),
    ]
    return {"objects": objects}


# ---------------------------------------------------------------------------------------------
# S6_LegacyMenu

def legacy_menu():
    card = [0.1, 0.12, 0.2, 0.88]

    def press(name, anchor, offset, caption, colour, argument, tag=None, size=(520, 110)):
        return wired_button(name, anchor, size, offset, caption, colour, "menu", "ButtonPress.FncBtnPress", argument,
                            tag=tag)

    def panel(name, tag, title, children):
        return obj(name, tag=tag, comps=[rect((0.5, 0.5), (900, 760)), image(card)], children=[
            label("Title", (0.5, 0), (880, 130), (0, 30), title, 80, (1, 0.85, 0.3, 1), "MiddleCenter")] + children)

    main = panel("Panel_MainMenu", "MainMenu", "TINWING", [
        press("Btn_Start", (0.5, 0), (0, 200), "PLAY", (0.25, 0.7, 0.35, 1), "StartGame"),
        press("Btn_Settings", (0.5, 0), (0, 330), "SETTINGS", (0.2, 0.45, 0.9, 1), "Settings"),
        press("Btn_MoreGames", (0.5, 0), (-135, 460), "MORE", (0.55, 0.35, 0.85, 1), "MoreGames", size=(250, 110)),
        press("Btn_RateUs", (0.5, 0), (135, 460), "RATE", (0.95, 0.55, 0.15, 1), "RateUs", size=(250, 110)),
        label("EscHint", (0.5, 0), (880, 60), (0, 620), "hold Escape to quit", 30, (1, 1, 1, 0.6), "MiddleCenter"),
    ])
    settings = panel("Panel_Settings", "Settings", "SETTINGS", [
        label("MusicLabel", (0.5, 0), (300, 110), (-200, 200), "music", 48, (0.85, 0.9, 1, 1), "MiddleLeft"),
        press("Btn_MusicOn", (0.5, 0), (150, 200), "ON", (0.25, 0.7, 0.35, 1), "MusicOn", "MusicOn", (260, 110)),
        press("Btn_MusicOff", (0.5, 0), (150, 200), "OFF", (0.5, 0.5, 0.55, 1), "MusicOff", "MusicOff", (260, 110)),
        label("SoundLabel", (0.5, 0), (300, 110), (-200, 340), "sound", 48, (0.85, 0.9, 1, 1), "MiddleLeft"),
        press("Btn_SoundOn", (0.5, 0), (150, 340), "ON", (0.25, 0.7, 0.35, 1), "SoundOn", "SoundOn", (260, 110)),
        press("Btn_SoundOff", (0.5, 0), (150, 340), "OFF", (0.5, 0.5, 0.55, 1), "SoundOff", "SoundOff", (260, 110)),
        press("Btn_Back", (0.5, 0), (0, 560), "BACK", (0.9, 0.35, 0.25, 1), "No"),
    ])
    quit_panel = panel("Panel_Quit", "Quit", "QUIT?", [
        press("Btn_Yes", (0.5, 0), (-140, 300), "YES", (0.9, 0.35, 0.25, 1), "Yes", size=(250, 120)),
        press("Btn_No", (0.5, 0), (140, 300), "NO", (0.25, 0.7, 0.35, 1), "No", size=(250, 120)),
    ])
    backdrop = obj("Backdrop", comps=[rect((0, 0), (0, 0), anchor_max=(1, 1), pivot=(0, 0)),
                                      image([0.25, 0.45, 0.8, 1], False)])
    return {"objects": [
        obj("MainCamera", tag="MainCamera", comps=[comp("Camera", clear="SolidColor",
                                                        clearColor=[0.25, 0.45, 0.8, 1])]),
        canvas([backdrop, main, settings, quit_panel]),
        obj("Menu", oid="menu", comps=[music(), comp("ButtonPress", EscapeScene="S6_LegacyMenu")]),
    ]}


# ---------------------------------------------------------------------------------------------
# S7_TiltCalibration

def tilt_calibration():
    card = [0.1, 0.12, 0.2, 0.8]
    slider = obj("Sdr_Sensitivity", oid="slider", comps=[
        rect((0, 0), (620, 60), (60, 560)), image([0.05, 0.05, 0.08, 0.9]),
        comp("Slider", minValue=0, maxValue=10, value=5, fillRect={"ref": "sliderFill"},
             handleRect={"ref": "sliderHandle"},
             onValueChanged=[{"target": {"ref": "calibration"}, "entry": "TiltCalibration.FncSensitivity"}]),
    ], children=[
        obj("Fill", oid="sliderFill", comps=[rect((0, 0), (0, 0), anchor_max=(1, 1), pivot=(0, 0)),
                                             image([0.3, 0.8, 0.4, 1], False)]),
        obj("Handle", oid="sliderHandle", comps=[rect((0, 0.5), (40, 90)), image([1, 1, 1, 1], False)]),
    ])
    panel = obj("Panel", oid="panel", comps=[rect((0, 0), (760, 1000), (20, 40), pivot=(0, 0)), image(card, False)],
                children=[
        label("Title", (0, 0), (720, 110), (40, 20), "TILT CALIBRATION", 64, (1, 0.85, 0.3, 1)),
        label("Help", (0, 0), (700, 150), (40, 130),
              "hold the device the way you like to play\n(or the emulated tilt: I K J L, T + mouse)\nthen press CALIBRATE",
              30, (0.85, 0.9, 1, 1), "UpperLeft"),
        obj("Live", oid="live", comps=[rect((0, 0), (700, 160), (40, 300), pivot=(0, 0)),
                                       text("", 32, (1, 1, 1, 1), "UpperLeft")]),
        label("SensitivityLabel", (0, 0), (600, 60), (60, 490), "sensitivity", 40, (0.85, 0.9, 1, 1)),
        slider,
        wired_button("Btn_Calibrate", (0, 0), (620, 120), (60, 680), "CALIBRATE", (0.25, 0.7, 0.35, 1),
                     "calibration", "TiltCalibration.FncCalibrate", font=52),
        wired_button("Btn_Back", (0, 0), (620, 110), (60, 830), "BACK", (0.9, 0.35, 0.25, 1), "calibration",
                     "TiltCalibration.FncBack", font=44, oid="btnBack"),
    ])
    # Keyboard and controller reach: the arrows move between the slider and the buttons (left and
    # right on the slider move it) and Enter presses.
    focus = obj("MenuFocus", comps=[comp("MenuFocus", Panels=[
        {"Panel": {"ref": "panel"}, "First": {"ref": "slider"}, "Back": {"ref": "btnBack"}}])])
    return {"objects": [
        obj("Sun", rot=[40, -30, 0], comps=[comp("Light", intensity=1.1, ambientColor=[0.45, 0.47, 0.55, 1])]),
        obj("MainCamera", [0, 1.2, -6.5], [6, 0, 0], tag="MainCamera", comps=[
            comp("Camera", fieldOfView=45, clear="SolidColor", clearColor=[0.55, 0.7, 0.9, 1])]),
        obj("Floor", [0, -1.4, 0], children=[shape("Disc", [0, 0, 0], [6, 0.1, 6], (0.85, 0.85, 0.8), "Cylinder")]),
        obj("PreviewAt", [1.6, 0.4, 0], [0, 0, 0], oid="previewAt"),
        obj("Calibration", oid="calibration", comps=[comp(
            "TiltCalibration", liveText={"ref": "live"}, sensitivity={"ref": "slider"},
            preview={"template": "tilt_preview"}, previewAt={"ref": "previewAt"})]),
        canvas([panel]),
        focus,
    ] + citygen.fader_overlay(fade_duration=0.8)}


def main():
    citygen.write("templates/missile.json", missile())
    citygen.write("templates/tilt_preview.json", tilt_preview())
    citygen.write("scenes/S4_Classic.json", classic())
    citygen.write("scenes/S5_FreeFlight.json", free_flight())
    citygen.write("scenes/S6_LegacyMenu.json", legacy_menu())
    citygen.write("scenes/S7_TiltCalibration.json", tilt_calibration())


if __name__ == "__main__":
    main()
