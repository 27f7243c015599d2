#!/bin/sh
# Renders the General MIDI percussion keys that built-in pads are voiced against from Debian's
# GM sound fonts, one hit per WAV file at several velocities, for `tumbrello_kitaudit
# --reference`. The renders are measurements only and stay in the build folder.
# Usage: tools/kitaudit/gm-references.sh [BUILD [OUT]]
#   BUILD: the build tree holding tumbrello_gmhit (build/native); OUT: build/kitaudit/gm.
# Needs fluidsynth, sox and the packages fluid-soundfont-gm, musescore-general-soundfont and
# timgm6mb-soundfont; prints one --reference option per font rendered.
set -eu

build=${1:-build/native}
out=${2:-build/kitaudit/gm}
gmhit=$build/tools/kitaudit/tumbrello_gmhit
[ -x "$gmhit" ] || { echo "$gmhit not built" >&2; exit 1; }
command -v fluidsynth >/dev/null || { echo "fluidsynth not installed" >&2; exit 1; }

fonts=$(dpkg -L fluid-soundfont-gm musescore-general-soundfont timgm6mb-soundfont 2>/dev/null |
        grep -E '\.sf[23]$' || true)
[ -n "$fonts" ] || { echo "no GM sound font installed" >&2; exit 1; }

# Key and file stem; the stems are the sample stems of the roles in tests/kitsound/KitRoles.h.
keys="39:HandClap 44:Pedal_Hat 46:HatOpen 54:Tambourine 56:Cowbell 60:Bongo_Hi 61:Bongo_Lo
      62:Conga_Mute 63:Conga_Open 64:Conga_Lo 65:Timbale_Hi 66:Timbale_Lo 67:Agogo_Hi 68:Agogo_Lo
      69:Cabasa 70:Maracas 73:Guiro_Short 74:Guiro_Long 75:Claves 76:Wood_Block_Hi
      77:Wood_Block_Lo 80:Triangle_Mute 81:Triangle_Open 82:Shaker"
velocities="40 70 100 127"

scratch=$out/mid
mkdir -p "$scratch"
for font in $fonts; do
    folder=$out/$(basename "$font" | sed 's/\.sf[23]$//')
    rm -rf "$folder"
    mkdir -p "$folder"
    for entry in $keys; do
        key=${entry%%:*}
        stem=$(echo "${entry#*:}" | tr _ ' ')
        for velocity in $velocities; do
            mid=$scratch/$key-$velocity.mid
            wav=$folder/$stem-v$velocity.wav
            "$gmhit" "$mid" "$key" "$velocity"
            fluidsynth -ni -q -R 0 -C 0 -r 48000 -F "$wav" "$font" "$mid" >/dev/null 2>&1
            # A font without this key renders silence, which is no recording.
            peak=$(sox "$wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
            if [ "$(echo "$peak" | awk '{ print ($1 < 0.0001) }')" = 1 ]; then rm -f "$wav"; fi
        done
    done
    printf -- '--reference %s\n' "$folder"
done
