#!/usr/bin/env bash
# Makes the README's picture of the main window: the real program on a
# virtual X server (Xvfb), running a small show of three scenes of sound
# clips, the first one playing, grabbed with ImageMagick.
#
#   scripts/screenshot.sh [output.png]   (default ressources/screenshots/main-window.png)
#
# The program starts with a private HOME, whose own template is that show,
# so the user's settings and shows are never touched.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ORVALIS_BUILD_DIR:-$root/build}
out=${1:-$root/ressources/screenshots/main-window.png}

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
media=$work/media
template_dir=$home/.local/share/Orvalis/Orvalis/template
mkdir -p "$home" "$media" "$template_dir" "$(dirname "$out")"

# Three sounds for the three scenes.
sox -n -r 48000 -c 2 -b 16 "$media/Overture.wav" synth 60 sine 220 sine 330 tremolo 0.5 40 vol 0.5
sox -n -r 48000 -c 2 -b 16 "$media/Rain.wav" synth 60 pinknoise vol 0.3
sox -n -r 48000 -c 2 -b 16 "$media/Finale.wav" synth 60 sine 440 sine 660 vol 0.5

# The show: two audio tracks, three scenes, a clip in each scene.
python3 - "$media" "$template_dir/template.orv" <<'EOF'
import json, sys, uuid
media, target = sys.argv[1], sys.argv[2]
scenes = ["Overture", "Rain", "Finale"]
tracks = ["Music", "Ambience"]
cells = {(0, 0): "Overture", (1, 1): "Rain", (2, 0): "Finale"}
ids = [str(uuid.uuid4()) for _ in tracks]

def cell(row, column):
    name = cells.get((row, column))
    if name is None:
        return {}
    clip = {"ID": str(uuid.uuid4()), "name": name, "filepath": f"{media}/{name}.wav",
            "row": row, "column": column, "savedTrackId": ids[column],
            "timein": 2000, "timeout": 3000, "lenght": 60.0,
            "startpoint": 0.0, "startPointMs": 0, "endpoint": 60.0, "endPointMs": 60000}
    return {"type": 2, "row": row, "column": column, "clip": clip}

def item(row, column):
    return {"row": row, "column": column, "text": ""}

rows = [{"sceneGridId": "tableCue", "visualIndex": r, "logicalIndex": r,
         "clips": [cell(r, c) for c in range(len(tracks))],
         "items": [item(r, c) for c in range(len(tracks))]} for r in range(len(scenes))]
columns = [{"logicalIndex": c, "visualIndex": c, "Width": 220, "Name": name,
            "clips": [cell(r, c) for r in range(len(scenes))],
            "items": [item(r, c) for r in range(len(scenes))],
            "type": 2, "trackId": ids[c], "displayOrder": c,
            "track": {"trackId": ids[c], "name": name, "displayOrder": c}}
           for c, name in enumerate(tracks)]
show = {"tableaucue": {"tableCue": {"tableRow": rows, "tableColumn": columns,
                                    "rowCount": len(scenes), "columnCount": len(tracks)}}}
with open(target, "w") as f:
    json.dump(show, f, indent=4)
EOF

app="$build_dir/bin/orvalis"
# The window fills the virtual screen (no window manager runs there). The
# Mixer tab is the first of the bottom dock group: a click brings it to the
# front. Space is GO: the first scene plays, so the meters move.
width=1600 height=900
mixer_tab_x=${ORVALIS_SHOT_MIXER_TAB_X:-254} mixer_tab_y=${ORVALIS_SHOT_MIXER_TAB_Y:-566}
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home" \
  xvfb-run -a -s "-screen 0 ${width}x${height}x24" bash -c '
    "$1" -qwindowgeometry "$4x$5+0+0" >"$3/orvalis.log" 2>&1 &
    pid=$!
    for _ in $(seq 60); do
      xdotool search --onlyvisible --name "Orvalis" >/dev/null 2>&1 && break
      sleep 0.5
    done
    sleep 3
    window=$(xdotool search --onlyvisible --name "Orvalis" | head -1)
    xdotool mousemove "$6" "$7" click 1
    sleep 0.5
    xdotool windowfocus --sync "$window" key space
    sleep 3
    import -window root "$2"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  ' bash "$app" "$out" "$work" "$width" "$height" "$mixer_tab_x" "$mixer_tab_y"
echo "[screenshot] $out"
