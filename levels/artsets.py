"""The art sets the level pictures are drawn from, and what a picture shows.

A picture source in words.tsv names a subject, not a drawing:
  - an emoji by its code points in lower-case hex ("1f431", "1f43b-200d-2744-fe0f");
  - a game-icons icon as "gi-" and its name ("gi-anchor");
two sources joined by "+" share one card. make_catalogue.py picks the drawing of each
emoji from one of the emoji sets, so the art names of the catalogue are the set's prefix and
the emoji ("noto-1f431"); Twemoji keeps its bare file names ("1f431").

Two pictures show the same subject when they share an emoji once the drawing set, skin tones,
genders, hair styles, variation selectors and recolours are set aside, or the same icon.
"""

import re
from pathlib import Path

# Prefix of each art set's files in art/; Twemoji's are the bare code points.
EMOJI_SETS = ("", "noto-", "openmoji-", "fluent-")
ICON_PREFIX = "gi-"

SETS = {
    "": ("Twemoji", "@twemoji/svg", "Twitter, Inc and other contributors", "CC BY 4.0",
         "https://github.com/jdecked/twemoji"),
    "noto-": ("Noto Emoji", "@iconify-json/noto", "Google Inc.", "Apache 2.0",
              "https://github.com/googlefonts/noto-emoji"),
    "openmoji-": ("OpenMoji", "@iconify-json/openmoji", "OpenMoji contributors (HfG Schwäbisch Gmünd)",
                  "CC BY-SA 4.0", "https://openmoji.org"),
    "fluent-": ("Fluent Emoji Flat", "@iconify-json/fluent-emoji-flat", "Microsoft Corporation", "MIT",
                "https://github.com/microsoft/fluentui-emoji"),
    "gi-": ("game-icons.net", "@iconify-json/game-icons",
            "Lorc, Delapouite and the game-icons.net contributors", "CC BY 3.0", "https://game-icons.net"),
}

_SKIN = {f"1f3f{c}" for c in "bcdef"}
_DROP = _SKIN | {"fe0f", "fe0e", "2640", "2642", "1f9b0", "1f9b1", "1f9b2", "1f9b3", "27a1"}
# Gender and age variants of one drawing.
_SAME = {
    "1f468": "1f9d1", "1f469": "1f9d1", "1f466": "1f9d2", "1f467": "1f9d2", "1f474": "1f9d3",
    "1f475": "1f9d3", "1f934": "1fac5", "1f478": "1fac5", "1f57a": "1f483", "1f472": "1f9d1",
    "1f936": "1f385", "1f9d4": "1f9d1", "1f471": "1f9d1",
}
# Recolours and near copies of one drawing.
_FAMILIES = {
    "heart": "2764 1f9e1 1f49b 1f49a 1f499 1f49c 1f5a4 1f90d 1f90e 1fa75 1fa76 1fa77 2665 1f496 1f497 1f493 1f495 1f49e 1f49d 1f498 1f49f 2763",
    "circle": "1f534 1f7e0 1f7e1 1f7e2 1f535 1f7e3 1f7e4 26ab 26aa",
    "square": "1f7e5 1f7e7 1f7e8 1f7e9 1f7e6 1f7ea 1f7eb 2b1b 2b1c 25fc 25fb 25fe 25fd 25aa 25ab",
    "book": "1f4d5 1f4d7 1f4d8 1f4d9",
    "apple": "1f34e 1f34f",
    "clock": " ".join(f"1f5{n:02x}" for n in range(0x50, 0x68)),
    "moon": " ".join(f"1f31{d}" for d in "12345678") + " 1f31a 1f31b 1f31c 1f31d",
    "diamond": "1f536 1f537 1f538 1f539",
    "triangle": "1f53a 1f53b",
    "catface": "1f63a 1f638 1f639 1f63b 1f63c 1f63d 1f640 1f63f 1f63e",
    "monkeyface": "1f648 1f649 1f64a",
    "tree": "1f332 1f333",
    "car": "1f697 1f699 1f698",
    "note": "1f3b5 1f3b6",
    "globe": "1f30d 1f30e 1f30f",
    "pointing": "261d 1f446 1f447 1f448 1f449",
    "phone": "1f4f1 1f4f2",
    "camera": "1f4f7 1f4f8",
    "banknote": "1f4b4 1f4b5 1f4b6 1f4b7",
    "envelope": "2709 1f4e7 1f4e8 1f4e9",
    "mailbox": "1f4ea 1f4eb 1f4ec 1f4ed",
    "lock": "1f512 1f513 1f50f 1f510",
    "speaker": "1f508 1f509 1f50a 1f507",
    "bellmark": "1f514 1f515",
    "plainflag": "1f3f3 1f3f4",
    "suncloud": "26c5 1f324 1f325 1f326",
    "bus": "1f68c 1f68d",
    "police": "1f693 1f694",
    "taxi": "1f695 1f696",
}
# Single code points that draw what a joined sequence draws too: a family, couples.
_COMPOSITES = {
    "1f46a": "1f9d1 1f9d2", "1f46b": "1f9d1", "1f46c": "1f9d1", "1f46d": "1f9d1",
    "1f491": "1f9d1 2764", "1f48f": "1f9d1 1f48b",
}
_FAMILY = {cp: name for name, cps in _FAMILIES.items() for cp in cps.split()}
# Drawings of one thing that a level may still show together where its pool has nothing else:
# an animal's face and the animal.
_CLOSE_FAMILIES = {
    "tiger": "1f42f 1f405", "cat": "1f431 1f408", "dog": "1f436 1f415 1f429 1f9ae", "horse": "1f434 1f40e",
    "cow": "1f42e 1f404", "pig": "1f437 1f416", "mouse": "1f42d 1f401", "rabbit": "1f430 1f407",
    "monkey": "1f435 1f412", "dragon": "1f432 1f409", "whale": "1f433 1f40b", "chick": "1f423 1f424 1f425",
    "sheep": "1f40f 1f411", "camel": "1f42a 1f42b", "star": "2b50 1f31f",
}
_CLOSE_FAMILY = {cp: name for name, cps in _CLOSE_FAMILIES.items() for cp in cps.split()}
_FLAG_PART = re.compile(r"1f1e[6-9a-f]|1f1f[0-9a-f]")


