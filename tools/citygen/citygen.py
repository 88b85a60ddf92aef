#!/usr/bin/env python3
"""Writes the city gameplay scene and its templates: content/scenes/S3_CityToy.json and
content/templates/*.json (pickups, traffic, effects and the four catalog airplanes), all built
from the engine's primitive shapes in bright toy colours. The output is committed; run this again
after changing it:  python3 tools/citygen/citygen.py [content-dir]

The street runs along +z. Lanes are at x = -2.5 (oncoming) and x = +2.5; the airplane's box is
x -5.2..5.2 and y 0.8..6 (steering stops a unit inside it). Three scenery pieces, 180 units long
and centred on their z, leapfrog 540 units ahead once the airplane is 150 units past their
centre, so the corridor never ends.
"""
import json
import math
import os
import random
import sys

if len(sys.argv) > 2 or (len(sys.argv) == 2 and sys.argv[1].startswith("-")):
    # The generators take one optional argument, the content directory; anything else (--help)
    # would otherwise become a directory of generated files.
    sys.exit("usage: %s [content-dir]" % os.path.basename(sys.argv[0]))
CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
RNG = random.Random(20240611)  # fixed: the committed output must not change between runs

PIECE_LENGTH = 180.0
PIECE_COUNT = 3
ROAD_HALF = 5.0
BUILDING_FRONT = 8.5
SIDEWALK_WIDTH = 3.5  # from the kerb to the building fronts
KERB_TUCK = 0.02  # the sidewalk's slab starts this far behind the kerb's face, under the kerb
SIDEWALK_SLAB = SIDEWALK_WIDTH - KERB_TUCK
LAWN_OUTER = 70.0
# The lawns reach under the sidewalks' outer edge, so that no strip of the ground is missing
# between the buildings (the sky would show through it as a line).
LAWN_INNER = ROAD_HALF + SIDEWALK_WIDTH - 0.1
MIXER = {"asset": "audio/main_mixer.json"}

# ---------------------------------------------------------------------------------------------
# Small builders


def rgba(c, a=1.0):
    return [round(c[0], 3), round(c[1], 3), round(c[2], 3), a]


def material(color, emission=None, mode=None, lit=True, tint=None):
    m = {"_Color": rgba(color) if len(color) == 3 else color}
    if emission is not None:
        m["_EmissionColor"] = rgba(emission)
    if tint is not None:
        m["_TintColor"] = tint
    if mode is not None:
        m["mode"] = mode
    if not lit:
        m["lit"] = False
    return m


def v3(v):
    return [round(float(x), 3) for x in v]


