#!/usr/bin/env python3
"""Writes bubbles.cfg.txt, the text form of the game's level set.

The build enciphers bubbles.cfg.txt into DATA/bubbles.cfg; this script is
how the text is made. Edit the tables here and run it again:

    python3 make_levels.py > bubbles.cfg.txt
    python3 make_levels.py --lang ru > bubbles.cfg.ru.txt
    python3 make_levels.py --hints > ../../../tests/shell/hint_levels.cfg.txt

The second is the Russian edition's set: the same levels with Russian
titles, written in Windows-1251 as the game's Russian texts are. The third
is a small set (one level per game kind) whose first level shows hints, kept
with the tests.

Both game kinds have 30 levels. Along them the colours grow from 3 to 6, the
tries fall, rocks come early, the bonus kinds arrive one after the other,
every tenth level is a timed bonus level, and the arcade field scrolls faster
and for more lines. Shaped fields use level masks; the first levels of each
kind and the level that brings each new bonus fix the gun's bubbles so that
the level shows what it is about.
"""

import sys

RUSSIAN = False
HINTS_ONLY = False

W, H = 8, 12
LEVELS = 30

# The bonus kinds in the order they come in, with the level that brings them.
# key: the weight key; list: weight per number of colours.
BONUS_ARRIVALS = [
    (3, "remove_lines", 1),
    (5, "double_score", 2),
    (7, "finish_level", 3),
    (11, "show_path", 4),
    (13, "timer_bomb", 5),
    (15, "destroy_color", 6),
    (17, "explode_bombs", 7),
    (21, "turtle", 9),
    (23, "repaint", 8),
    (25, "superman", 10),
]

# Hint pages shown before a level (layouts in the data folder, one page per
# new thing): the level that brings a bonus kind, or the first rocks, shows
# its page in both game kinds.
INFO_PAGES = {
    2: "bonus_rock.krz",
    3: "bonus_remove_line.krz",
    5: "bonus_x2.krz",
    7: "bonus_finish_level.krz",
    11: "bonus_show_path.krz",
    13: "bonus_timer_bomb.krz",
    15: "bonus_destroy_colour.krz",
    17: "bonus_explode_bombs.krz",
    21: "bonus_turtle.krz",
    23: "bonus_repaint.krz",
    25: "bonus_superstar.krz",
}
BONUS_INFO = {(mode, level): page for mode in (0, 1) for level, page in INFO_PAGES.items()}

TITLES = [
    "First steps", "Three in a row", "A stone in the way", "Clearing lines", "The pyramid",
    "Double or nothing", "Dark bubbles", "The finish line", "Twin towers", "Bonus pond",
    "Four colours", "Follow the path", "Tick, tock", "The ring", "Stone garden",
    "Colour thief", "Chain reaction", "Deep water", "Narrow pass", "Bonus lagoon",
    "Six colours", "Slow and steady", "The diamond", "Paint it", "Rock fall",
    "Super shot", "Crowded pond", "Last light", "The great wall", "Bonus ocean",
]

ARCADE_TITLES = [
    "Moving waters", "The current", "Stones afloat", "Faster", "The funnel",
    "Quick hands", "Black pearls", "Rushing in", "The gate", "Flash pond",
    "Four streams", "Long run", "Sand clock", "Whirlpool", "Shifting colours",
    "The flood", "Rapids", "No rest", "Narrow river", "Flash lagoon",
    "Six streams", "The torrent", "Cascade", "Changing tides", "Storm",
    "The waterfall", "Endless", "Night river", "Last current", "Flash ocean",
]

# The Russian edition's titles, in the same order.
TITLES_RU = [
    "Первые шаги", "Три в ряд", "Камень на пути", "Чистим ряды", "Пирамида",
    "Всё или ничего", "Тёмные фреллунки", "Финишная черта", "Две башни", "Бонусный пруд",
    "Четыре цвета", "По следу", "Тик-так", "Кольцо", "Каменный сад",
    "Похититель цвета", "Цепная реакция", "Глубокая вода", "Узкий проход", "Бонусная лагуна",
    "Шесть цветов", "Тише едешь", "Алмаз", "Раскрась", "Камнепад",
    "Супервыстрел", "Тесный пруд", "Последний луч", "Великая стена", "Бонусный океан",
]

