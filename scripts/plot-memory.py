#!/usr/bin/env python3
"""Draws a memory curve (seconds,rss_kb CSV) as a small SVG.

    plot-memory.py MEMORY.csv OUT.svg [REFERENCE_SECONDS]
"""
import csv
import sys


def main():
    src, out = sys.argv[1], sys.argv[2]
    ref = float(sys.argv[3]) if len(sys.argv) > 3 else None
    rows = [(float(r["seconds"]), float(r["rss_kb"]) / 1024.0) for r in csv.DictReader(open(src))]
    if not rows:
        return 1
    w, h, left, bottom, top, right = 640, 320, 60, 40, 20, 20
    tmax = max(t for t, _ in rows) or 1.0
    mmax = max(m for _, m in rows) * 1.15 or 1.0

    def x(t):
        return left + (w - left - right) * t / tmax

    def y(m):
        return h - bottom - (h - top - bottom) * m / mmax

    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" font-family="sans-serif" font-size="11">',
             f'<rect width="{w}" height="{h}" fill="white"/>',
             f'<line x1="{left}" y1="{h - bottom}" x2="{w - right}" y2="{h - bottom}" stroke="black"/>',
             f'<line x1="{left}" y1="{top}" x2="{left}" y2="{h - bottom}" stroke="black"/>']
    for i in range(6):
        m = mmax * i / 5
        parts.append(f'<text x="{left - 6}" y="{y(m) + 4:.1f}" text-anchor="end">{m:.0f}</text>')
    for i in range(7):
        t = tmax * i / 6
        parts.append(f'<text x="{x(t):.1f}" y="{h - bottom + 16}" text-anchor="middle">{t / 60:.0f}</text>')
    parts.append(f'<text x="{(w + left) / 2}" y="{h - 6}" text-anchor="middle">minutes</text>')
    parts.append(f'<text x="14" y="{top + 10}" >MB</text>')
    if ref is not None:
        refm = next((m for t, m in rows if t >= ref), None)
        if refm is not None:
            parts.append(f'<line x1="{x(ref):.1f}" y1="{top}" x2="{x(ref):.1f}" y2="{h - bottom}" stroke="#999" stroke-dasharray="4 3"/>')
            parts.append(f'<line x1="{left}" y1="{y(refm * 1.1):.1f}" x2="{w - right}" y2="{y(refm * 1.1):.1f}" stroke="#c33" stroke-dasharray="4 3"/>')
            parts.append(f'<text x="{w - right}" y="{y(refm * 1.1) - 4:.1f}" text-anchor="end" fill="#c33">+10% of the value at {ref / 60:.0f} min</text>')
    pts = " ".join(f"{x(t):.1f},{y(m):.1f}" for t, m in rows)
    parts.append(f'<polyline points="{pts}" fill="none" stroke="#2266cc" stroke-width="2"/>')
    parts.append(f'<text x="{(w + left) / 2}" y="{top}" text-anchor="middle">Resident memory of the game during the soak</text>')
    parts.append("</svg>")
    open(out, "w").write("\n".join(parts) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