def obj(name, pos=None, rot=None, scale=None, tag=None, comps=None, children=None, oid=None, active=None):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = v3(pos)
    if rot is not None:
        o["rotation"] = v3(rot)
    if scale is not None:
        o["scale"] = v3(scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def shape(name, pos, scale, color, prim="Cube", rot=None, **mat):
    return obj(name, pos, rot, scale,
               comps=[{"type": "MeshRenderer", "fields": {"primitive": prim, "material": material(color, **mat)}}])


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def write(relative, data):
    path = os.path.join(CONTENT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# Toy palette.
RED = (0.93, 0.22, 0.20)
ORANGE = (1.0, 0.55, 0.12)
YELLOW = (1.0, 0.85, 0.15)
LIME = (0.55, 0.85, 0.25)
TEAL = (0.15, 0.75, 0.70)
BLUE = (0.20, 0.45, 0.95)
PURPLE = (0.60, 0.35, 0.85)
PINK = (0.98, 0.50, 0.70)
WHITE = (0.96, 0.96, 0.94)
CREAM = (0.98, 0.92, 0.78)
GREY = (0.55, 0.57, 0.60)
DARK = (0.16, 0.17, 0.20)
BUILDING_COLOURS = [RED, ORANGE, YELLOW, LIME, TEAL, BLUE, PURPLE, PINK, CREAM, WHITE]


def darker(c, f=0.7):
    return tuple(x * f for x in c)


# ---------------------------------------------------------------------------------------------
# Pickups

def spin(seconds=1.6, bob=0.15):
    return comp("Animation", clips=[
        {"name": "spin", "wrap": "Loop", "rotation": [{"time": 0, "value": [0, 0, 0]},
                                                       {"time": seconds, "value": [0, 360, 0]}]},
    ])


def pickup(name, tag, item, value, sound, attract, visuals, radius=0.55):
    return obj(name, tag=tag, comps=[
        comp("SphereCollider", isTrigger=True, radius=radius),
        comp("PickupItem", ItemType=item, ItemValue=value, CoinCollectSound={"asset": sound},
             CanAttractByMagnet=attract),
        spin(),
    ], children=visuals)


def coin(colour, rim, size):
    # A disc standing up, facing the airplane, with a raised rim and a stamped centre.
    return [
        shape("Disc", [0, 0, 0], [size, 0.07, size], colour, "Cylinder", rot=[90, 0, 0],
              emission=darker(colour, 0.5)),
        shape("Rim", [0, 0, 0], [size * 1.1, 0.05, size * 1.1], rim, "Torus", rot=[90, 0, 0],
              emission=darker(rim, 0.3)),
        shape("Stamp", [0, 0, -0.08], [size * 0.45, 0.05, size * 0.45], rim, "Cylinder", rot=[90, 0, 0]),
    ]


def templates():
    t = {}
    t["coin_silver"] = pickup("CoinSilver", "CoinSilver", "CoinSilver", 1, "audio/coin.wav", True,
                              coin((0.86, 0.89, 0.95), (0.62, 0.66, 0.75), 0.95))
    t["coin_gold"] = pickup("CoinGold", "CoinGold", "CoinGold", 100, "audio/coin.wav", True,
                            coin((1.0, 0.80, 0.15), (0.90, 0.55, 0.05), 1.25), radius=0.75)
    t["battery"] = pickup("Battery", "Battery", "Battery", 0, "audio/battery.wav", True, [obj("Model", scale=[1.4, 1.4, 1.4], children=[
        shape("Cell", [0, 0, 0], [0.5, 0.4, 0.5], LIME, "Cylinder", emission=(0.1, 0.3, 0.05)),
        shape("Band", [0, 0.25, 0], [0.52, 0.1, 0.52], DARK, "Cylinder"),
        shape("Cap", [0, 0.47, 0], [0.22, 0.08, 0.22], GREY, "Cylinder"),
        shape("Bolt", [0, 0, -0.26], [0.12, 0.4, 0.04], YELLOW, emission=(0.5, 0.4, 0.0), rot=[0, 0, 20]),
    ])])
    t["power_magnet"] = pickup("PowerMagnet", "PowerPickup", "Magnet", 1, "audio/powerup.wav", False, [
        shape("Horseshoe", [0, 0.1, 0], [1.1, 1.1, 1.1], RED, "Torus", rot=[90, 0, 0], emission=(0.3, 0.0, 0.0)),
        shape("TipLeft", [-0.38, -0.3, 0], [0.2, 0.3, 0.2], WHITE, "Cube"),
        shape("TipRight", [0.38, -0.3, 0], [0.2, 0.3, 0.2], WHITE, "Cube"),
        shape("Glow", [0, 0, 0], [1.4, 1.4, 1.4], (1.0, 0.3, 0.3, 0.25), "Sphere", mode="Transparent", lit=False),
    ])
    t["power_nitro"] = pickup("PowerNitro", "PowerPickup", "Nitro", 1, "audio/powerup.wav", False, [
        shape("Can", [0, 0, 0], [0.45, 0.45, 0.45], ORANGE, "Capsule", rot=[0, 0, 0], emission=(0.3, 0.1, 0.0)),
        shape("Nozzle", [0, -0.55, 0], [0.3, 0.1, 0.3], GREY, "Cylinder"),
        shape("Flame", [0, -0.8, 0], [0.25, 0.2, 0.25], (1.0, 0.7, 0.1, 0.8), "Sphere", mode="Additive", lit=False),
        shape("Glow", [0, 0, 0], [1.4, 1.4, 1.4], (1.0, 0.6, 0.1, 0.25), "Sphere", mode="Transparent", lit=False),
    ])
    t["power_shield"] = pickup("PowerShield", "PowerPickup", "Shield", 1, "audio/powerup.wav", False, [
        shape("Crest", [0, 0, 0], [0.8, 0.9, 0.2], BLUE, "Cube", emission=(0.05, 0.1, 0.3)),
        shape("Point", [0, -0.5, 0], [0.55, 0.55, 0.19], BLUE, "Cube", rot=[0, 0, 45]),
        shape("Star", [0, 0.05, -0.12], [0.3, 0.3, 0.05], WHITE, "Cube", rot=[0, 0, 45]),
        shape("Bubble", [0, 0, 0], [1.5, 1.5, 1.5], (0.3, 0.8, 1.0, 0.25), "Sphere", mode="Transparent", lit=False),
    ])

    # Traffic: the root is at road height (y 0.13); its collider covers the whole vehicle.
    def vehicle(name, body_size, colour, speed, extra):
        w, h, l = body_size
        wheels = []
        for sx in (-1, 1):
            for sz in (-1, 1):
                wheels.append(shape("Wheel", [sx * (w / 2 - 0.05), 0.22, sz * (l / 2 - 0.7)], [0.5, 0.12, 0.5], DARK,
                                    "Cylinder", rot=[0, 0, 90]))
        return obj(name, tag="Enemy", comps=[
            comp("RigidBody", isKinematic=True, useGravity=False),
            comp("BoxCollider", size=[w, h + 0.25, l], center=[0, (h + 0.25) / 2, 0]),
            comp("AudioSource", playOnStart=False, spatialBlend=1, minDistance=3, maxDistance=60,
                 output={"mixer": MIXER, "group": "effects"}),
            comp("VehicleMovement", ForwardSpeed=speed, VehicleSound={"asset": "audio/car_pass.wav"}),
        ], children=wheels + extra)

    car_h = 0.75
    t["car_red"] = vehicle("CarRed", (1.8, 1.2, 3.8), RED, 10, [
        shape("Body", [0, 0.25 + car_h / 2, 0], [1.8, car_h, 3.8], RED),
        shape("Cabin", [0, 0.25 + car_h + 0.28, -0.2], [1.5, 0.56, 2.0], WHITE),
        shape("Windscreen", [0, 0.25 + car_h + 0.28, 0.81], [1.4, 0.45, 0.05], (0.3, 0.5, 0.8), emission=(0.05, 0.1, 0.2)),
        shape("LightL", [-0.6, 0.6, 1.91], [0.3, 0.15, 0.05], YELLOW, emission=(0.8, 0.7, 0.2), lit=False),
        shape("LightR", [0.6, 0.6, 1.91], [0.3, 0.15, 0.05], YELLOW, emission=(0.8, 0.7, 0.2), lit=False),
    ])
    t["car_taxi"] = vehicle("CarTaxi", (1.8, 1.25, 4.0), YELLOW, 12, [
        shape("Body", [0, 0.25 + car_h / 2, 0], [1.8, car_h, 4.0], YELLOW),
        shape("Cabin", [0, 0.25 + car_h + 0.28, -0.1], [1.5, 0.56, 2.1], YELLOW),
        shape("Sign", [0, 0.25 + car_h + 0.65, -0.1], [0.6, 0.2, 0.3], WHITE, emission=(0.4, 0.4, 0.3)),
        shape("Stripe", [0, 0.55, 0], [1.82, 0.12, 3.6], DARK),
        shape("Windscreen", [0, 0.25 + car_h + 0.28, 0.96], [1.4, 0.45, 0.05], (0.3, 0.5, 0.8)),
    ])
    t["bus_blue"] = vehicle("BusBlue", (2.3, 2.45, 8.0), BLUE, 8, [
        shape("Body", [0, 0.25 + 1.2, 0], [2.3, 2.4, 8.0], BLUE),
        shape("Windows", [0, 0.25 + 1.65, 0], [2.34, 0.7, 7.2], (0.75, 0.9, 1.0), emission=(0.1, 0.15, 0.2)),
        shape("Roof", [0, 0.25 + 2.45, 0], [2.1, 0.1, 7.6], WHITE),
        shape("Front", [0, 0.25 + 1.65, 4.01], [2.0, 0.8, 0.05], (0.75, 0.9, 1.0), emission=(0.1, 0.15, 0.2)),
    ])

    # Effects where the airplane dies: a fireball with its bang, and tumbling pieces.
    t["explosion"] = obj("Explosion", comps=[
        comp("ParticleEmitter", burstCount=70, speed=7, speedVariation=0.6, lifetime=0.9, startSize=1.4,
             endSize=0.2, startColor=[1, 0.85, 0.3, 1], endColor=[0.8, 0.15, 0.05, 0], mode="Additive", gravity=-2),
        comp("AudioSource", clip={"asset": "audio/crash.wav"}, playOnStart=True,
             output={"mixer": MIXER, "group": "effects"}),
        comp("DestroyAfter", seconds=2.5),
    ])
    t["debris"] = obj("Debris", comps=[
        comp("ParticleEmitter", burstCount=24, speed=6, speedVariation=0.5, lifetime=1.8, gravity=12, startSize=0.35,
             endSize=0.25, startColor=[0.9, 0.9, 0.85, 1], endColor=[0.3, 0.3, 0.3, 1], shape="Cube", mode="Opaque",
             spreadDegrees=80),
        comp("DestroyAfter", seconds=2.5),
    ])
    add_colour_blind_looks(t)
    add_soft_crash(t)
    return t


# ---------------------------------------------------------------------------------------------
# Display switches that change templates (applied by LookSwitches when a scene starts)

# The colour-blind look's palette: Okabe-Ito colours, which stay apart with protanopia,
# deuteranopia and tritanopia (tools/cvd/cvd.py --palette prints how far apart).
SAFE_PALETTE = {
    "silver coin": (0.95, 0.95, 0.95),
    "gold coin": (0.902, 0.624, 0.0),   # orange
    "battery": (0.0, 0.620, 0.451),     # bluish green
    "magnet": (0.835, 0.369, 0.0),      # vermillion
    "nitro": (0.800, 0.475, 0.655),     # reddish purple
    "shield": (0.0, 0.447, 0.698),      # blue
}
SAFE_INK = (0.05, 0.05, 0.06)  # the marks on the pickups: near black, the darkest a screen shows
SAFE_WHITE = (0.97, 0.97, 0.97)


def find_child(tree, name):
    for child in tree.get("children", []):
        if child["name"] == name:
            return child
        found = find_child(child, name)
        if found is not None:
            return found
    return None


def safe_look(tree, colours, shape_parts=None, plain=None):
    """Gives the pickup template `tree` its colour-blind look: `colours` maps a part's name to its
    colour (and optional emission); `shape_parts` is the telling shape (switched off until the
    look is on); `plain` names a part the shape replaces. The marks of a shape run through the
    pickup's body, so one part shows on the front and on the back as the pickup spins."""
    for name, colour in colours.items():
        part = find_child(tree, name)
        base, emission = colour if isinstance(colour[0], tuple) else (colour, (0, 0, 0))
        alpha = part["components"][0]["fields"]["material"]["_Color"][3]
        part["components"].append(comp("SafeColour", Colour=rgba(base, alpha), Emission=rgba(emission)))
    shape_obj = None
    if shape_parts:
        shape_obj = obj("SafeShape", active=False, comps=[comp("SafeShape", ShownInLook=True)], children=shape_parts)
        tree.setdefault("children", []).append(shape_obj)
    if plain:
        find_child(tree, plain)["components"].append(comp("SafeShape", ShownInLook=False))
    return shape_obj


def add_colour_blind_looks(t):
    """Each pickup is told apart by its shape as well as its colour: the silver coin is a plain
    disc, the gold coin carries a star, the battery a plus sign, the magnet is a U, the nitro can
    carries chevrons, and the shield a cross."""
    p = SAFE_PALETTE
    glow = lambda c: (c[0], c[1], c[2], 0.25)
    safe_look(t["coin_silver"], {"Disc": (p["silver coin"], darker(p["silver coin"], 0.3)),
                                 "Rim": (0.38, 0.38, 0.42), "Stamp": (0.38, 0.38, 0.42)})
    # Crossing marks differ a little in depth, so that their faces never share a plane (and flicker).
    star = [shape("Ray", [0, 0, 0], [0.62, 0.62, depth], SAFE_INK, rot=[0, 0, r], lit=False)
            for r, depth in ((0, 0.26), (45, 0.28))]
    safe_look(t["coin_gold"], {"Disc": (p["gold coin"], darker(p["gold coin"], 0.25)),
                               "Rim": darker(p["gold coin"], 0.6), "Stamp": darker(p["gold coin"], 0.6)}, star)
    plus = [shape("Bar", [0, -0.27, 0], size, SAFE_WHITE, lit=False) for size in ([0.22, 0.06, 0.54], [0.06, 0.22, 0.56])]
    marks = safe_look(t["battery"], {"Cell": (p["battery"], darker(p["battery"], 0.2)), "Band": SAFE_INK,
                                     "Cap": SAFE_WHITE, "Bolt": ((0.941, 0.894, 0.259), (0.4, 0.38, 0.1))}, plus)
    marks["scale"] = v3([1.4, 1.4, 1.4])  # as the battery's model
    u = [shape("ArmLeft", [-0.38, 0.075, 0], [0.2, 0.45, 0.2], p["magnet"], emission=darker(p["magnet"], 0.3)),
         shape("ArmRight", [0.38, 0.075, 0], [0.2, 0.45, 0.2], p["magnet"], emission=darker(p["magnet"], 0.3)),
         shape("Bow", [0, 0.4, 0], [0.96, 0.2, 0.2], p["magnet"], emission=darker(p["magnet"], 0.3))]
    safe_look(t["power_magnet"], {"Glow": glow(p["magnet"])}, u, plain="Horseshoe")
    chevron = [shape("Stroke", [side * 0.1, y, 0], [0.07, 0.3, 0.5 + 0.02 * side], SAFE_INK, rot=[0, 0, side * 45],
                     lit=False)
               for y in (0.22, -0.02) for side in (-1, 1)]
    safe_look(t["power_nitro"], {"Can": (p["nitro"], darker(p["nitro"], 0.3)), "Glow": glow(p["nitro"])}, chevron)
    cross = [shape("Bar", [0, 0, 0], size, SAFE_WHITE, lit=False) for size in ([0.5, 0.12, 0.26], [0.12, 0.7, 0.28])]
    safe_look(t["power_shield"], {"Crest": (p["shield"], darker(p["shield"], 0.3)), "Point": p["shield"],
                                  "Bubble": (0.337, 0.706, 0.914, 0.25)}, cross, plain="Star")


def add_soft_crash(t):
    """The crash effects carry their reduced-motion form (fewer, fainter, slower particles)."""
    for name in ("explosion", "debris"):
        t[name]["components"].append(comp("SoftCrash"))


# ---------------------------------------------------------------------------------------------
# Airplanes of the catalog (tiers: price 0 / 1000 / 5000 / 10000)

AIRPLANES = [
    # name, template, main colour, trim colour, wing span, wing chord
    ("Sparrow", "airplane_sparrow", YELLOW, RED, 2.4, 0.55),
    ("Robin", "airplane_robin", RED, WHITE, 2.5, 0.6),
    ("Falcon", "airplane_falcon", BLUE, WHITE, 2.2, 0.5),
    ("Eagle", "airplane_eagle", LIME, ORANGE, 2.8, 0.65),
]


def airplane(index, name, main, trim, span, chord):
    propeller = obj("Propeller", [0, 0, 0.98], comps=[comp("FanRotate", Axis=[0, 0, 1440])], children=[
        shape("BladeA", [0, 0, 0], [0.08, 1.0, 0.03], DARK),
        shape("BladeB", [0, 0, 0], [1.0, 0.08, 0.03], DARK),
    ])
    trail = lambda side: obj("Trail" + side, [(-1 if side == "L" else 1) * span / 2, 0.02, -0.1], comps=[
        {"type": "LineRenderer", "fields": {
            "worldSpace": False, "points": [[0, 0, 0], [0, 0, -2.5], [0, 0, -5]],
            "startWidth": 0.09, "endWidth": 0.01,
            "startColor": [1, 1, 1, 0.85], "endColor": [1, 1, 1, 0]}},
        # The tint fades the trail in with the pitch input.
        comp("Trail")])
    body_parts = [
        shape("Fuselage", [0, 0, 0], [0.55, 0.8, 0.55], main, "Capsule", rot=[90, 0, 0]),
        shape("Cockpit", [0, 0.26, 0.15], [0.38, 0.3, 0.55], (0.55, 0.8, 1.0, 0.85), "Sphere", mode="Transparent",
              emission=(0.05, 0.1, 0.15)),
        shape("Wing", [0, -0.06, 0.1], [span, 0.08, chord], trim),
        shape("WingTipL", [-span / 2, -0.06, 0.1], [0.1, 0.1, chord * 0.9], main),
        shape("WingTipR", [span / 2, -0.06, 0.1], [0.1, 0.1, chord * 0.9], main),
        shape("Tailplane", [0, 0.05, -0.72], [0.95, 0.06, 0.3], trim),
        shape("Fin", [0, 0.3, -0.72], [0.06, 0.5, 0.32], trim),
        shape("Nose", [0, 0, 0.86], [0.2, 0.2, 0.2], WHITE, "Sphere"),
        propeller, trail("L"), trail("R"),
    ]
    if index >= 2:  # the faster airplanes carry a second, lower wing stub and a stripe
        body_parts.append(shape("Stripe", [0, 0.0, 0.0], [0.57, 0.12, 1.1], WHITE, rot=[0, 0, 0]))
    if index == 3:
        body_parts.append(shape("FinL", [-0.4, 0.22, -0.72], [0.05, 0.35, 0.28], trim))
        body_parts.append(shape("FinR", [0.4, 0.22, -0.72], [0.05, 0.35, 0.28], trim))
    nitro_flame = obj("Plane_Nitro", [0, 0, -0.9], children=[
        shape("Flame", [0, 0, -0.35], [0.35, 0.35, 0.9], (1.0, 0.55, 0.1, 0.9), "Sphere", mode="Additive", lit=False),
        obj("Sparks", [0, 0, -0.5], [0, 180, 0], comps=[comp(
            "ParticleEmitter", burstCount=0, rate=80, speed=4, spreadDegrees=12, lifetime=0.35, startSize=0.3,
            endSize=0.05, startColor=[1, 0.8, 0.3, 1], endColor=[1, 0.2, 0.05, 0], mode="Additive")]),
    ])
    return obj("Airplane" + name, tag="Player", comps=[
        comp("RigidBody", mass=1, drag=0.8, angularDrag=5, useGravity=False),
        comp("BoxCollider", size=[1.3, 0.45, 1.6]),
        comp("PlayerControlsCustom", AirplaneId=index, turnSpeed=0.13, maxTurnLeanHorizontal=35,
             maxTiltVertical=32, NitroForceMult=2, explosion={"template": "explosion"},
             pieces={"template": "debris"}, X_Min=-5.2, X_Max=5.2, Y_Min=0.8, Y_Max=6, Z_Min=0, Z_Max=0),
        comp("AudioSource", clip={"asset": "audio/engine_loop.wav"}, loop=True, playOnStart=True, volume=0.2,
             output={"mixer": MIXER, "group": "effects"}),
        comp("EngineSound", CruiseSpeed=25),
        comp("AudioListener"),
    ], children=[
        obj("Body", children=body_parts),
        shape("Plane_Magnet", [0, 0, 0], [3.2, 3.2, 3.2], (0.95, 0.3, 0.4, 0.14), "Sphere", mode="Transparent",
              lit=False),
        nitro_flame,
        shape("Plane_Shield", [0, 0, 0], [3.4, 2.2, 3.4], (0.3, 0.85, 1.0, 0.28), "Sphere", mode="Transparent",
              lit=False, emission=(0.05, 0.2, 0.3)),
    ])


def catalog():
    tiers = [(0, 100, 0.4, 80, True), (1000, 100, 0.6, 80, False), (5000, 120, 0.5, 110, False),
             (10000, 150, 0.8, 140, False)]
    records = []
    for (name, template, *_), (price, speed, handling, battery, unlocked) in zip(AIRPLANES, tiers):
        records.append({"Name": name, "PlayerAirplane": {"template": template}, "StartSpeed": speed,
                        "MaxSpeed": 200, "StartHandling": handling, "MaxHandling": 1, "StartBattery": battery,
                        "MaxBattery": 150, "Unlocked": unlocked, "Price": price})
    return {"type": "DataAirplanes", "fields": {"Airplanes": records}}


# ---------------------------------------------------------------------------------------------
# Scenery pieces


def building(side, z_centre, length, rng):
    depth = rng.uniform(8, 12)
    height = rng.choice([7, 9, 11, 13, 16, 20, 24, 28])
    colour = rng.choice(BUILDING_COLOURS)
    x_centre = side * (BUILDING_FRONT + depth / 2)
    parts = [shape("Block", [x_centre, height / 2, z_centre], [depth, height, length], colour)]
    roof = rng.choice([RED, DARK, WHITE, TEAL, ORANGE])
    parts.append(shape("Roof", [x_centre, height + 0.25, z_centre], [depth + 0.4, 0.5, length + 0.4], roof))
    # Window bands on the street face, a light stripe every few metres.
    face_x = side * (BUILDING_FRONT - 0.04)
    bands = min(3, int(height // 5))
    for b in range(bands):
        y = 3.0 + b * (height - 4.0) / max(1, bands)
        parts.append(shape("Windows", [face_x, y, z_centre], [0.1, 1.1, length * 0.8], (0.80, 0.92, 1.0),
                           emission=(0.12, 0.16, 0.22)))
    parts.append(shape("Door", [face_x, 1.1, z_centre], [0.12, 2.2, 1.6], darker(colour, 0.5)))
    return parts


def tree(x, z, rng):
    h = rng.uniform(1.6, 2.4)
    return [
        shape("Trunk", [x, h / 2 + 0.3, z], [0.3, h / 2, 0.3], (0.50, 0.32, 0.18), "Cylinder"),
        shape("Leaves", [x, h + 0.9, z], [1.8, 1.8, 1.8], rng.choice([LIME, (0.3, 0.7, 0.3), (0.45, 0.8, 0.2)]),
              "Sphere"),
    ]


def piece(index, rng):
    half = PIECE_LENGTH / 2
    parts = [
        shape("Road", [0, -0.05, 0], [2 * ROAD_HALF, 0.1, PIECE_LENGTH], (0.24, 0.25, 0.29)),
        shape("EdgeLineL", [-ROAD_HALF + 0.3, 0.005, 0], [0.15, 0.02, PIECE_LENGTH], WHITE),
        shape("EdgeLineR", [ROAD_HALF - 0.3, 0.005, 0], [0.15, 0.02, PIECE_LENGTH], WHITE),
        # The sidewalks start a little behind the kerbs' road-side faces, so that no two faces
        # share a plane (which would flicker between them).
        shape("SidewalkL", [-(ROAD_HALF + KERB_TUCK + SIDEWALK_SLAB / 2), 0.12, 0], [SIDEWALK_SLAB, 0.24, PIECE_LENGTH],
              (0.80, 0.77, 0.72)),
        shape("SidewalkR", [ROAD_HALF + KERB_TUCK + SIDEWALK_SLAB / 2, 0.12, 0], [SIDEWALK_SLAB, 0.24, PIECE_LENGTH],
              (0.80, 0.77, 0.72)),
        shape("KerbL", [-ROAD_HALF - 0.1, 0.14, 0], [0.2, 0.28, PIECE_LENGTH], (0.95, 0.35, 0.3)),
        shape("KerbR", [ROAD_HALF + 0.1, 0.14, 0], [0.2, 0.28, PIECE_LENGTH], (0.95, 0.35, 0.3)),
        shape("LawnL", [-(LAWN_INNER + LAWN_OUTER) / 2, -0.06, 0], [LAWN_OUTER - LAWN_INNER, 0.1, PIECE_LENGTH],
              (0.45, 0.75, 0.35)),
        shape("LawnR", [(LAWN_INNER + LAWN_OUTER) / 2, -0.06, 0], [LAWN_OUTER - LAWN_INNER, 0.1, PIECE_LENGTH],
              (0.45, 0.75, 0.35)),
    ]
    # Dashed centre line between the two lanes.
    z = -half + 3
    while z < half:
        parts.append(shape("Dash", [0, 0.005, z], [0.18, 0.02, 3.5], YELLOW))
        z += 9
    # Buildings on both sides with small gaps; trees in some of the gaps.
    for side in (-1, 1):
        z = -half
        while z < half - 6:
            length = min(rng.uniform(10, 20), half - z)
            parts += building(side, z + length / 2, length, rng)
            z += length
            gap = rng.uniform(1.5, 4.0)
            if rng.random() < 0.5 and z + gap < half:
                parts += tree(side * (ROAD_HALF + 2.6), z + gap / 2, rng)
            z += gap
    # Street lights hung over the centre line on cables between the buildings.
    lamps = []
    z = -half + 10
    while z < half:
        lamps.append(shape("Cable", [0, 9.4, z], [2 * BUILDING_FRONT, 0.05, 0.05], DARK))
        lamps.append(shape("Lamp", [0, 9.05, z], [0.55, 0.45, 0.55], (1.0, 0.9, 0.55), "Sphere",
                           emission=(0.9, 0.75, 0.35), lit=False))
        z += 20
    parts.append(obj("StreetLightsCentreLine_%d" % (index + 1), children=lamps))
    return obj("CityPiece%d" % (index + 1), [0, 0, index * PIECE_LENGTH], comps=[comp("EnvironmentSpawner")],
               children=parts)


# ---------------------------------------------------------------------------------------------
# HUD

def rect(anchor, size, offset=(0, 0), pivot=None, anchor_max=None):
    f = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor), "size": list(size),
         "offset": list(offset)}
    f["pivot"] = list(pivot if pivot is not None else anchor)
    return comp("RectPlacement", **f)


def image(colour, raycast=True):
    return comp("Image", color=colour, raycastTarget=raycast)


def text(value, size, colour=(1, 1, 1, 1), align="MiddleCenter"):
    return comp("Text", text=value, fontSize=size, color=list(colour), align=align)


def label(name, anchor, size, offset, value, font, colour=(1, 1, 1, 1), align="MiddleLeft", oid=None, active=None):
    return obj(name, oid=oid, active=active, comps=[rect(anchor, size, offset), text(value, font, colour, align)])


def round_image(colour, raycast=True):
    return comp("Image", color=colour, raycastTarget=raycast, round=True)


# The hints sit over the city, whose sky, walls and road run from near white to near black: white
# text on this backing keeps a contrast above 10:1 over any of them (white behind the backing
# still leaves it below a luminance of 0.05).
HINT_BACKING = [0.04, 0.05, 0.09, 0.85]


def hint(name, anchor, size, offset, oid, value, font):
    return obj(name + "Backing", comps=[rect(anchor, size, offset), image(HINT_BACKING, False)], children=[
        obj(name, oid=oid, comps=[rect((0, 0), (-32, 0), pivot=(0.5, 0.5), anchor_max=(1, 1)),
                                  text(value, font, (1, 1, 1, 1), "MiddleCenter")])])


def button(name, anchor, size, offset, caption, colour, oid=None, **handler):
    """A button whose ButtonHandler dispatches by its name (UiManager.FncBtnPress) unless told
    otherwise; `handler` holds its other fields, with GosToShow / GosToHide as lists of ids."""
    fields = {"EnumCallFnc": "FncBtnPress"}
    gos = {k: [{"ref": r} for r in handler.pop(k, [])] for k in ("GosToShow", "GosToHide")}
    if gos["GosToShow"] or gos["GosToHide"]:
        fields["ClsGos"] = {"GosToShow": gos["GosToShow"], "GosToHide": gos["GosToHide"], "GosToDestroy": []}
    fields.update(handler)
    return obj(name, oid=oid, comps=[
        rect(anchor, size, offset), image(list(colour)), comp("Button"),
        comp("VarnoScripts.ButtonHandler", **fields),
    ], children=[obj("Caption", comps=[rect((0, 0), (0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5)),
                                       text(caption, 44, (1, 1, 1, 1))])])


def daily_line():
    """The run-over panel's line of the day's bests, under the results: hidden but in a daily
    flight, whose end fills it ("DAILY 2026-12-23  BEST 1234 m  COINS 56") and shows it."""
    return label("DailyFigures", (0.5, 0), (800, 50), (0, 508), "", 34, (0.85, 0.7, 1, 1), "MiddleCenter",
                 oid="dailyText", active=False)


def hud():
    panel_bg = [0.1, 0.12, 0.2, 0.8]
    top = [
        # Coins of this run.
        obj("CoinBadge", comps=[rect((0, 0), (330, 100), (30, 30)), image([0.1, 0.12, 0.2, 0.55], False)], children=[
            obj("CoinIcon", comps=[rect((0, 0.5), (64, 64), (20, 0), pivot=(0, 0.5)), image([1, 0.82, 0.2, 1], False)]),
            label("CoinsValue", (0, 0.5), (230, 80), (100, 0), "0", 60, oid="coinsText"),
        ]),
        # Distance, top centre.
        obj("DistanceBadge", comps=[rect((0.5, 0), (320, 100), (0, 30)), image([0.1, 0.12, 0.2, 0.55], False)],
            children=[label("DistanceValue", (0.5, 0.5), (300, 90), (0, 0), "0", 60, align="MiddleCenter",
                            oid="distanceText")]),
        # Battery: a bar that empties, with the charge in seconds beside it.
        obj("BatteryBadge", comps=[rect((1, 0), (460, 100), (-170, 30)), image([0.1, 0.12, 0.2, 0.55], False)],
            children=[
                obj("BarFrame", comps=[rect((0, 0.5), (300, 44), (20, 0), pivot=(0, 0.5)),
                                       image([0.05, 0.05, 0.08, 0.9], False)], children=[
                    obj("BarFill", oid="batteryFill", comps=[rect((0, 0), (-8, -8), (4, 4), pivot=(0, 0),
                                                                  anchor_max=(1, 1)),
                                                             image([0.3, 0.85, 0.35, 1], False),
                                                             comp("BatteryBar", FullCharge=100, LowCharge=20)]),
                ]),
                obj("BarTip", comps=[rect((0, 0.5), (14, 24), (322, 0), pivot=(0, 0.5)),
                                     image([0.05, 0.05, 0.08, 0.9], False)]),
                label("BatteryValue", (0, 0.5), (110, 80), (345, 0), "100", 46, oid="batteryText"),
            ]),
        # The bank as the run began (its labels refresh when a scene starts and when the run ends).
        obj("BankBadge", comps=[rect((0, 0), (330, 70), (30, 140)), image([0.1, 0.12, 0.2, 0.55], False)], children=[
            label("BankCaption", (0, 0.5), (110, 60), (20, 0), "BANK", 30, (0.8, 0.85, 1, 1)),
            label("BankValue", (0, 0.5), (190, 60), (125, 0), "0", 40, oid="bankText"),
        ]),
        button("Btn_Pause", (1, 0), (120, 100), (-30, 30), "II", (0.95, 0.45, 0.2, 0.95), oid="btnPause",
               GosToShow=["pausePanel"]),
    ]
    # The stick is a round base with a round knob; the knob also shows what keys or a pad steer.
    joystick = obj("ControlsButtons", oid="controlsButtons", children=[
        obj("Joystick", comps=[rect((0, 1), (340, 340), (60, -60)), round_image([1, 1, 1, 0.18]),
                               {"type": "OnScreenJoystick", "fields": {"handle": {"ref": "stickHandle"},
                                                                       "radius": 120}}],
            children=[obj("Handle", oid="stickHandle", comps=[rect((0.5, 0.5), (140, 140)),
                                                               round_image([1, 1, 1, 0.55], False)])]),
        hint("Hint", (1, 1), (1160, 64), (-40, -40), "steeringHint",
             "Up: nose down, like a flight stick  -  arrows / WASD / stick to steer", 30),
    ])
    tilt = obj("ControlsAccelerometer", oid="controlsTilt", active=False, children=[
        hint("TiltHint", (0.5, 1), (700, 64), (0, -40), None, "tilt to steer", 34)])

    def panel(name, oid, title, rows, buttons, height=620):
        return obj(name, oid=oid, active=False, comps=[rect((0, 0), (0, 0), anchor_max=(1, 1), pivot=(0, 0)),
                                                      image([0.02, 0.03, 0.08, 0.55])], children=[
            obj("Card", comps=[rect((0.5, 0.5), (820, height)), image(panel_bg)], children=[
                label("Title", (0.5, 0), (800, 110), (0, 30), title, 84, (1, 0.85, 0.3, 1), "MiddleCenter"),
            ] + rows + buttons)])

    # Restart reloads the active scene and home goes to the menu, both through the fader (which
    # lets time run again); neither name is in the button table.
    pause = panel("PausePanel", "pausePanel", "PAUSED", [], [
        button("Btn_Resume", (0.5, 1), (520, 110), (0, -330), "RESUME", (0.25, 0.7, 0.35, 1), oid="btnResume",
               GosToHide=["pausePanel"]),
        button("Btn_Restart", (0.5, 1), (520, 110), (0, -195), "RESTART", (0.9, 0.35, 0.25, 1),
               EnumCallFnc="None", LoadScene=True, SceneIdToLoad=1000),
        button("Btn_Home", (0.5, 1), (520, 110), (0, -60), "MENU", (0.2, 0.45, 0.95, 1),
               EnumCallFnc="None", LoadScene=True, SceneIdToLoad=1),
    ])
    def result_row(name, caption, y, oid):
        return [label(name + "Label", (0.5, 0), (360, 70), (-200, y), caption, 44, (0.8, 0.85, 1, 1), "MiddleLeft"),
                label(name + "Run", (0.5, 0), (300, 70), (140, y), "0", 56, oid=oid, align="MiddleRight")]

    complete = panel("LevelCompletePanel", "completePanel", "RUN OVER", [
        label("NewBest", (0.5, 0), (800, 56), (0, 145), "NEW BEST!", 46, (0.3, 1, 0.45, 1), "MiddleCenter",
              oid="newBestText", active=False),
        *result_row("Coins", "coins", 205, "coinsRunText"),
        *result_row("Distance", "distance", 280, "distanceRunText"),
        *result_row("Best", "best distance", 355, "bestRunText"),
        *result_row("Bank", "bank", 430, "bankRunText"),
        daily_line(),
    ], [
        button("Btn_Restart", (0.5, 1), (380, 110), (-200, -50), "FLY AGAIN", (0.25, 0.7, 0.35, 1),
               oid="btnFlyAgain", EnumCallFnc="None", LoadScene=True, SceneIdToLoad=1000),
        button("Btn_Home", (0.5, 1), (380, 110), (200, -50), "MENU", (0.2, 0.45, 0.95, 1), oid="btnHomeComplete",
               EnumCallFnc="None", LoadScene=True, SceneIdToLoad=1),
    ], height=750)  # 1.4 times this still fits the 1080 reference height (the larger HUD)
    focus_frame = obj("FocusFrame", oid="focusFrame", active=False,
                      comps=[rect((0, 0), (0, 0), anchor_max=(1, 1), pivot=(0, 0))], children=[
        obj(n, comps=[rect(a, size, (0, 0), pivot=p, anchor_max=amax), image([1, 0.85, 0.3, 1], False)])
        for n, a, amax, size, p in [("Top", (0, 0), (1, 0), (0, 6), (0, 0)), ("Bottom", (0, 1), (1, 1), (0, 6), (0, 1)),
                                    ("Left", (0, 0), (0, 1), (6, 0), (0, 0)), ("Right", (1, 0), (1, 1), (6, 0), (1, 0))]])
    canvas = obj("Canvas", oid="hud", comps=[comp("Canvas", referenceResolution=[1920, 1080])],
                 children=top + [joystick, tilt, pause, complete, focus_frame])
    focus = obj("MenuFocus", comps=[comp("MenuFocus", FocusFrame={"ref": "focusFrame"}, Panels=[
        {"Panel": {"ref": "pausePanel"}, "First": {"ref": "btnResume"}, "Back": {"ref": "btnResume"}},
        # No back button: once the run is over Escape does nothing; the panel's buttons lead on.
        {"Panel": {"ref": "completePanel"}, "First": {"ref": "btnFlyAgain"}},
    ])])
    ui_manager = obj("UiManager", comps=[comp("UiManager", ClsUi={
        "Panels": {"LevelComplete": {"ref": "completePanel"}, "Pause": {"ref": "pausePanel"}},
        "Texts": {"MoneyInBank": [{"ref": "bankText"}, {"ref": "bankRunText"}],
                  "MoneyCollected": [{"ref": "coinsText"}, {"ref": "coinsRunText"}],
                  "DistanceCovered": [{"ref": "distanceText"}, {"ref": "distanceRunText"}],
                  "BatteryChargeAmount": [{"ref": "batteryText"}],
                  "BestDistance": [{"ref": "bestRunText"}], "NewBest": {"ref": "newBestText"},
                  "SteeringHint": {"ref": "steeringHint"}, "DailyFigures": {"ref": "dailyText"}},
        "ControlTypes": {"Buttons": {"ref": "controlsButtons"}, "Accelerometer": {"ref": "controlsTilt"}},
    })])
    return [canvas, ui_manager, focus]


# The larger HUD ("LargeHud"): every part grows by HUD_GROWTH; the distance and the bank then take
# a second row below the coins and the battery, and the hints wrap onto two lines, so that no two
# parts meet in any window (the canvas fits its whole 1920 x 1080 layout inside the window).
HUD_GROWTH = 1.4


def large_hud(objects):
    canvas = objects[0]
    canvas["components"][0]["fields"]["fitInside"] = True
    parts = []

    def part(tree, name, move=None, size=None):
        node = find_child(tree, name)
        node["id"] = "large" + name + str(len(parts))
        entry = {"Root": {"ref": node["id"]}}
        if move is not None:
            entry.update(Move=True, Offset=list(move))
        if size is not None:
            entry.update(Resize=True, Size=list(size))
        parts.append(entry)

    part(canvas, "CoinBadge")
    part(canvas, "BatteryBadge")
    part(canvas, "DistanceBadge", move=(0, 190))
    part(canvas, "BankBadge", move=(30, 190))
    part(canvas, "HintBacking", size=(1300, 128))
    part(canvas, "TiltHintBacking", size=(760, 128))
    for panel in ("PausePanel", "LevelCompletePanel"):
        part(find_child(canvas, panel), "Card")
    canvas["components"].append(comp("LargeHud", Scale=HUD_GROWTH, Parts=parts))
    return objects


def look_switches():
    """Applies the colour-blind look and the softer crash to the templates as the scene starts."""
    return obj("LookSwitches", comps=[comp("LookSwitches", SafeLooks=[
        {"template": n} for n in ("coin_silver", "coin_gold", "battery", "power_magnet", "power_nitro", "power_shield")],
        SoftCrashes=[{"template": "explosion"}, {"template": "debris"}])])


# ---------------------------------------------------------------------------------------------
# Scene fader: every scene of the build carries one, so that every change of scene fades out,
# shows the loading display and fades in.

INK = [0.06, 0.07, 0.12]  # the fader's cover colour: the night blue behind the HUD's panels
PANEL_BG = [0.1, 0.12, 0.2, 0.8]


def fader_overlay(fade_duration=1.5, start_alpha=1.0):
    """The fader canvas (drawn above every other canvas) and the object carrying the SceneFader.
    The cover image starts at `start_alpha`, so a scene opens covered and fades in."""
    stretch = rect((0, 0), (0, 0), anchor_max=(1, 1), pivot=(0, 0))
    # The wheel is a toy propeller: two crossed blades about a hub. Children turn with their parent
    # about their own centres, and the blades share the wheel's centre, so the whole cross spins.
    blades = [obj("Blade", comps=[rect((0.5, 0.5), (18, 96)), image([1, 0.85, 0.3, 1], False)]),
              obj("Hub", comps=[rect((0.5, 0.5), (30, 30)), image([0.93, 0.22, 0.2, 1], False)])]
    holder = obj("LoadingDisplay", oid="faderHolder", active=False, children=[
        obj("Card", comps=[rect((0.5, 0.5), (820, 300)), image(PANEL_BG, False)], children=[
            label("Title", (0.5, 0), (800, 110), (0, 20), "LOADING", 72, (1, 0.85, 0.3, 1), "MiddleCenter"),
            obj("WheelSpot", comps=[rect((0, 1), (96, 96), (55, -52), pivot=(0, 1))], children=[
                obj("Wheel", oid="faderWheel", comps=[rect((0.5, 0.5), (96, 18)), image([1, 0.85, 0.3, 1], False)],
                    children=blades)]),
            obj("BarFrame", comps=[rect((0, 1), (460, 44), (180, -78), pivot=(0, 1)),
                                   image([0.05, 0.05, 0.08, 0.9], False)], children=[
                obj("BarFill", oid="faderBar", comps=[rect((0, 0), (-8, -8), (4, 4), pivot=(0, 0), anchor_max=(1, 1)),
                                                      comp("Image", color=[1, 0.82, 0.2, 1], raycastTarget=False,
                                                           fillAmount=0)]),
            ]),
            obj("Percent", oid="faderText", comps=[rect((1, 1), (150, 80), (-20, -60), pivot=(1, 1)),
                                                   text("0 %", 48, (1, 1, 1, 1), "MiddleRight")]),
        ]),
    ])
    canvas = obj("FaderCanvas", comps=[comp("Canvas", referenceResolution=[1920, 1080], sortOrder=100)], children=[
        # Takes the pointer while it shows, so nothing under a fade can be pressed twice.
        obj("Fader", oid="faderImage", comps=[stretch, image(INK + [start_alpha])]),
        holder,
    ])
    fader = obj("SceneFader", comps=[comp("SceneFader", ImgFader={"ref": "faderImage"}, HolderData={"ref": "faderHolder"},
                                          ImgProgressBar={"ref": "faderBar"}, ImgProgressWheel={"ref": "faderWheel"},
                                          TxtProgress={"ref": "faderText"}, FadeDuration=fade_duration)])
    return [canvas, fader]


# ---------------------------------------------------------------------------------------------
# The scene


def scene():
    rng = random.Random(RNG.random())
    objects = [
        obj("Sun", rot=[48, -35, 0], comps=[comp("Light", color=[1, 0.97, 0.9, 1], intensity=1.05,
                                                 ambientColor=[0.45, 0.47, 0.55, 1])]),
        obj("Sky", comps=[comp("Atmosphere", fog=True, fogColor=[0.80, 0.88, 0.98, 1], fogStart=70, fogEnd=240,
                               skyTop=[0.30, 0.55, 0.95, 1], skyHorizon=[0.80, 0.88, 0.98, 1])]),
        obj("MainCamera", [0, 5.6, -8], [12, 0, 0], tag="MainCamera", comps=[
            # The far plane at the fog's end: whatever lies beyond is the fog colour anyway.
            comp("Camera", fieldOfView=55, nearClip=0.3, farClip=240),
            comp("CameraFollow", targetTag="Player", offset=[0, 3.6, -8], lookOffset=[0, -0.6, 12], smoothing=5),
        ]),
        obj("PlayerSpawnPoint", [0, 3, 0], oid="spawn"),
        obj("ScManager", comps=[comp("ScManager", PlayerSpawnPoint={"ref": "spawn"})]),
        # Records each run's path and, in later runs, flies the best one as a translucent ghost.
        obj("Ghost", comps=[comp("BestRunRecorder"),
                            comp("Ghost", Alpha=0.35, Glow=[0.10, 0.16, 0.24, 0], MarkerHeight=1.1, MarkerFontSize=22,
                                 MarkerColor=[0.8, 0.95, 1.0, 1.0])]),
        obj("AudioManager", comps=[comp("AudioManager", AM_Main=MIXER,
                                        AMS_Paused={"mixer": MIXER, "name": "Paused"},
                                        AMS_Unpaused={"mixer": MIXER, "name": "Unpaused"},
                                        AS_Music={"ref": "music"})]),
        obj("Music", oid="music", comps=[comp("AudioSource", clip={"asset": "audio/music_loop.ogg"}, loop=True,
                                              playOnStart=True, volume=0.8,
                                              output={"mixer": MIXER, "group": "music"})]),
        obj("PickupSpawner", comps=[comp("PickupSpawner",
                                         CoinSilver={"template": "coin_silver"}, CoinGold={"template": "coin_gold"},
                                         Battery={"template": "battery"},
                                         PowerPickups=[{"template": "power_magnet"}, {"template": "power_nitro"},
                                                       {"template": "power_shield"}],
                                         HolderName="Pickups")]),
        obj("VehicleSpawner", comps=[comp("VehicleSpawner",
                                          VehiclesToSpawn=[{"template": "car_red"}, {"template": "car_taxi"},
                                                           {"template": "bus_blue"}],
                                          HolderName="Traffic")]),
        # Sweeps up what the airplane has passed: missed pickups and traffic.
        obj("CleanUpVolume", [0, 4, -30], comps=[
            comp("RigidBody", isKinematic=True, useGravity=False),
            comp("BoxCollider", isTrigger=True, size=[40, 20, 6]),
            comp("VehicleDestroyer"),
            comp("KeepBehindPlayer", Distance=25),
        ]),
    ]
    objects += [piece(i, rng) for i in range(PIECE_COUNT)]
    objects += large_hud(hud())
    objects.append(look_switches())
    objects += fader_overlay()
    return {"objects": objects}


def main():
    for name, data in templates().items():
        write("templates/%s.json" % name, data)
    for i, (name, template, main_colour, trim, span, chord) in enumerate(AIRPLANES):
        write("templates/%s.json" % template, airplane(i, name, main_colour, trim, span, chord))
    write("resources/Scriptable Objects/PlayerAirplanes.json", catalog())
    write("scenes/S3_CityToy.json", scene())


if __name__ == "__main__":
    main()
