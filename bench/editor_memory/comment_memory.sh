#!/bin/sh
# The editor's round trip of a project whose comment is about 50 MB: the largest resident set
# and the wall time of project_roundtrip, with the file's size beside them.
#   sh bench/editor_memory/comment_memory.sh [BIN_DIR] [MEGABYTES]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-"$here/../../build/bin"}
megabytes=${2:-50}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 - "$here/../../examples/two_span.tvx" "$scratch/comment.tvx" "$megabytes" <<'PY'
import sys
source, target, megabytes = sys.argv[1], sys.argv[2], int(sys.argv[3])
text = open(source, 'rb').read()
start = text.index(b'JOB_COMMENTS\r\n') + len(b'JOB_COMMENTS\r\n')
end = text.index(b'END_JOB_COMMENTS')
line = b'\\par The north spandrel wall shows a bulge of 40 mm over 3 m near the crown. \r\n'
head = text[start:end]
head = head[:head.index(b'\\par')] if b'\\par' in head else head
comment = head + line * (megabytes * 1024 * 1024 // len(line)) + b'\\par }\r\n'
open(target, 'wb').write(text[:start] + comment + text[end:])
PY
size_kb=$(( $(wc -c < "$scratch/comment.tvx") / 1024 ))
/usr/bin/time -v "$bin/project_roundtrip" "$scratch/comment.tvx" "$scratch/out.tvx" \
    > /dev/null 2> "$scratch/time.txt"
rss_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$scratch/time.txt")
wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$scratch/time.txt")

echo "file_kb $size_kb"
echo "max_rss_kb $rss_kb"
echo "rss_per_file_size $(( rss_kb / size_kb ))"
echo "wall $wall"

