#!/usr/bin/env python3
"""Writes the table of pinyin initials the desk finds names by, from the Unicode Han database.

Usage: generate_readings.py Unihan_Readings.txt[.bz2] OUTPUT.cpp

Every character with a Mandarin reading gets the first letters of all its readings (kMandarin,
kHanyuPinyin, kXHC1983 and kTGHZ2013: the dictionaries give the readings kMandarin leaves out,
such as 重 chóng beside zhòng, 乐 yuè beside lè), its main reading's letter first: the first
syllable of kMandarin, or of the first dictionary that has one. A reading's letter is the first
letter of the syllable without its tone mark (zhāng -> Z, ǹg -> N, ê -> E).

The table is two arrays: the kinds (a set of letters, bits 0-25 for A-Z, with the main letter's
number in bits 26-30), and one 32-bit word per character, its code point shifted left by 10
over the number of its kind, sorted by code point.
"""
import bz2
import sys
import unicodedata

FIELDS = ("kMandarin", "kXHC1983", "kTGHZ2013", "kHanyuPinyin")
KIND_BITS = 10


def syllables(field, value):
    if field == "kMandarin":
        return value.split()
    # "0149.100:chóng 1502.040:zhòng", "63680.020:zhòng,chóng,tóng"
    out = []
    for entry in value.split():
        _, _, readings = entry.partition(":")
        out.extend(r for r in readings.split(",") if r)
    return out


def letter(syllable):
    base = unicodedata.normalize("NFD", syllable)[:1].upper()
    return base if "A" <= base <= "Z" else None


def read(path):
    opener = bz2.open if path.endswith(".bz2") else open
    found = {}
    with opener(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field not in FIELDS:
                continue
            letters = [l for l in (letter(s) for s in syllables(field, value)) if l]
            if letters:
                found.setdefault(int(code[2:], 16), {})[field] = letters
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    found = read(sys.argv[1])
    kinds, chars = [], []
    number_of = {}
    for cp in sorted(found):
        by_field = found[cp]
        main_letter = next(by_field[f][0] for f in FIELDS if f in by_field)
        mask = 0
        for letters in by_field.values():
            for l in letters:
                mask |= 1 << (ord(l) - ord("A"))
        kind = mask | (ord(main_letter) - ord("A")) << 26
        if kind not in number_of:
            number_of[kind] = len(kinds)
            kinds.append(kind)
        chars.append(cp << KIND_BITS | number_of[kind])
    if len(kinds) >= 1 << KIND_BITS or max(found) >= 1 << (32 - KIND_BITS):
        sys.exit("generate_readings.py: the readings no longer fit the table's words")
    if len(chars) < 20000:
        sys.exit("generate_readings.py: %s holds too few readings" % sys.argv[1])

    def rows(values, per_line):
        return ",\n".join("    " + ", ".join("0x%08x" % v for v in values[i:i + per_line])
                          for i in range(0, len(values), per_line))

    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write("// Made by src/data/pinyin/generate_readings.py from the Unicode Han database's\n"
                  "// readings at build time; not to be edited.\n"
                  "#include \"data/pinyin/Readings.h\"\n\n"
                  "namespace pd::pinyin::readings {\n\n")
        out.write("const uint32_t kKinds[] = {\n%s\n};\n" % rows(kinds, 6))
        out.write("const uint32_t kCharacters[] = {\n%s\n};\n" % rows(chars, 6))
        out.write("const size_t kKindCount = %d;\nconst size_t kCharacterCount = %d;\n\n"
                  % (len(kinds), len(chars)))
        out.write("}  // namespace pd::pinyin::readings\n")


if __name__ == "__main__":
    main()
