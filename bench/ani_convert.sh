#!/bin/bash
# What a conversion of a 64-frame 48 x 48 animated cursor (.ANI to .ANI:
# every frame decoded, chosen, trimmed, encoded and the file replaced)
# costs as a whole process, against dd copying the same bytes with one
# read and one write. Each is run RUNS times in a row, five rounds, and the
# best round counts; the output goes to a memory file system when there is
# one, so the replacement's fsync calls stay out of the ratio.
#   bench/ani_convert.sh [path/to/zuvrol] [runs]   (default build/zuvrol, 100)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup "${1:-}"
bench_runs "${2:-}" 100
bench_memory

# 64 frames, every pixel drawn, each an 8-bit .CUR entry with a table of
# 256 colours, 100 ms each (6 jiffies).
python3 - "$work/in.ani" <<'PY'
import struct, sys
def chunk(i, d):
    return i + struct.pack('<I', len(d)) + d + (b'\0' if len(d) % 2 else b'')
def cur(f):
    header = struct.pack('<IiiHHIIiiII', 40, 48, 96, 1, 8, 0, 0, 0, 0, 256, 0)
    table = bytes(c for i in range(256) for c in (i, 255 - i, (i * 7) & 255, 0))
    pixels = bytes((i + f * 3) % 250 + 1 for i in range(48 * 48))
    payload = header + table + pixels + bytes(6 * 48)
    return struct.pack('<HHH', 0, 2, 1) + bytes([48, 48, 0, 0]) + \
        struct.pack('<HHII', 20, 30, len(payload), 22) + payload
icons = b''.join(chunk(b'icon', cur(f)) for f in range(64))
body = b'ACON' + chunk(b'anih', struct.pack('<9I', 36, 64, 64, 48, 48, 8, 1, 6, 1)) + \
    chunk(b'LIST', b'fram' + icons)
open(sys.argv[1], 'wb').write(chunk(b'RIFF', body))
PY


"$exe" --convert "$work/in.ani" "$memory/out.ani" || { echo "the conversion failed" >&2; exit 1; }
size=$(stat -c %s "$work/in.ani")
copy=$(best_ms dd if="$work/in.ani" of="$memory/copy.ani" bs=1M status=none)
convert=$(best_ms "$exe" --convert "$work/in.ani" "$memory/out.ani")
echo "dd, one read and one write of $size bytes: $copy ms"
echo "zuvrol --convert ANI -> ANI (64 frames):   $convert ms ($(awk -v a="$convert" -v b="$copy" 'BEGIN { printf "%.1f", a / b }') x dd)"
