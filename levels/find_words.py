#!/usr/bin/env python3
"""Fills in the picture pools of the words in keys.tsv and adds them to words.tsv.

    find_words.py NODE_MODULES

keys.tsv holds, one a line, a Spanish word, the English names of what it shows
(comma-separated) and pictures chosen by hand (emoji characters, two joined by "+",
or game-icons names as gi-NAME). Each word's pool is: the hand-chosen pictures, then the
emoji whose English CLDR name (emojibase-data) is one of the names or ends with one of
them ("hand saw" for "saw"), then the game-icons icons whose name does the same
("claw-hammer" for "hammer"), then the emoji that carry one of the names as a keyword;
a picture whose subject the pool already shows is left out. A word whose pool holds
fewer than four subjects, that words.tsv already has, or that hunspell-es rejects is
reported and skipped; the others are appended to words.tsv, so hand edits there stay.
"""

import json
import re
import sys
from pathlib import Path

import artsets
from make_catalogue import hunspell_rejects, solution_of

HERE = Path(__file__).resolve().parent
KEYS = HERE / "keys.tsv"
WORDS = HERE / "words.tsv"
POOL_SIZE = 12
# English names with other senses that an emoji's keywords or an icon's name may mean instead
# ("nail" finds nail polish, "bell" a bell pepper, "balloon" a speech balloon).
POLYSEMOUS = set("""nail bell balloon bar glass pupil scale scales seal bat ring club mouse spring fan
palm pitcher pot date fly file lock key trunk bow watch tie pen crane organ letter note match
light plant chest jam tank wave cap bank press rock pipe bear pick mine drop shell star sole
box cell line mark stamp board table chair horn head hand foot arm leg back""".split())
# Pictures that still show another sense, taken out of a word's pool.
WRONG_SENSE = {
    "campana": {"1fad1"}, "timbre": {"1fad1"}, "campanilla": {"1fad1"}, "villancico": {"1fad1"},
    "bar": {"1f4ca", "1f36b"}, "escuadra": {"1f4ca"}, "tambor": {"1f6e2", "gi-oil-drum", "gi-barrel"},
    "camión": {"gi-hand-truck"}, "clavo": {"1f485"}, "dirigible": {"1f4ac", "1f5e8", "1f5ef"},
    "miel": {"1f9a1"}, "pato": {"1fabf"}, "país": {"26f3", "gi-golf-flag", "gi-corner-flag"},
    "coche": {"1f68b", "1f69e", "1f6de", "1f6a8"}, "tigre": {"1f1ee-1f1f3"}, "luna": {"1f43a"},
    "grillo": {"1f3cf"}, "saltamontes": {"1f3cf"}, "conductor": {"gi-mass-driver"},
}
# Icons that draw another sense of their English name for any word: tetrominoes ("brick"),
# Seattle's tower ("needle"), a hand ("palm"), a flowchart ("tree"), irons for tools; and the
# hair components, a bare shape alone.
NEVER_PICTURED = ({f"gi-{n}-brick" for n in "ijlostz"} | {"gi-space-needle", "gi-palm", "gi-checkbox-tree"}
                  | {"gi-soldering-iron", "gi-tire-iron"}
                  | {"1f9b0", "1f9b1", "1f9b2", "1f9b3"})
# Plain words here, vulgar slang or a slur in a large Spanish-speaking country: never proposed.
AVOIDED = {"paja", "pico", "papaya", "concha", "bicho", "polla", "coger", "cajeta", "pija", "esquimal"}


def load_json(path):
    return json.loads(Path(path).read_text(encoding="utf-8"))


def hexcode_of(text):
    return "-".join(f"{ord(ch):x}" for ch in text)


class Art:
    def __init__(self, node_modules):
        self.twemoji = {p.stem for p in (node_modules / "@twemoji/svg").glob("*.svg")}
        self.icons = sorted(load_json(node_modules / "@iconify-json/game-icons/icons.json")["icons"])
        self.emoji = []  # (stem, label, tags)
        for emoji in load_json(node_modules / "emojibase-data/en/data.json"):
            if emoji.get("group") in (2, 8, 9):  # components, symbols, flags
                continue
            stem = self.stem(emoji["hexcode"].lower())
            if stem:
                self.emoji.append((stem, emoji["label"].lower(), [t.lower() for t in emoji.get("tags", [])]))

    def stem(self, hexcode):
        """The Twemoji file stem of an emoji, which every set this catalogue uses draws."""
        for candidate in (hexcode, hexcode.replace("-fe0f", ""), hexcode + "-fe0f"):
            if candidate in self.twemoji:
                return candidate
        return None

    def source(self, text):
        """A hand-written picture as a words.tsv source, or None when the art lacks it."""
        names = []
        for part in text.split("+"):
            if part.startswith("gi-"):
                if part[3:] not in self.icons:
                    return None
                names.append(part)
            else:
                stem = self.stem(hexcode_of(part))
                if not stem:
                    return None
                names.append(stem)
        return "+".join(names)

    def found(self, names):
        heads = [re.compile(rf"(^|[ -]){re.escape(n)}$") for n in names]
        by_label = [s for s, label, _ in self.emoji if any(h.search(label) for h in heads)]
        # An icon named just so ("hammer", "hammers") is as good as an emoji of that name.
        plain = {n.replace(" ", "-") for n in names} | {n.replace(" ", "-") + "s" for n in names}
        by_icon = ["gi-" + i for i in self.icons if i in plain]
        # Keywords and name endings of a word with several senses in English find the others too.
        names = [n for n in names if n not in POLYSEMOUS]
        by_tag = [s for s, _, tags in self.emoji if any(n in tags for n in names)]
        # Two-word icons ending in the name come last, when nothing plainer is left.
        heads = [re.compile(rf"-{re.escape(n.replace(' ', '-'))}s?$") for n in names]
        by_head = ["gi-" + i for i in self.icons if i.count("-") == 1 and any(h.search(i) for h in heads)]
        return by_label + by_icon + by_tag + by_head


