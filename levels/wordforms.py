"""When two words are one word to a player: the same lemma in another form.

A plural (CEREALES, CEREAL), the other gender (NIÑA, NIÑO; BAILARINA, BAILARÍN), a diminutive
(PERRITO, PERRO) or an augmentative (CUCHARÓN, CUCHARA) counts as a repeat. The forms are found
by their endings, which also pair words that only look alike (CASA, CASO); those pairs are
listed in distinct_words.tsv and allowed.
"""

import itertools
from pathlib import Path

DISTINCT = Path(__file__).resolve().parent / "distinct_words.tsv"

_PLURALS = ("ES", "S")
_DERIVED = ("ECITO", "ECITA", "CITO", "CITA", "ITO", "ITA", "ILLO", "ILLA", "AZO", "AZA", "ONA", "ON", "OTE")
_GENDER = "OAE"
_SHORTEST = 3


def roots(solution):
    """The stems a solution (upper case, no accents) may share with another form of its lemma."""
    forms = {solution}
    for ending in _PLURALS:
        if solution.endswith(ending) and len(solution) - len(ending) >= _SHORTEST:
            forms.add(solution[:-len(ending)])
    stems = set(forms)
    for form in forms:
        stems |= {form[:-len(e)] for e in _DERIVED if form.endswith(e) and len(form) - len(e) >= _SHORTEST}
    return {s[:-1] if s[-1] in _GENDER and len(s) >= _SHORTEST else s for s in stems}


def load_distinct(path=DISTINCT):
    """Pairs of words that share a stem but not a lemma, as frozensets of two solutions."""
    pairs = set()
    if not path.is_file():
        return pairs
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.split("#")[0].strip()
        if line:
            pairs.add(frozenset(line.split()))
    return pairs


def lemma_repeats(solutions, distinct):
    """Pairs of solutions that look like one lemma and are not listed as distinct, sorted."""
    by_root = {}
    for solution in solutions:
        for root in roots(solution):
            by_root.setdefault(root, set()).add(solution)
    found = set()
    for sharing in by_root.values():
        for pair in itertools.combinations(sorted(sharing), 2):
            if frozenset(pair) not in distinct:
                found.add(pair)
    return sorted(found)
