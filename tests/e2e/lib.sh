# The end-to-end harness: runs the real game binary headless on a data folder with injected input
# (ZANTORIE_TEST_INPUT), window shots (ZANTORIE_TEST_SHOTS) and the disk audio driver, then checks
# the shots by their pixels and the sound by its loudness with zt-probe.
#
# A journey is two files in journeys/: NAME.txt, the input (one event a line, see the README), and
# NAME.sh, which sets what the run needs and defines check(). run_journey.sh runs it:
#
#   frames=1200           # the frame limit (the run ends there as a forced close would)
#   shots="90 430"        # frames whose window pictures are kept as $work/shot_FRAME.bmp
#   messagebox=yes        # the answer of every message box (empty: the default button)
#   input=other.txt       # another journey's input file (default NAME.txt)
#   prepare() { without cfg.pak; with anime-part; }   # optional: a variant of the data folder
#   check() { expect_match 90 0 0 obj/a_000_000.bmp; expect_exit 0; }
#
# Paths of pictures in checks are below the data folder, with slashes.

set -euo pipefail

e2e_fail()
{
    echo "FAILED: $*" >&2
    exit 1
}

# ---- the data folder ----

# The run's data folder becomes a copy of the demo's, so that a variant can change it.
e2e_copy_data()
{
    if [ "$data" = "$demo_data" ]; then
        cp -r "$demo_data" "$work/data"
        data="$work/data"
    fi
}
# without FILE: the copy lacks FILE (a path below the data folder).
without()
{
    e2e_copy_data
    rm -rf "${data:?}/$1"
}
# with TOPIC: the copy gets the content maker's topic (e.g. anime-part).
with()
{
    e2e_copy_data
    "$make_content" "$1" "$data" || e2e_fail "cannot make $1"
}

# ---- the run ----

e2e_run()
{
    local input=$1
    local shot_list="" f
    for f in $shots; do shot_list="$shot_list,$f:$work/shot_$f.bmp"; done
    local start
    start=$(date +%s%N)
    set +e
    env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
        ZANTORIE_TEST_FRAMES="$frames" ZANTORIE_TEST_INPUT="$input" ZANTORIE_TEST_SHOTS="${shot_list#,}" \
        ${messagebox:+ZANTORIE_TEST_MESSAGEBOX=$messagebox} ${desktop_bpp:+ZANTORIE_DESKTOP_BPP=$desktop_bpp} \
        "$zantorie" --data "$data" --save-dir "$work/save" > "$work/stdout.txt" 2> "$work/stderr.txt"
    exit_code=$?
    set -e
    elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
    echo "ran $frames frames at most in $elapsed_ms ms, exit code $exit_code"
}

# ---- checks ----

expect_exit()
{
    [ "$exit_code" = "$1" ] || { cat "$work/stderr.txt" >&2; e2e_fail "exit code $exit_code, expected $1"; }
}

# The run ended by itself long before its frame limit (frames never run faster than 60 a second).
expect_ended_early()
{
    local limit_ms=$(( frames * 1000 / 60 ))
    [ "$elapsed_ms" -lt $(( limit_ms * 3 / 4 )) ] ||
        e2e_fail "the run took $elapsed_ms ms: it reached its frame limit instead of ending"
}

# The run went on to its frame limit.
expect_ran_to_limit()
{
    [ "$elapsed_ms" -ge $(( frames * 1000 / 60 - 500 )) ] || e2e_fail "the run ended early ($elapsed_ms ms)"
}

e2e_shot()
{
    [ -s "$work/shot_$1.bmp" ] || e2e_fail "no shot of frame $1"
    echo "$work/shot_$1.bmp"
}