ARCADE_TITLES_RU = [
    "Подвижная вода", "Течение", "Плавучие камни", "Быстрее", "Воронка",
    "Ловкие руки", "Чёрный жемчуг", "Натиск", "Ворота", "Молниеносный пруд",
    "Четыре потока", "Долгий заплыв", "Песочные часы", "Водоворот", "Переменчивые цвета",
    "Наводнение", "Пороги", "Без отдыха", "Узкая река", "Молниеносная лагуна",
    "Шесть потоков", "Бурный поток", "Каскад", "Смена приливов", "Шторм",
    "Водопад", "Бесконечность", "Ночная река", "Последнее течение", "Молниеносный океан",
]


def fmt_list(items):
    return "[" + " ".join(str(i) for i in items) + "]"


def fmt_float(v):
    return "%f" % v


def colours_of(level):
    if level < 5:
        return 3
    if level < 12:
        return 4
    if level < 20:
        return 5
    return 6


def mask_rows(rows):
    """A level mask from text rows (one character per cell: . 0, o 1, # 2, k 3)."""
    codes = {".": 0, "o": 1, "#": 2, "k": 3}
    cells = []
    for r in range(H):
        row = rows[r] if r < len(rows) else "." * W
        assert len(row) == W, row
        cells.extend(codes[c] for c in row)
    return cells


MASKS = {
    # The pyramid
    (0, 4): ["oooooooo", "ooooooo.", ".oooooo.", "..oooo..", "...oo...", "...o...."],
    # Twin towers
    (0, 8): ["oooooooo", "ooo..ooo", "ooo..ooo", "oo....oo", "oo....oo", "o.....o.", "o......o"],
    # The ring
    (0, 13): ["oooooooo", "oo....oo", "o.o..o.o", "o.k..k.o", "oo....oo", "oooooooo"],
    # Stone garden
    (0, 14): ["oooooooo", "oo#oo#oo", "oooooooo", "o#oooo#o", "oooooooo"],
    # The diamond
    (0, 22): ["oooooooo", "...oo...", "..oooo..", ".oooooo.", "..oooo..", "...oo..."],
    # The great wall
    (0, 28): ["oooooooo", "oooooooo", "kkkkkkkk", "oooooooo", "oooooooo"],
    # arcade: the funnel
    (1, 4): ["oooooooo", ".oooooo.", "..oooo..", "...oo..."],
    # arcade: the gate
    (1, 8): ["oooooooo", "oo....oo", "oo....oo", "oo....oo"],
    # arcade: whirlpool
    (1, 13): ["oooooooo", "o.oooo.o", "o.o..o.o", "o.oooo.o"],
}


def mask_ex_first():
    """The first level: three colours in stripes the gun's fixed bubbles clear."""
    rows = [
        [1, 1, 1, 101, 101, 101, 201, 201],
        [1, 1, 101, 101, 101, 201, 201, 0],
        [201, 201, 1, 1, 1, 101, 101, 101],
        [201, 201, 1, 1, 101, 101, 0, 0],
    ]
    cells = []
    for r in range(H):
        cells.extend(rows[r] if r < len(rows) else [0] * W)
    return cells


def mask_ex_bonus_lesson():
    """A field with one remove-line bonus (2) and a multiplier (3) inside."""
    rows = [
        [1, 1, 101, 101, 201, 201, 1, 1],
        [101, 2, 101, 201, 3, 201, 1, 0],
        [201, 201, 1, 1, 101, 101, 201, 201],
        [1, 201, 1, 101, 101, 201, 1, 0],
    ]
    cells = []
    for r in range(H):
        cells.extend(rows[r] if r < len(rows) else [0] * W)
    return cells


def mask_ex_special():
    """A field with rock (10), black (11) and white (12) cells."""
    rows = [
        [1, 101, 201, 301, 1, 101, 201, 301],
        [101, 11, 301, 10, 101, 12, 301, 0],
        [201, 301, 1, 101, 201, 301, 1, 101],
    ]
    cells = []
    for r in range(H):
        cells.extend(rows[r] if r < len(rows) else [0] * W)
    return cells


def per_colour(n, f):
    """A list with one entry for every number of colours 1..n."""
    return [f(k) for k in range(1, n + 1)]


def bonus_weights(level):
    """Weights of the bonus kinds that have arrived by this level."""
    w = {}
    for at, name, _kind in BONUS_ARRIVALS:
        if level >= at:
            # The newest kind is the most frequent on its first level.
            w[name] = 40 if level == at else 15
    return w


