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
        obj("Canvas", comps=[menu_canvas()], children=[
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


RED_BTN = (0.9, 0.35, 0.25, 1)
BLUE_BTN = (0.2, 0.45, 0.95, 1)
GREY_BTN = (0.36, 0.4, 0.52, 1)
ORANGE_BTN = (0.9, 0.5, 0.15, 1)
DAILY_PURPLE = (0.55, 0.3, 0.85, 1)
# Build indices (content/build.json) of the earlier game's scenes that the menu opens.
CITY_INDEX = 3
CLASSIC_INDEX = 4
LEGACY_MENU_INDEX = 6
CALIBRATION_INDEX = 7
DIM = [0.02, 0.03, 0.08, 0.6]
STRETCH = dict(anchor_max=(1, 1), pivot=(0, 0))


def handler(**fields):
    """The button's ButtonHandler: it dispatches by the button's name unless told otherwise."""
    f = {"EnumCallFnc": "FncBtnPress"}
    gos = {k: [{"ref": r} for r in fields.pop(k, [])] for k in ("GosToShow", "GosToHide")}
    if gos["GosToShow"] or gos["GosToHide"]:
        f["ClsGos"] = {"GosToShow": gos["GosToShow"], "GosToHide": gos["GosToHide"], "GosToDestroy": []}
    f.update(fields)
    return comp("VarnoScripts.ButtonHandler", **f)


def menu_button(name, anchor, size, offset, caption, colour, font=46, oid=None, active=None, pivot=None,
                button=None, **handler_fields):
    b = button or {}
    return obj(name, oid=oid, active=active, comps=[
        rect(anchor, size, offset, pivot=pivot), image(list(colour)), comp("Button", **b), handler(**handler_fields),
    ], children=[obj("Caption", comps=[rect((0, 0), (0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5)),
                                       cg.text(caption, font, (1, 1, 1, 1))])])


def dim_panel(name, oid, card_size, children, active=False):
    """A panel over the whole screen: a dimmed backdrop and a rounded card in the middle."""
    return obj(name, oid=oid, active=active, comps=[rect((0, 0), (0, 0), **STRETCH), image(DIM)], children=[
        obj("Card", comps=[rect((0.5, 0.5), card_size), image(cg.PANEL_BG, False)], children=children)])


def focus_frame():
    """The keyboard focus: four yellow edges that MenuFocus stretches over the focused element."""
    edge = lambda n, a, amax, size, pivot: obj(n, comps=[rect(a, size, (0, 0), pivot=pivot, anchor_max=amax),
                                                         image(list(TITLE_YELLOW), False)])
    return obj("FocusFrame", oid="focusFrame", active=False, comps=[rect((0, 0), (0, 0), **STRETCH)], children=[
        edge("Top", (0, 0), (1, 0), (0, 6), (0, 0)),
        edge("Bottom", (0, 1), (1, 1), (0, 6), (0, 1)),
        edge("Left", (0, 0), (0, 1), (6, 0), (0, 0)),
        edge("Right", (1, 0), (1, 1), (6, 0), (1, 0)),
    ])


def bank_badge(oid="bankText"):
    return obj("BankBadge", comps=[rect((0, 0), (380, 100), (30, 30)), image([0.1, 0.12, 0.2, 0.55], False)],
               children=[
                   obj("CoinIcon", comps=[rect((0, 0.5), (64, 64), (20, 0), pivot=(0, 0.5)),
                                          image([1, 0.82, 0.2, 1], False)]),
                   label("BankValue", (0, 0.5), (280, 80), (100, 0), "0", 60, oid=oid),
               ])


def level_slider(name, oid, y):
    """A level slider from -80 dB (silence) to 0 dB (the mixer's nominal level)."""
    return obj(name, oid=oid, comps=[
        rect((0, 0), (400, 40), (300, y + 20)), image([0.05, 0.05, 0.08, 0.9]),
        comp("Slider", minValue=-80, maxValue=0, value=0, fillRect={"ref": oid + "Fill"},
             handleRect={"ref": oid + "Handle"},
             onValueChanged=[{"target": {"ref": "ui"}, "entry": "UiManager.FncSdrInput"}]),
    ], children=[
        obj("Fill", oid=oid + "Fill", comps=[rect((0, 0), (0, 0), pivot=(0, 0), anchor_max=(1, 1)),
                                              image([1, 0.82, 0.2, 1], False)]),
        obj("Handle", oid=oid + "Handle", comps=[rect((0, 0.5), (30, 60), pivot=(0.5, 0.5)),
                                                  image([0.96, 0.96, 0.94, 1], False)]),
    ])


def settings_row(title, y, slider_name, slider_id, parameter, on_name, off_name, on_id, off_id):
    return [
        label(title + "Label", (0, 0), (240, 80), (50, y), title, 44, SOFT_BLUE),
        level_slider(slider_name, slider_id, y),
        obj(title + "Level", comps=[rect((0, 0), (150, 80), (720, y)), cg.text("0 dB", 38, (1, 1, 1, 1), "MiddleRight"),
                                    comp("MixerLevelLabel", Mixer=cg.MIXER, Parameter=parameter)]),
        # The on switch shows while the channel plays; pressing it swaps the two.
        menu_button(on_name, (0, 0), (110, 70), (890, y + 5), "ON", PLAY_GREEN, 36, oid=on_id,
                    GosToHide=[on_id], GosToShow=[off_id]),
        menu_button(off_name, (0, 0), (110, 70), (890, y + 5), "OFF", GREY_BTN, 36, oid=off_id, active=False,
                    GosToHide=[off_id], GosToShow=[on_id]),
    ]


def calibration_link(y):
    """The settings row that opens the tilt calibration screen, under the control choice. It
    leaves the panel without applying: the calibration screen stores its own values."""
    return menu_button("Btn_CalibrateTilt", (0, 0), (630, 80), (320, y), "CALIBRATE TILT", GREY_BTN, 36,
                       oid="btnCalibrate", EnumCallFnc="None", LoadScene=True, SceneIdToLoad=CALIBRATION_INDEX)


def switch_row(title, note, y, on_name, off_name, on_id, off_id, on_active):
    """A settings row with an on / off switch: the on switch shows while the choice is on, and
    pressing either swaps the two; `note` says what the off state means."""
    return [
        label(title + "Label", (0, 0), (560, 70), (50, y), title, 44, SOFT_BLUE),
        label(title + "Note", (0, 0), (800, 44), (50, y + 68), note, 30, (1, 1, 1, 1)),
        menu_button(on_name, (0, 0), (110, 70), (890, y + 5), "ON", PLAY_GREEN, 36, oid=on_id, active=on_active,
                    GosToHide=[on_id], GosToShow=[off_id]),
        menu_button(off_name, (0, 0), (110, 70), (890, y + 5), "OFF", GREY_BTN, 36, oid=off_id,
                    active=not on_active, GosToHide=[off_id], GosToShow=[on_id]),
    ]


def daily_flight_button(y):
    """The day's city straight away, through the fader like PLAY's shop: the button table marks the
    runs as the day's daily flight, then the button's own load opens the city (build index 3). It
    sits under PLAY, so the focus reaches it by Down from PLAY and Up from CLASSIC FLIGHT."""
    return menu_button("Btn_DailyFlight", (0.5, 0), (560, 100), (0, y), "DAILY FLIGHT", DAILY_PURPLE,
                       oid="btnDaily", LoadScene=True, SceneIdToLoad=CITY_INDEX)


def main_menu():
    """Title, play (to the shop), settings, quit with its yes / no panel, the links and the bank."""
    card = obj("Card", comps=[rect((0.5, 0.5), (860, 980), (0, 0)), image(cg.PANEL_BG, False)], children=[
        label("Title", (0.5, 0), (800, 160), (0, 20), "TINWING", 140, TITLE_YELLOW, "MiddleCenter"),
        label("Tagline", (0.5, 0), (800, 56), (0, 175), "a toy airplane, an endless street", 36, SOFT_BLUE,
              "MiddleCenter"),
        menu_button("Btn_Play", (0.5, 0), (560, 120), (0, 255), "PLAY", PLAY_GREEN, 60, oid="btnPlay",
                    EnumCallFnc="None", LoadScene=True, SceneIdToLoad=2),
        daily_flight_button(395),
        # The earlier game: shooting crates over the same street.
        menu_button("Btn_ClassicFlight", (0.5, 0), (560, 100), (0, 515), "CLASSIC FLIGHT", ORANGE_BTN,
                    oid="btnClassic", EnumCallFnc="None", LoadScene=True, SceneIdToLoad=CLASSIC_INDEX),
        menu_button("Btn_Settings", (0.5, 0), (560, 100), (0, 635), "SETTINGS", BLUE_BTN,
                    GosToHide=["mainPanel"], GosToShow=["settingsPanel"]),
        menu_button("Btn_Quit", (0.5, 0), (560, 100), (0, 755), "QUIT", RED_BTN),
        menu_button("Btn_RateUs", (0.5, 0), (250, 80), (-270, 880), "RATE", GREY_BTN, 34),
        menu_button("Btn_MoreGames", (0.5, 0), (250, 80), (0, 880), "MORE GAMES", GREY_BTN, 34),
        menu_button("Btn_PrivacyPolicy", (0.5, 0), (250, 80), (270, 880), "PRIVACY", GREY_BTN, 34),
    ])
    # The tag-driven menu panel of the earlier game, kept reachable off to one side.
    legacy_link = menu_button("Btn_LegacyMenu", (0, 1), (300, 70), (30, -30), "LEGACY MENU", GREY_BTN, 30,
                              pivot=(0, 1), EnumCallFnc="None", LoadScene=True, SceneIdToLoad=LEGACY_MENU_INDEX)
    promo = obj("CrossPromo", comps=[rect((1, 1), (330, 330), (-30, -30)), image([0.1, 0.12, 0.2, 0.55], False)],
                children=[label("PromoTitle", (0.5, 0), (310, 60), (0, 10), "MORE FROM US", 32, SOFT_BLUE,
                                "MiddleCenter")] + [
                    menu_button(n, (0.5, 0), (290, 70), (0, 80 + i * 82), n.upper(), GREY_BTN, 30)
                    for i, n in enumerate(["Tarrowmere", "Quillfen", "Daskerby"])])
    main_panel = obj("MainPanel", oid="mainPanel", comps=[rect((0, 0), (0, 0), **STRETCH)],
                     children=[card, promo, bank_badge(), legacy_link])

    settings = dim_panel("SettingsPanel", "settingsPanel", (1040, 980), [
        label("Title", (0.5, 0), (1000, 120), (0, 20), "SETTINGS", 84, TITLE_YELLOW, "MiddleCenter"),
        *settings_row("MUSIC", 170, "Sdr_Music", "sdrMusic", "MusicVol", "Btn_MusicOn", "Btn_MusicOff",
                      "musicOn", "musicOff"),
        *settings_row("EFFECTS", 290, "Sdr_Sfx", "sdrSfx", "SfxVol", "Btn_SfxOn", "Btn_SfxOff", "sfxOn", "sfxOff"),
        label("ControlsLabel", (0, 0), (240, 80), (50, 420), "CONTROLS", 44, SOFT_BLUE),
        menu_button("Btn_CnBtn", (0, 0), (300, 90), (320, 415), "JOYSTICK", GREY_BTN, 40, oid="cnBtn",
                    button={"normalColor": [0.55, 0.6, 0.75, 1], "pressedColor": [0.55, 1.3, 0.75, 1]}),
        menu_button("Btn_CnAccel", (0, 0), (300, 90), (650, 415), "TILT", GREY_BTN, 40, oid="cnTilt"),
        calibration_link(520),
        *switch_row("INVERT UP / DOWN", "off: Up lowers the nose, like a flight stick", 620, "Btn_InvertOn",
                    "Btn_InvertOff", "invertOn", "invertOff", False),
        # The second page keeps this page's choices as they are until it comes back here.
        menu_button("Btn_MoreSettings", (0.5, 1), (300, 110), (-330, -50), "MORE", BLUE_BTN, oid="btnMore",
                    EnumCallFnc="None", GosToHide=["settingsPanel"], GosToShow=["morePanel"],
                    button={"onClick": [call("moreSettings", "MoreSettings.FncShowStored")]}),
        menu_button("Btn_ApplySettings", (0.5, 1), (300, 110), (0, -50), "APPLY", PLAY_GREEN, oid="btnApply",
                    GosToHide=["settingsPanel"], GosToShow=["mainPanel"]),
        menu_button("Btn_CancelSettings", (0.5, 1), (300, 110), (330, -50), "CANCEL", RED_BTN, oid="btnCancel",
                    GosToHide=["settingsPanel"], GosToShow=["mainPanel"]),
    ])
    more, more_settings = more_settings_page()
    keys, keys_dialog = keys_dialog_page()
    quit_panel = dim_panel("QuitPanel", "quitPanel", (820, 420), [
        label("Title", (0.5, 0), (800, 120), (0, 40), "LEAVE TINWING?", 72, TITLE_YELLOW, "MiddleCenter"),
        menu_button("Btn_QuitYes", (0.5, 1), (320, 110), (-190, -60), "YES", RED_BTN),
        menu_button("Btn_QuitNo", (0.5, 1), (320, 110), (190, -60), "NO", PLAY_GREEN, oid="btnQuitNo",
                    GosToHide=["quitPanel"]),
    ])
    canvas = obj("Canvas", comps=[menu_canvas()],
                 children=[main_panel, settings, more, keys, quit_panel, focus_frame()])
    ui_manager = obj("UiManager", oid="ui", comps=[comp("UiManager", ClsUi={
        "Panels": {"MainMenu": {"ref": "mainPanel"}, "Settings": {"ref": "settingsPanel"}, "Quit": {"ref": "quitPanel"}},
        "Buttons": {"MusicOn": {"ref": "musicOn"}, "MusicOff": {"ref": "musicOff"}, "SoundOn": {"ref": "sfxOn"},
                    "SoundOff": {"ref": "sfxOff"}, "ControlTypeButton": {"ref": "cnBtn"},
                    "ControlTypeAccelerometer": {"ref": "cnTilt"},
                    "InvertVerticalOn": {"ref": "invertOn"}, "InvertVerticalOff": {"ref": "invertOff"}},
        "Sliders": {"Music": {"ref": "sdrMusic"}, "Sfx": {"ref": "sdrSfx"}},
        "Texts": {"MoneyInBank": [{"ref": "bankText"}]}})])
    focus = obj("MenuFocus", comps=[comp("MenuFocus", FocusFrame={"ref": "focusFrame"}, Panels=[
        {"Panel": {"ref": "mainPanel"}, "First": {"ref": "btnPlay"}},
        {"Panel": {"ref": "settingsPanel"}, "First": {"ref": "sdrMusic"}, "Back": {"ref": "btnCancel"}},
        {"Panel": {"ref": "morePanel"}, "Back": {"ref": "btnMoreCancel"}},
        {"Panel": {"ref": "keysPanel"}, "First": {"ref": "keyUp0"}, "Back": {"ref": "btnKeysCancel"}},
        {"Panel": {"ref": "quitPanel"}, "First": {"ref": "btnQuitNo"}, "Back": {"ref": "btnQuitNo"}},
    ])])
    fader = cg.fader_overlay()
    fader[1]["id"] = "menuFader"
    return {"objects": backdrop() + [canvas, ui_manager, more_settings, keys_dialog, audio_manager(), focus] + fader}


def menu_canvas():
    """The menus' canvas: its whole 1920 x 1080 layout fits inside the window, so a narrow
    (portrait) or 4:3 window shows every button, smaller, instead of cutting the sides off."""
    return comp("Canvas", referenceResolution=[1920, 1080], fitInside=True)


def call(target, entry):
    """A widget event's target: the component of `entry`'s type on object `target`."""
    return {"target": {"ref": target}, "entry": entry}


# The second settings page: (title, stored key, what it does, object id stem, on by default).
MORE_SWITCHES = [
    ("GHOST OF BEST RUN", "GhostOn", "a faint airplane flies your best run beside you", "ghost", True),
    ("COLOUR-BLIND LOOK", "ColourBlindLook", "coins, batteries and power-ups told apart by shape and colour",
     "colourBlind", False),
    ("LARGER HUD TEXT", "LargeHud", "bigger coin, distance and battery figures", "largeHud", False),
    ("REDUCED MOTION", "ReducedMotion", "no camera roll, a softer crash flash", "reducedMotion", False),
    ("CONTROLLER RUMBLE", "RumbleOn", "on a crash and when a power-up starts", "rumble", True),
]


def more_settings_page():
    """The second settings page (switches and the way to the keys dialog) and the MoreSettings
    object that shows, stores and restores its switches. APPLY and CANCEL return to the first page."""
    rows = []
    for i, (title, _key, note, stem, on) in enumerate(MORE_SWITCHES):
        name = "Btn_" + stem[0].upper() + stem[1:]
        rows += switch_row(title, note, 150 + i * 112, name + "On", name + "Off", stem + "On", stem + "Off", on)
    page = dim_panel("MorePanel", "morePanel", (1040, 980), [
        label("Title", (0.5, 0), (1000, 120), (0, 20), "MORE SETTINGS", 84, TITLE_YELLOW, "MiddleCenter"),
        *rows,
        menu_button("Btn_Keys", (0, 0), (630, 80), (320, 720), "KEYS", GREY_BTN, 36, oid="btnKeys",
                    EnumCallFnc="None", GosToHide=["morePanel"], GosToShow=["keysPanel"],
                    button={"onClick": [call("keysDialog", "KeyRemapDialog.FncOpen")]}),
        menu_button("Btn_ApplyMore", (0.5, 1), (380, 110), (-210, -50), "APPLY", PLAY_GREEN, oid="btnMoreApply",
                    EnumCallFnc="None", GosToHide=["morePanel"], GosToShow=["settingsPanel"],
                    button={"onClick": [call("moreSettings", "MoreSettings.FncApply")]}),
        menu_button("Btn_CancelMore", (0.5, 1), (380, 110), (210, -50), "CANCEL", RED_BTN, oid="btnMoreCancel",
                    EnumCallFnc="None", GosToHide=["morePanel"], GosToShow=["settingsPanel"],
                    button={"onClick": [call("moreSettings", "MoreSettings.FncShowStored")]}),
    ])
    component = obj("MoreSettings", oid="moreSettings", comps=[comp("MoreSettings", Switches=[
        {"Key": key, "On": {"ref": stem + "On"}, "Off": {"ref": stem + "Off"}}
        for _title, key, _note, stem, _on in MORE_SWITCHES])])
    return page, component


KEY_ACTIONS = [("UP", "Up"), ("DOWN", "Down"), ("LEFT", "Left"), ("RIGHT", "Right"), ("PAUSE", "Pause")]


def key_button(action, slot, y):
    """A key of an action: its caption shows the key; choosing it waits for the next key."""
    oid = "key%s%d" % (action, slot)
    name = "Key%s%d" % (action, slot + 1)
    return obj("Btn_" + name, oid=oid, comps=[
        rect((0, 0), (300, 80), (330 + slot * 330, y)), image(list(GREY_BTN)),
        comp("Button", onClick=[call("keysDialog", "KeyRemapDialog.FncChoose")]),
    ], children=[obj(name + "Caption", oid=oid + "Caption", comps=[rect((0, 0), (0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5)),
                                                           cg.text("-", 36, (1, 1, 1, 1))])])


def keys_dialog_page():
    """The keys dialog over the second page: two keys per action, a message line, reset, apply and
    cancel (both back to the second page, whose choices wait there unstored)."""
    rows = []
    for i, (title, action) in enumerate(KEY_ACTIONS):
        y = 180 + i * 92
        rows += [label(title + "Label", (0, 0), (260, 80), (50, y), title, 44, SOFT_BLUE),
                 key_button(action, 0, y), key_button(action, 1, y)]
    page = dim_panel("KeysPanel", "keysPanel", (1040, 980), [
        label("Title", (0.5, 0), (1000, 120), (0, 20), "KEYS", 84, TITLE_YELLOW, "MiddleCenter"),
        label("Hint", (0.5, 0), (1000, 40), (0, 128), "two keys for each: choose one, then press the new key", 30,
              SOFT_BLUE,
              "MiddleCenter"),
        *rows,
        label("KeysMessage", (0.5, 0), (1000, 56), (0, 650), "", 32, TITLE_YELLOW, "MiddleCenter", oid="keysMessage"),
        menu_button("Btn_ResetKeys", (0.5, 0), (560, 80), (0, 718), "RESET TO DEFAULTS", GREY_BTN, 36,
                    oid="btnKeysReset", EnumCallFnc="None",
                    button={"onClick": [call("keysDialog", "KeyRemapDialog.FncReset")]}),
        menu_button("Btn_ApplyKeys", (0.5, 1), (380, 110), (-210, -50), "APPLY", PLAY_GREEN, oid="btnKeysApply",
                    EnumCallFnc="None", GosToHide=["keysPanel"], GosToShow=["morePanel"],
                    button={"onClick": [call("keysDialog", "KeyRemapDialog.FncApply")]}),
        menu_button("Btn_CancelKeys", (0.5, 1), (380, 110), (210, -50), "CANCEL", RED_BTN, oid="btnKeysCancel",
                    EnumCallFnc="None", GosToHide=["keysPanel"], GosToShow=["morePanel"],
                    button={"onClick": [call("keysDialog", "KeyRemapDialog.FncCancel")]}),
    ])
    component = obj("KeyRemapDialog", oid="keysDialog", comps=[comp("KeyRemapDialog", Message={"ref": "keysMessage"}, Rows=[
        {"Action": action, "Slot": slot, "KeyButton": {"ref": "key%s%d" % (action, slot)},
         "Caption": {"ref": "key%s%dCaption" % (action, slot)}}
        for _title, action in KEY_ACTIONS for slot in (0, 1)])])
    return page, component


def audio_manager():
    return obj("AudioManager", comps=[comp("AudioManager", AM_Main=cg.MIXER,
                                           AMS_Paused={"mixer": cg.MIXER, "name": "Paused"},
                                           AMS_Unpaused={"mixer": cg.MIXER, "name": "Unpaused"})])


def stat_bar(name, oid, title, y, colour):
    return [
        label(name + "Label", (0, 0), (220, 56), (40, y), title, 36, SOFT_BLUE),
        obj(name + "Frame", comps=[rect((0, 0), (380, 36), (260, y + 10)), image([0.05, 0.05, 0.08, 0.9], False)],
            children=[obj(name, oid=oid, comps=[rect((0, 0), (-8, -8), (4, 4), pivot=(0, 0), anchor_max=(1, 1)),
                                                comp("Image", color=list(colour), raycastTarget=False, fillAmount=0.5)])]),
    ]


# The shop's backdrop: a cross street behind the stand whose pieces scroll to the left
# (EnvironmentSpawner: 30 units a second along the piece's own -z, turned here to world -x; a piece
# past x = -3000 comes back at x = 1000). Twenty-two pieces share that 4000-unit loop evenly, so the
# street never ends; each is a short row of toy buildings over a pavement.
SHOP_PIECES = 22
SHOP_PIECE_LENGTH = 4000.0 / SHOP_PIECES


def backdrop_pieces():
    rng = random.Random(11)
    pieces = []
    for i in range(SHOP_PIECES):
        parts = [shape("Pavement", [2, -3.3, 0], [8, 0.2, SHOP_PIECE_LENGTH + 0.5], (0.80, 0.77, 0.72)),
                 shape("Kerb", [6.1, -3.2, 0], [0.2, 0.3, SHOP_PIECE_LENGTH + 0.5], (0.95, 0.35, 0.3)),
                 shape("Road", [12, -3.35, 0], [12, 0.2, SHOP_PIECE_LENGTH + 0.5], (0.28, 0.29, 0.33)),
                 shape("Dash", [12, -3.24, 0], [0.25, 0.02, SHOP_PIECE_LENGTH * 0.4], cg.YELLOW)]
        z = -SHOP_PIECE_LENGTH / 2
        while z < SHOP_PIECE_LENGTH / 2 - 8:
            length = min(rng.uniform(12, 22), SHOP_PIECE_LENGTH / 2 - z)
            height = rng.choice([8, 11, 14, 18, 22, 26])
            colour = rng.choice(cg.BUILDING_COLOURS)
            parts.append(shape("Building", [-8, -3.2 + height / 2, z + length / 2], [12, height, length - 1.5], colour))
            parts.append(shape("Roof", [-8, -3.2 + height + 0.3, z + length / 2], [12.4, 0.6, length - 1.1],
                               cg.darker(colour, 0.75)))
            for row in range(1, int(height // 4)):
                parts.append(shape("Windows", [-1.95, -3.2 + row * 4, z + length / 2], [0.1, 1.4, length - 4],
                                   (0.75, 0.9, 1.0), emission=(0.1, 0.15, 0.2)))
            z += length
        # Turned a quarter so that the piece's -z runs along world -x; the scenery stands 50 units
        # behind the stand (its local -x is world +z).
        pieces.append(obj("BackdropPiece%d" % (i + 1), [1000 - i * SHOP_PIECE_LENGTH, 0, 0], [0, 90, 0],
                          comps=[comp("EnvironmentSpawner")],
                          children=[obj("Scenery", [-50, 0, 0], children=parts)]))
    return pieces


def select_level():
    """The airplane shop: the four catalog airplanes on a slowly turning stand over the street,
    previous / next, name, lock marks, price, stat bars, buy with its not-enough-money panel, the
    bank, start (owned airplanes only) and back to the menu."""
    stand = obj("Stand", [0, 0, 0], oid="stand", comps=[comp("AutoRotate", RotateSpeed=[0, 24, 0])])
    pedestal = shape("Pedestal", [0, -0.9, 0], [2.6, 0.08, 2.6], (0.96, 0.96, 0.94), "Cylinder")
    scene3d = [
        obj("Sun", rot=[40, -30, 0], comps=[comp("Light", color=[1, 0.97, 0.9, 1], intensity=1.1,
                                                 ambientColor=[0.5, 0.52, 0.6, 1])]),
        obj("Sky", comps=[comp("Atmosphere", fog=True, fogColor=[0.80, 0.88, 0.98, 1], fogStart=30, fogEnd=140,
                               skyTop=[0.30, 0.55, 0.95, 1], skyHorizon=[0.80, 0.88, 0.98, 1])]),
        obj("MainCamera", [1.6, 1.5, -8.5], [8, 0, 0], tag="MainCamera",
            comps=[comp("Camera", fieldOfView=45, nearClip=0.1, farClip=300)]),
        # The square in front of the cross street, standing still.
        shape("Square", [0, -3.4, 10], [400, 0.2, 60], (0.45, 0.75, 0.35)),
        pedestal, stand,
    ] + backdrop_pieces()
    lock = lambda n, oid, off: obj(n, oid=oid, comps=[rect((0.5, 0), (90, 90), off), image([0.93, 0.22, 0.2, 1], False)],
                                   children=[obj("Shackle", comps=[rect((0.5, 0), (50, 40), (0, -30)),
                                                                    image([0.96, 0.96, 0.94, 1], False)]),
                                             label("Mark", (0.5, 0.5), (90, 90), (0, 0), "LOCK", 22,
                                                   (1, 1, 1, 1), "MiddleCenter")])
    info = obj("InfoCard", comps=[rect((1, 0.5), (680, 560), (-40, 0)), image(cg.PANEL_BG, False)], children=[
        label("PlaneName", (0.5, 0), (640, 100), (0, 20), "SPARROW", 76, TITLE_YELLOW, "MiddleCenter", oid="planeName"),
        lock("PlayerLock", "lock1", (0, 130)),
        label("PriceLabel", (0, 0), (220, 70), (40, 240), "PRICE", 36, SOFT_BLUE, oid="priceRow"),
        label("PriceValue", (0, 0), (380, 70), (260, 240), "", 52, oid="priceText"),
        *stat_bar("BarSpeed", "barSpeed", "SPEED", 330, (1, 0.55, 0.12)),
        *stat_bar("BarHandling", "barHandling", "HANDLING", 400, (0.15, 0.75, 0.70)),
        *stat_bar("BarBattery", "barBattery", "BATTERY", 470, (0.55, 0.85, 0.25)),
    ])
    shop_panel = obj("ShopPanel", oid="shopPanel", comps=[rect((0, 0), (0, 0), **STRETCH)], children=[
        obj("TitleBadge", comps=[rect((0.5, 0), (1000, 110), (0, 24)), image(cg.PANEL_BG, False)], children=[
            label("ShopTitle", (0.5, 0.5), (980, 100), (0, 0), "CHOOSE YOUR AIRPLANE", 64, TITLE_YELLOW,
                  "MiddleCenter")]),
        menu_button("Btn_PrevPlane", (0, 0.5), (130, 130), (60, 0), "<", BLUE_BTN, 80, pivot=(0, 0.5)),
        menu_button("Btn_NextPlane", (0, 0.5), (130, 130), (1030, 0), ">", BLUE_BTN, 80, pivot=(0, 0.5)),
        info,
        menu_button("Btn_BuyPlayer", (1, 1), (320, 110), (-400, -40), "BUY", (1, 0.7, 0.1, 1), oid="btnBuy"),
        menu_button("Btn_StartGame", (1, 1), (320, 110), (-400, -40), "START", PLAY_GREEN, oid="btnStart",
                    LoadScene=True, SceneIdToLoad=3),
        menu_button("Btn_Back", (1, 1), (300, 110), (-40, -40), "BACK", GREY_BTN, oid="btnBack",
                    EnumCallFnc="None", LoadScene=True, SceneIdToLoad=1),
        bank_badge(),
    ])
    money = dim_panel("NotEnoughMoneyPanel", "notEnoughPanel", (860, 400), [
        label("Title", (0.5, 0), (820, 110), (0, 30), "NOT ENOUGH COINS", 68, TITLE_YELLOW, "MiddleCenter"),
        label("Hint", (0.5, 0), (820, 60), (0, 150), "fly the city and collect more", 38, SOFT_BLUE, "MiddleCenter"),
        menu_button("Btn_MoneyOk", (0.5, 1), (320, 110), (0, -40), "OK", PLAY_GREEN, oid="btnMoneyOk",
                    EnumCallFnc="None", GosToHide=["notEnoughPanel"]),
    ])
    canvas = obj("Canvas", comps=[menu_canvas()],
                 children=[shop_panel, money, focus_frame()])
    ui_manager = obj("UiManager", oid="ui", comps=[comp("UiManager", ClsUi={
        "Panels": {"SelectPlayer": {"ref": "shopPanel"}, "BuyPlayer": {"ref": "notEnoughPanel"}},
        "Buttons": {"BuyPlayer": {"ref": "btnBuy"}},
        "Images": {"PlayerLock": [{"ref": "lock1"}], "BarSpeed": {"ref": "barSpeed"},
                   "BarHandling": {"ref": "barHandling"}, "BarBattery": {"ref": "barBattery"}},
        "Texts": {"MoneyInBank": [{"ref": "bankText"}], "PlayerPrice": {"ref": "priceText"}}})])
    shop = obj("GcSelectLevel", comps=[comp("GcSelectLevel", PlayerAirplanesHolder={"ref": "stand"}),
                                       comp("ShopDisplay", Name={"ref": "planeName"}, Start={"ref": "btnStart"},
                                                            PriceRow={"ref": "priceRow"},
                                                            ScrollBackdrop=True)])
    focus = obj("MenuFocus", comps=[comp("MenuFocus", FocusFrame={"ref": "focusFrame"}, Panels=[
        {"Panel": {"ref": "shopPanel"}, "First": {"ref": "btnBack"}, "Back": {"ref": "btnBack"}},
        {"Panel": {"ref": "notEnoughPanel"}, "First": {"ref": "btnMoneyOk"}, "Back": {"ref": "btnMoneyOk"}},
    ])])
    fader = cg.fader_overlay()
    return {"objects": scene3d + [canvas, ui_manager, audio_manager(), shop, focus] + fader}


def main():
    cg.write("scenes/S0_Splash.json", splash())
    cg.write("scenes/S1_MainMenu.json", main_menu())
    cg.write("scenes/S2_SelectLevel.json", select_level())


if __name__ == "__main__":
    main()