# The match options for the run's desktop depth: on 15 and 16 bits a channel keeps 5 or 6 of its 8
# bits, so a tolerance below zt-probe's default 12 is raised to it.
e2e_depth_options()
{
    local raise=0
    case "${desktop_bpp:-}" in 15 | 16) raise=1 ;; esac
    e2e_options=()
    while [ $# -gt 0 ]; do
        if [ "$raise" = 1 ] && [ "$1" = --tolerance ] && [ $# -ge 2 ] && [ "$2" -lt 12 ]; then
            e2e_options+=(--tolerance 12)
            shift 2
        else
            e2e_options+=("$1")
            shift
        fi
    done
}

# expect_match FRAME X Y PICTURE [zt-probe match options]: the shot shows the picture at (X, Y).
expect_match()
{
    local shot
    shot=$(e2e_shot "$1")
    local x=$2 y=$3 picture=$4
    shift 4
    e2e_depth_options "$@"
    "$probe" match "$shot" "$x" "$y" "$data/$picture" ${e2e_options[@]+"${e2e_options[@]}"} ||
        e2e_fail "frame $shot does not show $picture at ($x, $y)"
}

# expect_no_match FRAME X Y PICTURE [options]: the shot does not show the picture there.
expect_no_match()
{
    local shot
    shot=$(e2e_shot "$1")
    local x=$2 y=$3 picture=$4
    shift 4
    if "$probe" match "$shot" "$x" "$y" "$data/$picture" "$@"; then
        e2e_fail "frame $shot shows $picture at ($x, $y)"
    fi
}

# expect_cell FRAME X Y PICTURE CELL [options]: the shot shows cell CELL (0 normal, 1 hover, 2
# pressed, 3 selected, 4 disabled) of a button picture of five cells at (X, Y).
expect_cell()
{
    local frame=$1 x=$2 y=$3 picture=$4 cell=$5
    shift 5
    local size width height
    size=$("$probe" size "$data/$picture") || e2e_fail "cannot read $picture"
    read -r width height _ <<< "$size"
    local h=$(( height / 5 ))
    expect_match "$frame" "$x" "$y" "$picture" --from 0 $(( cell * h )) "$width" "$h" "$@"
}

# expect_differ FRAME1 FRAME2 X Y W H: the region changed between the shots (an animation).
expect_differ()
{
    local a b
    a=$(e2e_shot "$1")
    b=$(e2e_shot "$2")
    "$probe" differ "$a" "$b" "$3" "$4" "$5" "$6" || e2e_fail "frames $1 and $2 are alike in ($3, $4, $5, $6)"
}

# The raw sound the disk audio driver wrote (the mixer's 44100 Hz, 16-bit stereo).
e2e_sound()
{
    [ -s "$work/audio.raw" ] || e2e_fail "no sound was written"
    "$probe" sound "$work/audio.raw" --bits 16 --channels 2 --rate 44100 "$@"
}

# The earliest place in the sound file of something played at a frame. Frames never run faster
# than 60 a second, but the file starts when the device opens and its writer falls behind on a
# busy machine, so the place is taken well before the frame's time.
e2e_sound_time()
{
    awk -v f="$1" 'BEGIN { t = f / 60 * 0.75 - 0.5; printf "%.3f", t < 0 ? 0 : t }'
}

# expect_silent_until FRAME: nothing was heard before the frame (as far as the file tells).
expect_silent_until()
{
    local to
    to=$(e2e_sound_time "$1")
    if e2e_sound --to "$to"; then e2e_fail "sound before frame $1"; fi
}

# expect_sound_from FRAME MIN_SECONDS MAX_SECONDS: a sound is heard from the frame on, and its
# loud part lasts between the two lengths (a short blip, not a tune).
expect_sound_from()
{
    local from out
    from=$(e2e_sound_time "$1")
    out=$(e2e_sound --from "$from") || e2e_fail "no sound after frame $1"
    echo "$out"
    local loud
    loud=$(echo "$out" | awk '{ print $8 }')
    awk -v l="$loud" -v a="$2" -v b="$3" 'BEGIN { exit !(l >= a && l <= b) }' ||
        e2e_fail "the sound after frame $1 is loud for $loud s, not between $2 and $3"
}

# ---- checks over a series of shots ----
# Shots of busy moments may lag a frame or two behind (a frame that skips its drawing keeps the
# picture of the one before), so these look for a picture in any shot of a list.

# shots_between FROM TO STEP: the frame numbers of a series of shots, for shots="...".
shots_between()
{
    seq "$1" "$3" "$2" | tr '\n' ' '
}

# first_match "FRAMES" X Y PICTURE [options]: prints the first frame of the list whose shot shows
# the picture at (X, Y); fails when none does.
first_match()
{
    local frames=$1 x=$2 y=$3 picture=$4 frame
    shift 4
    for frame in $frames; do
        [ -s "$work/shot_$frame.bmp" ] || continue
        if "$probe" match "$work/shot_$frame.bmp" "$x" "$y" "$data/$picture" "$@" > /dev/null; then
            echo "$frame"
            return 0
        fi
    done
    return 1
}

# expect_match_in "FRAMES" X Y PICTURE [options]: some shot of the list shows the picture there.
expect_match_in()
{
    local frames=$1
    first_match "$@" > /dev/null || e2e_fail "no shot of frames $frames shows $4 at ($2, $3)"
}

# ---- the story's log ----

# story_trail LOG: the commands the story ran (ZANTORIE_LOG=1 on the run) as one line per stretch
# of one script: "flow FILE: IDS", "scenario FILE: IDS", and "end" where the story ended.
story_trail()
{
    awk '
        function flush() { if (ids != "") print kind " " file ":" ids; ids = "" }
        /CFlowChartScene::JumpTo\(\) flow file / { flush(); flow = $4; if (kind == "flow") file = flow }
        /CGameModeScene::LoadScenario\(\) scenario / && !/could not/ { flush(); scenario = $3 }
        /CFlowTranslator::RunCommonStep\(\) command / {
            if (kind != "flow" || file != flow) { flush(); kind = "flow"; file = flow }
            ids = ids " " $3
        }
        /CScenarioTranslator::RunCommonStep\(\) command / {
            if (kind != "scenario" || file != scenario) { flush(); kind = "scenario"; file = scenario }
            ids = ids " " $3
        }
        /CFlowChartScene::Update\(\) the story has ended/ { flush(); kind = ""; print "end" }
        END { flush() }
    ' "$1"
}

# expect_alike FRAME1 FRAME2 X Y W H: the region stayed as it was between the shots.
expect_alike()
{
    local a b
    a=$(e2e_shot "$1")
    b=$(e2e_shot "$2")
    if "$probe" differ "$a" "$b" "$3" "$4" "$5" "$6" > /dev/null; then
        e2e_fail "frames $1 and $2 differ in ($3, $4, $5, $6)"
    fi
}

# ---- the story's files ----

# read_list FILE: the command ids of a read list, one line ("save\read\..." files: a count, then
# that many ids, 4 bytes each, little-endian).
read_list()
{
    od -An -v -t d4 "$1" | tr -s ' \n' ' ' | awk '{ n = $1; s = ""; for (i = 2; i <= n + 1; ++i) s = s " " $i; print substr(s, 2) }'
}

# choice_history FILE: the entries of "save\read\selection.sav", one "ID TEXT" a line.
choice_history()
{
    od -An -v -t u1 "$1" | tr -s ' \n' ' ' | awk '{
        i = 1
        while (i + 7 <= NF) {
            id = $i + 256 * $(i + 1) + 65536 * $(i + 2) + 16777216 * $(i + 3)
            len = $(i + 4) + 256 * $(i + 5) + 65536 * $(i + 6)
            text = ""
            for (j = 0; j < len - 1 && i + 8 + j <= NF; ++j) text = text sprintf("%c", $(i + 8 + j))
            print id " " text
            i += 8 + len
        }
    }'
}

# expect_files_loaded: the run's log (ZANTORIE_LOG=1) names no sound or picture it could not load.
expect_files_loaded()
{
    local failed
    failed=$(grep -E 'CWaveSource[A-Za-z]*::Open\(\)|CDIBImage::Load\(\) .* is refused' "$work/stderr.txt" || true)
    [ -z "$failed" ] || e2e_fail "files did not load: $failed"
}