# Icons that draw what an emoji shows ("gi-check-mark" and ✔️), as icon<TAB>emoji lines; written
# by make_catalogue.py, read by the checks and lumo-pack.
ALIASES_FILE = Path(__file__).resolve().parent / "art" / "icon-aliases.tsv"


def load_icon_aliases(path=ALIASES_FILE):
    if not path.is_file():
        return {}
    pairs = (line.split("\t") for line in path.read_text(encoding="utf-8").splitlines()
             if line and not line.startswith("#"))
    return {icon: emoji for icon, emoji in pairs}


ICON_ALIASES = load_icon_aliases()
NO_ALIASES = {}


def emoji_subjects(hexcode, close=False):
    """The emoji a drawing is made of, each reduced to its plain form; close, an animal's face
    and the animal too."""
    parts = hexcode.lower().split("-")
    if all(_FLAG_PART.fullmatch(p) for p in parts) or parts[0] == "1f3f4" and len(parts) > 2 and \
            parts[1].startswith("e00"):
        return {"flag:" + hexcode.lower()}
    if len(parts) >= 2 and parts[-1] == "20e3":
        return {"keycap:" + parts[0]}
    subjects = set()
    for part in parts:
        if part == "200d" or part in _DROP:
            continue
        for piece in _COMPOSITES.get(part, part).split():
            piece = _SAME.get(piece, piece)
            piece = _FAMILY.get(piece, piece)
            subjects.add("e:" + (_CLOSE_FAMILY.get(piece, piece) if close else piece))
    return subjects or {"e:" + parts[0]}


# Words of an icon's name that tell how it is drawn, not what it shows.
_ICON_VIEWS = ("head", "face", "silhouette")


def icon_kind(name):
    """What an icon shows, from its name: the last word, singular ("gi-broad-dagger": dagger,
    "gi-tiger-head": tiger, "gi-mushrooms": mushroom)."""
    words = name[len(ICON_PREFIX):].split("-") if name.startswith(ICON_PREFIX) else name.split("-")
    while len(words) > 1 and words[-1] in _ICON_VIEWS:
        words.pop()
    last = words[-1]
    return last[:-1] if len(last) > 3 and last.endswith("s") and not last.endswith("ss") else last


def source_names(source):
    return source.split("+")


def subjects_of(source, icon_alias=None):
    """The subjects a picture source shows. An icon is a subject of its own. Given icon_alias (icon
    name -> emoji, as ICON_ALIASES), the stricter view that a level keeps to where its pool allows:
    an icon is the emoji it draws too or else what its name says it shows (two daggers are one
    subject however they are drawn), and an animal's face is the animal."""
    aliases = NO_ALIASES if icon_alias is None else icon_alias
    subjects = set()
    for name in source_names(source):
        if name.startswith(ICON_PREFIX):
            emoji = aliases.get(name)
            if emoji:
                subjects |= emoji_subjects(emoji, close=icon_alias is not None)
            else:
                subjects.add("i:" + (name[len(ICON_PREFIX):] if icon_alias is None else icon_kind(name)))
        else:
            subjects |= emoji_subjects(strip_set(name), close=icon_alias is not None)
    return frozenset(subjects)


def strip_set(art_name):
    """The emoji of an emoji art name, whatever set draws it."""
    for prefix in EMOJI_SETS[1:]:
        if art_name.startswith(prefix):
            return art_name[len(prefix):]
    return art_name


def set_of(art_name):
    for prefix in EMOJI_SETS[1:] + (ICON_PREFIX,):
        if art_name.startswith(prefix):
            return prefix
    return ""


def picture_key(source, icon_alias=None):
    """What makes two pictures the same picture: the same subjects, in any set or order."""
    return subjects_of(source, icon_alias)
