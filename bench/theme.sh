#!/bin/bash
# What a whole theme costs: zuvrol --convert of 34 role files (one .KUR per
# CSS role) into an Xcursor theme at S = 32 (each file holding 32, 64 and
# 96), as one process, against xcursorgen making the same 34 Xcursor files
# from PNGs of the same images (one xcursorgen per cursor, from a shell
# loop, as a theme's build script runs it). The PNGs are cut from the files
# zuvrol wrote, so both write the same pixels; the script checks that the
# two sets of files hold the same images. Each side runs RUNS times, five
# rounds, the best round counts; the output goes to a memory file system
# when there is one, so the disk's fsync stays out of the ratio.
#   bench/theme.sh [path/to/zuvrol] [runs]   (default build/zuvrol, 20)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
bench_runs "${2:-}" 20
command -v xcursorgen >/dev/null || { echo "no xcursorgen (package x11-apps)" >&2; exit 1; }
bench_memory

mkdir -p "$work/in" "$work/png"
# 34 drawings of 24 x 20 pixels, a few colours and holes, named by role.
python3 - "$work/in" <<'PY'
import struct, sys
names = ["DEFAULT", "CONTEXT", "HELP", "POINTER", "PROGRESS", "WAIT", "CELL", "CROSS",
         "TEXT", "VERTTEXT", "ALIAS", "COPY", "MOVE", "NO-DROP", "NOTALLOW", "GRAB",
         "GRABBING", "ALLSCROL", "COL-SIZE", "ROW-SIZE", "N-RESIZE", "E-RESIZE", "S-RESIZE",
         "W-RESIZE", "NE-SIZE", "NW-SIZE", "SE-SIZE", "SW-SIZE", "EW-SIZE", "NS-SIZE",
         "NESWSIZE", "NWSESIZE", "ZOOM-IN", "ZOOM-OUT"]
for n, name in enumerate(names):
    w, h = 24, 20
    pixels = bytes(0 if (x * 7 + y * 13 + n) % 5 == 0 else (1 + (x + y + n) % 15)
                   for y in range(h) for x in range(w))
    with open(f"{sys.argv[1]}/{name}.KUR", "wb") as f:
        f.write(struct.pack("BBbb", w, h, n % 12, n % 10) + pixels)
PY
"$exe" --convert "$work/in" "$memory/Zuvrol" --format theme --size 32

# Every image of zuvrol's files as a PNG (straight alpha) and one
# xcursorgen configuration per cursor naming them.
python3 - "$memory/Zuvrol/cursors" "$work/png" <<'PY'
import os, struct, sys, zlib
src, dst = sys.argv[1], sys.argv[2]
def png(path, w, h, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + rgba[y * w * 4:(y + 1) * w * 4] for y in range(h))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
for name in sorted(os.listdir(src)):
    path = os.path.join(src, name)
    if os.path.islink(path):
        continue
    data = open(path, "rb").read()
    header, _, count = struct.unpack_from("<III", data, 4)
    lines = []
    for i in range(count):
        kind, size, at = struct.unpack_from("<III", data, header + 12 * i)
        _, _, nominal, _, w, h, xhot, yhot, delay = struct.unpack_from("<9I", data, at)
        out = bytearray()
        for p in struct.unpack_from(f"<{w * h}I", data, at + 36):
            a = p >> 24
            un = lambda v: 0 if a == 0 else min(255, (v * 255 + a // 2) // a)
            out += bytes((un(p >> 16 & 255), un(p >> 8 & 255), un(p & 255), a))
        image = f"{name}-{nominal}.png"
        png(os.path.join(dst, image), w, h, bytes(out))
        lines.append(f"{nominal} {xhot} {yhot} {image} {delay}")
    open(os.path.join(dst, name + ".cfg"), "w").write("\n".join(lines) + "\n")
PY
mkdir -p "$memory/xcursorgen"
cat >"$work/xcursorgen.sh" <<SH
#!/bin/sh
cd "$work/png" || exit 1
for config in *.cfg; do xcursorgen "\$config" "$memory/xcursorgen/\${config%.cfg}" || exit 1; done
SH
chmod +x "$work/xcursorgen.sh"
"$work/xcursorgen.sh"
# The same images in the same order: the files differ only in libXcursor's
# and xcursorgen's chunk headers, if at all.
for file in "$memory/xcursorgen"/*; do
    cmp -s "$file" "$memory/Zuvrol/cursors/$(basename "$file")" ||
        { echo "xcursorgen's $(basename "$file") differs from zuvrol's" >&2; exit 1; }
done


theme=$(best_ms "$exe" --convert "$work/in" "$memory/Zuvrol" --format theme --size 32)
xcursorgen=$(best_ms "$work/xcursorgen.sh")
echo "zuvrol --convert, 34 roles at S = 32 (one process): $theme ms"
echo "xcursorgen, the same 34 files from PNGs:            $xcursorgen ms"
echo "ratio zuvrol / xcursorgen: $(awk -v a="$theme" -v b="$xcursorgen" 'BEGIN { printf "%.2f", a / b }')"