def level_keys(mode, level):
    n = colours_of(level)
    keys = []

    def put(name, value):
        keys.append((name, value))

    if RUSSIAN:
        titles = TITLES_RU if mode == 0 else ARCADE_TITLES_RU
    else:
        titles = TITLES if mode == 0 else ARCADE_TITLES
    put("level_title", '"%s"' % titles[level])
    put("color_list", fmt_list(range(n)))
    is_bonus = level % 10 == 9
    weights = bonus_weights(level)
    bonus_coeff = 0
    if weights:
        bonus_coeff = 60 + 4 * level
    if is_bonus:
        bonus_coeff = 200
    put("bonus_coeff", bonus_coeff)
    bw = 0 if level < 6 else min(20 + 2 * (level - 6), 60)
    put("black_white_coeff", bw)
    # black (14) is a nuisance, white (13) a help: fewer whites with more colours
    put("black_coeffs", fmt_list(per_colour(n, lambda k: 30 + 5 * k + 2 * level)))
    put("white_coeffs", fmt_list(per_colour(n, lambda k: max(10, 70 - 5 * k - 2 * level))))
    put("remove_lines_bonus_coeffs",
        fmt_list(per_colour(n, lambda k: weights.get("remove_lines", 0) + (5 * k if "remove_lines" in weights else 0))))
    put("finish_level_bonus_coeffs",
        fmt_list(per_colour(n, lambda k: weights.get("finish_level", 0) // (2 if k > 3 else 1))))
    put("double_score_bonus_coeff", weights.get("double_score", 0))
    put("show_path_bonus_coeff", weights.get("show_path", 0))
    put("timer_bomb_coeff", weights.get("timer_bomb", 0))
    put("destroy_color_bonus_coeff", weights.get("destroy_color", 0))
    put("explode_bombs_bonus_coeff", weights.get("explode_bombs", 0))
    put("turtle_coeff", weights.get("turtle", 0))
    put("repaint_coeff", weights.get("repaint", 0))
    put("superman_coeff", weights.get("superman", 0))

    if mode == 0:
        tries = max(2, 6 - level // 5)
        put("try_left", fmt_list(per_colour(n, lambda k: tries + (1 if k < n else 0))))
        put("num_add_lines", fmt_list([1] if level < 10 else [1, 2] if level < 27 else [2, 3]))
        put("lines_to_appear", min(3 + level // 5, 6))
    else:
        put("num_add_lines", fmt_list([1]))
        put("lines_to_appear", min(4 + level // 6, 7))
        base = 0.0002 + 0.00002 * level
        put("min_add_speed", fmt_float(base))
        put("max_add_speed", fmt_float(base * 3))
        put("speed_add_lines", "[" + " ".join(fmt_float(0.00001 * (n - k + 1)) for k in range(1, n + 1)) + "]")
        put("num_quick_add", 6 + level // 5)
        put("m_line_limit", 15 + 2 * level)
        if level >= 14:
            put("m_color_set_coef", fmt_float(0.75))
            put("m_lines_to_change_color_set", fmt_float(3.0 + (level - 14) // 6))
        else:
            put("m_color_set_coef", fmt_float(-1.0))
            put("m_lines_to_change_color_set", fmt_float(-1.0))

    # Rocks: fixed ones early, random ones later (none on shaped fields).
    if (mode, level) not in MASKS and level >= 2 and not is_bonus:
        if level < 12:
            rocks = [(-3, 1), (3, 2), (0, -1)][: 1 + level // 5]
            put("n_rocks", len(rocks))
            put("random_rocks", 0)
            for i, (x, y) in enumerate(rocks):
                put("rock%d.x" % i, x)
                put("rock%d.y" % i, y)
        else:
            put("n_rocks", 1 + level // 10)
            put("random_rocks", 1)

    put("is_bonus_level", 1 if is_bonus else 0)
    put("max_level_time", (60 + 15 * (level // 10)) if is_bonus else 0)
    put("max_level_lines", 10 if (mode == 1 and level == 27) else -1)
    put("hint_numb", 0)

    if (mode, level) in MASKS:
        put("level_mask", fmt_list(mask_rows(MASKS[(mode, level)])))
    if level == 0:
        put("level_mask_ex", fmt_list(mask_ex_first()))
        # Each shot completes a stripe of its colour.
        put("shoot_order_color", fmt_list([0, 1, 2, 2, 1, 0]))
        put("shoot_order_bonus", fmt_list([0, 0, 0, 0, 0, 0]))
    elif mode == 0 and level == 3:
        put("level_mask_ex", fmt_list(mask_ex_bonus_lesson()))
        # The gun's first bubble is itself a line remover.
        put("shoot_order_color", fmt_list([1, 0, 2]))
        put("shoot_order_bonus", fmt_list([1, 0, 0]))
    elif mode == 0 and level == 6:
        put("level_mask_ex", fmt_list(mask_ex_special()))
        # A white bubble joins any group.
        put("shoot_order_color", fmt_list([13, 0, 1]))
        put("shoot_order_bonus", fmt_list([0, 0, 0]))
    else:
        for at, _name, kind in BONUS_ARRIVALS:
            if level == at:
                # The new bonus comes early: first, or (the finish-level
                # bonus, which ends the level) after a few shots.
                lead = 5 if kind == 3 else 0
                put("shoot_order_color", fmt_list([0] * (lead + 1)))
                put("shoot_order_bonus", fmt_list([0] * lead + [kind]))
    info = BONUS_INFO.get((mode, level))
    if info:
        put("bonus_info", '"%s"' % info)
    return keys


# The hints of the hint set's first level: where its first shot is aimed.
# pos: the rectangle (centre, size; field units) that takes the click;
# target: the marker, on the 1024 x 768 screen, where the game's camera shows
# the rectangle's centre; model: the pointer above it.
HINTS = [
    # The first shot, colour 0, goes straight up the middle: it lands under
    # the colour-0 stripe of the third and fourth rows and clears it.
    {"pos": (-0.525, -4.42, 3.0, 3.0), "model": (497.0, 590.0, 0.0), "target": (497.0, 506.0, 0.0)},
]


def hint_keys(hints):
    keys = [("hint_numb", len(hints))]
    for i, h in enumerate(hints):
        x, y, w, hh = h["pos"]
        keys += [("hint%d.m_pos_x" % i, fmt_float(x)), ("hint%d.m_pos_y" % i, fmt_float(y)),
                 ("hint%d.m_width" % i, fmt_float(w)), ("hint%d.m_height" % i, fmt_float(hh))]
        for name, at in (("m_model_pos", h["model"]), ("m_target_pos", h["target"])):
            keys += [("hint%d.%s_%s" % (i, name, axis), fmt_float(v)) for axis, v in zip("xyz", at)]
        keys.append(("hint%d.m_model" % i, '"data/hint_arrow.krz"'))
    return keys


def hint_set():
    """A level set of one level per game kind whose strategy level shows
    hints: the first level, with its first shot prescribed."""
    out = ["// A level set whose first level shows hints. Written by make_levels.py --hints.",
           "GridDistance=2.1"]
    for mode in (0, 1):
        out += ["mode%d = {" % mode, "\tFieldH=%d" % H, "\tFieldW=%d" % W, "\tnum_levels=1", "\tlevel0 = {"]
        keys = level_keys(mode, 0)
        if mode == 0:
            keys = [k for k in keys if k[0] != "hint_numb"] + hint_keys(HINTS)
        out += ["\t\t%s=%s" % kv for kv in keys]
        out += ["\t}", "}"]
    return "\n".join(out) + "\n"


def main():
    if HINTS_ONLY:
        sys.stdout.buffer.write(hint_set().encode("ascii"))
        return
    out = []
    out.append("// The level set of both game kinds. Written by make_levels.py.")
    out.append("GridDistance=2.1")
    for mode in (0, 1):
        out.append("mode%d = {" % mode)
        out.append("\tFieldH=%d" % H)
        out.append("\tFieldW=%d" % W)
        out.append("\tnum_levels=%d" % LEVELS)
        for level in range(LEVELS):
            out.append("\tlevel%d = {" % level)
            if mode == 0 and level == 0:
                # Hint models come with the data set; until then no level
                # has hints, and this one shows the keys of one.
                for k, v in [("m_pos_x", "0.000000"), ("m_pos_y", "-4.000000"), ("m_width", "4.000000"),
                             ("m_height", "3.000000"), ("m_model_pos_x", "0.000000"),
                             ("m_model_pos_y", "2.000000"), ("m_model_pos_z", "0.000000"),
                             ("m_target_pos_x", "0.000000"), ("m_target_pos_y", "-4.000000"),
                             ("m_target_pos_z", "0.000000"), ("m_model", '"data/hint_arrow.krz"')]:
                    out.append("\t\thint0.%s=%s" % (k, v))
            for name, value in level_keys(mode, level):
                out.append("\t\t%s=%s" % (name, value))
            out.append("\t}")
        out.append("}")
    text = "\n".join(out) + "\n"
    sys.stdout.buffer.write(text.encode("cp1251" if RUSSIAN else "ascii"))


if __name__ == "__main__":
    RUSSIAN = sys.argv[1:] == ["--lang", "ru"]
    HINTS_ONLY = sys.argv[1:] == ["--hints"]
    main()