def disjoint_subjects(pool):
    """How many pictures of the pool can stand together on one level, roughly (greedy)."""
    seen, count = set(), 0
    for source in pool:
        subjects = artsets.subjects_of(source)
        if not subjects & seen:
            seen |= subjects
            count += 1
    return count


def widen(art, lines):
    """Pools of words.tsv that cannot fill a level with four subjects get the pictures found
    for the English name of their leading emoji."""
    labels = {stem: label for stem, label, _ in art.emoji}
    out, widened = [], 0
    for line in lines:
        if line.startswith("#") or not line.strip():
            out.append(line)
            continue
        word, override, sources = line.rstrip("\n").split("\t")
        pool = sources.split()
        have = disjoint_subjects(pool)
        if have < 6:
            lead = next((s for s in pool if "+" not in s and s in labels), None)
            if lead:
                label = labels[lead]
                seen = set().union(*(artsets.subjects_of(s) for s in pool))
                room = 6 - have
                for source in art.found([label]):
                    subjects = artsets.subjects_of(source)
                    if not subjects & seen and room > 0:
                        room -= 1
                        seen |= subjects
                        pool.append(source)
                widened += 1
        out.append(f"{word}\t{override}\t{' '.join(pool)}\n")
    return out, widened


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    art = Art(Path(sys.argv[1]))
    lines = WORDS.read_text(encoding="utf-8").splitlines(True)
    known = {solution_of(line.split("\t")[0]) for line in lines if line and not line.startswith("#")}
    replaced = {}
    entries = []
    for number, line in enumerate(KEYS.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t") + ["", ""]
        word, names, chosen = fields[0].strip(), fields[1], fields[2]
        entries.append((number, word, [n.strip() for n in names.split(",") if n.strip()], chosen.split()))
    rejected = hunspell_rejects([w.lstrip("=") for _, w, _, _ in entries])

    added = []
    for number, word, names, chosen in entries:
        # "=word" gives a word of words.tsv a new pool in its place.
        replace = word.startswith("=")
        word = word.lstrip("=")
        solution = solution_of(word)
        if not re.fullmatch(r"[A-ZÑ]{3,12}", solution):
            print(f"keys.tsv:{number}: {word} is not one word of 3 to 12 letters", file=sys.stderr)
            continue
        if word in AVOIDED:
            print(f"keys.tsv:{number}: {word} is avoided (slang somewhere)", file=sys.stderr)
            continue
        if solution in known and not replace:
            print(f"keys.tsv:{number}: {word} is in words.tsv already", file=sys.stderr)
            continue
        if word in rejected and not replace:
            print(f"keys.tsv:{number}: hunspell-es rejects {word}", file=sys.stderr)
            continue
        pool, seen = [], set()
        hand = []
        for text in chosen:
            source = art.source(text)
            if source is None:
                print(f"keys.tsv:{number}: no art for {text}", file=sys.stderr)
            hand.append(source)
        for source in [s for s in hand if s] + art.found(names):
            subjects = artsets.subjects_of(source)
            if subjects & seen or len(pool) >= POOL_SIZE:
                continue
            seen |= subjects
            pool.append(source)
        if len(pool) < 4:
            print(f"keys.tsv:{number}: {word} has {len(pool)} pictures", file=sys.stderr)
            continue
        if replace:
            replaced[solution] = pool
            continue
        known.add(solution)
        added.append(f"{word}\t\t{' '.join(pool)}\n")
    lines += added
    for i, line in enumerate(lines):
        fields = line.rstrip("\n").split("\t")
        if not line.startswith("#") and len(fields) == 3 and solution_of(fields[0]) in replaced:
            lines[i] = f"{fields[0]}\t{fields[1]}\t{' '.join(replaced[solution_of(fields[0])])}\n"
    lines, widened = widen(art, lines)
    for i, line in enumerate(lines):
        fields = line.rstrip("\n").split("\t")
        if line.startswith("#") or len(fields) != 3:
            continue
        kept, keys = [], set()
        for source in fields[2].split():
            key = artsets.picture_key(source)
            # Another sense, or a picture that shows what one before it shows.
            if set(source.split("+")) & (WRONG_SENSE.get(fields[0], set()) | NEVER_PICTURED) or key in keys:
                continue
            keys.add(key)
            kept.append(source)
        lines[i] = f"{fields[0]}\t{fields[1]}\t{' '.join(kept)}\n"
    WORDS.write_text("".join(lines), encoding="utf-8")
    print(f"added {len(added)} words, widened {widened} pools", file=sys.stderr)


if __name__ == "__main__":
    main()
