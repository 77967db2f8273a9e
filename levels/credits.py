"""The credits of the level art, as the game shows them and the content server serves them.

    credits_text(art_names, authors) -> text

Written by make_catalogue.py into art/credits.txt from the art the catalogue uses, so that each
set in use is named with its licence, every author of a game-icons.net icon in use is named, and
a new icon brings its author along. game-icons-authors.tsv says who drew each icon.
"""

from pathlib import Path

import artsets

AUTHORS = Path(__file__).resolve().parent / "game-icons-authors.tsv"

# Set prefix -> (work, authors, licence, licence link), in Spanish as players read them.
LICENCES = {
    "": ("Twemoji", "Twitter, Inc y colaboradores", "CC BY 4.0", "https://creativecommons.org/licenses/by/4.0/"),
    "noto-": ("Noto Emoji", "Google Inc.", "Apache 2.0", "https://www.apache.org/licenses/LICENSE-2.0"),
    "openmoji-": ("OpenMoji", "colaboradores de OpenMoji, HfG Schwäbisch Gmünd", "CC BY-SA 4.0",
                  "https://creativecommons.org/licenses/by-sa/4.0/"),
    "fluent-": ("Fluent Emoji Flat", "Microsoft Corporation", "MIT", "https://opensource.org/license/mit"),
    "gi-": ("game-icons.net", None, "CC BY 3.0", "https://creativecommons.org/licenses/by/3.0/"),
}
ORDER = ("", "noto-", "openmoji-", "fluent-", "gi-")
CHANGES = ("Dibujos de las pistas. Para el juego se han pasado a imagen, se han pintado los iconos de "
           "game-icons.net de color morado y cada dibujo se ha puesto, solo o junto a otro, sobre una "
           "tarjeta de color.")
SHARE_ALIKE = ("Las tarjetas hechas con dibujos de OpenMoji son obras derivadas y se comparten con la "
               "misma licencia, CC BY-SA 4.0.")
OTHERS = (
    "Iconos del juego: Twemoji, de Twitter, Inc y colaboradores · CC BY 4.0 · "
    "https://creativecommons.org/licenses/by/4.0/",
    "Letra: Comfortaa, de Johan Aakerlund · SIL OFL 1.1 · https://openfontlicense.org",
)


def read_authors(path=AUTHORS):
    """icon name -> the names of its authors (most icons have one)."""
    authors = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        _, name, icons = line.split("\t")
        for icon in icons.split():
            authors.setdefault(icon, []).append(name)
    return authors


def icon_authors(art_names, authors):
    """The authors of the icons among art_names, most icons first; raises on an icon nobody drew."""
    counts = {}
    missing = []
    for art in art_names:
        if artsets.set_of(art) != artsets.ICON_PREFIX:
            continue
        names = authors.get(art[len(artsets.ICON_PREFIX):])
        if not names:
            missing.append(art)
            continue
        for name in names:
            counts[name] = counts.get(name, 0) + 1
    if missing:
        raise KeyError("no author for " + " ".join(sorted(missing)) + f" (add it to {AUTHORS.name})")
    return sorted(counts, key=lambda name: (-counts[name], name.lower()))


def credits_text(art_names, authors):
    used = {artsets.set_of(name) for name in art_names}
    paragraphs = [CHANGES]
    for prefix in ORDER:
        if prefix not in used:
            continue
        work, by, licence, link = LICENCES[prefix]
        if by is None:
            by = ", ".join(icon_authors(art_names, authors))
        paragraph = f"{work}, de {by} · {licence} · {link}"
        if prefix == "openmoji-":
            paragraph += "\n" + SHARE_ALIKE
        paragraphs.append(paragraph)
    paragraphs += OTHERS
    return "\n\n".join(paragraphs) + "\n"
