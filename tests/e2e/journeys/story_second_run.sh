# The second play-through of the demo story, with Ctrl held from its start and the settings' skip
# of read text only: the prologue and the side story, read in the first play-through (run here
# first), pass without a click; the choice is taken the other way ("留在这里"); the first ending,
# never read, waits for the player although Ctrl is held; then the ending's credits stand over
# their backgrounds to the ending's music. Afterwards the choice history holds both choices.
export ZANTORIE_LOG=1
frames=2600
first_ending="1250 1300 1350 1390"
credit0=$(shots_between 1775 1975 50)
credit1=$(shots_between 2050 2250 50)
credit2=$(shots_between 2400 2575 25)
before_clicks=$(shots_between 1060 1098 2)
shots="$before_clicks $first_ending $credit0 $credit1 $credit2"

# The first play-through, as journeys/story_to_ending.txt plays it, into the same save folder.
prepare()
{
    local keep_frames=$frames keep_shots=$shots
    frames=2600 shots=""
    e2e_run "$(dirname "${BASH_SOURCE[0]}")/story_to_ending.txt" > /dev/null
    [ "$exit_code" = 0 ] || e2e_fail "the first play-through ended with $exit_code"
    mv "$work/stderr.txt" "$work/first_stderr.txt"
    rm -f "$work/audio.raw"
    frames=$keep_frames shots=$keep_shots
}

# The mean colour of a shot's or a picture's region as three numbers.
region_mean()
{
    local hex
    hex=$("$probe" mean "$1" "$2" "$3" "$4" "$5") || e2e_fail "cannot read $1"
    echo "$((16#${hex:0:2})) $((16#${hex:2:2})) $((16#${hex:4:2}))"
}

# expect_behind_noise REF_FRAME REF_PICTURE FRAME PICTURE: the ending draws a translucent noise
# over its backgrounds, so their pixels never match; but each channel of a region's mean is a
# fixed blend of the background's and the noise's. Taken from the reference shot and background
# (sky and ground), the blend predicts a third band of the reference and the sky of the other
# shot from its background, to within 4.
expect_behind_noise()
{
    local ref="$work/shot_$1.bmp" refpic="$data/$2" shot="$work/shot_$3.bmp" pic="$data/$4"
    local sky="0 60 800 150" ground="0 420 800 100" band="0 250 800 100"
    # shellcheck disable=SC2086
    echo "$(region_mean "$ref" $sky) $(region_mean "$refpic" $sky) $(region_mean "$ref" $ground)" \
         "$(region_mean "$refpic" $ground) $(region_mean "$ref" $band) $(region_mean "$refpic" $band)" \
         "$(region_mean "$shot" $sky) $(region_mean "$pic" $sky)" | awk -v what="$4 behind frame $3" '{
        bad = 0
        for (c = 1; c <= 3; ++c) {
            s1 = $(c); p1 = $(3 + c); s2 = $(6 + c); p2 = $(9 + c)
            if (p1 == p2) { bad = 1; break }
            k = (s1 - s2) / (p1 - p2); o = s1 - k * p1
            if (k < 0.2 || k > 0.8) bad = 1
            d1 = k * $(15 + c) + o - $(12 + c); d2 = k * $(21 + c) + o - $(18 + c)
            if (d1 > 4 || d1 < -4 || d2 > 4 || d2 < -4) bad = 1
        }
        if (bad) { print "FAILED: " what " is not seen through the noise: " $0 > "/dev/stderr"; exit 1 }
    }' || exit 1
}

expected_trail()
{
    echo 'flow cfg\flow\0.txt: 2 3 18 4'
    echo "scenario scr\\prologue.txt: $(seq -s ' ' 2 26)"
    echo 'flow cfg\flow\0.txt: 19 5 6 7 9'
    echo 'flow cfg\flow\side.txt: 6 2'
    echo "scenario scr\\side.txt: $(seq -s ' ' 2 22)"
    echo 'flow cfg\flow\side.txt: 7 3 4 5'
    echo 'flow cfg\flow\0.txt: 2 10 11 12 13 20 14'
    echo "scenario scr\\ending_a.txt: $(seq -s ' ' 2 18)"
    echo 'flow cfg\flow\0.txt: 21 15 16'
}

check()
{
    expect_exit 0
    expect_ran_to_limit
    story_trail "$work/stderr.txt" > "$work/trail.txt"
    expected_trail | diff - "$work/trail.txt" || e2e_fail "the story did not run as its scripts hold it"
    expect_files_loaded

    # Before the first click (frame 1100) the counter already shows: the read lines went by
    # with Ctrl alone.
    expect_match_in "$before_clicks" 346 274 obj/j_000_001.bmp
    # The first ending's first line waits over the fireworks from before frame 1250 to 1390:
    # Ctrl does not pass it.
    expect_match 1250 0 0 ev/ev_002.bmp --from 0 0 800 420
    expect_alike 1250 1390 0 428 800 172

    # The credits at their places over the noise, each over its background: credit 0 over
    # background 0, credit 2 (after the cross-fade that follows credit 1) over background 1.
    expect_match_in "$credit0" 152 224 obj/K_001_000.bmp
    expect_match_in "$credit1" 320 272 obj/K_001_001.bmp
    expect_match_in "$credit2" 200 288 obj/K_001_002.bmp
    local c0 c2
    c0=$(first_match "$credit0" 152 224 obj/K_001_000.bmp)
    c2=$(first_match "$credit2" 200 288 obj/K_001_002.bmp)
    expect_match "$c0" 0 0 obj/K_002_000.bmp --from 0 0 800 50
    expect_behind_noise "$c0" obj/K_000_000.bmp "$c2" obj/K_000_001.bmp
    # The ending's music: from the credits on, far longer than what the first ending played
    # before its sound stopped.
    expect_sound_from 1775 8 60

    # Both choices of the choice point (command 12), the first play-through's first.
    [ "$(choice_history "$work/save/read/selection.sav" | tr '\n' '|')" = '12 obj\h_003_001.bmp|12 obj\h_003_000.bmp|' ] ||
        e2e_fail "the choice history holds: $(choice_history "$work/save/read/selection.sav")"
    [ "$(read_list "$work/save/read/scr/ending_a.txt")" = "$(seq -s ' ' 2 18) 0" ] ||
        e2e_fail "the read list of the first ending is '$(read_list "$work/save/read/scr/ending_a.txt")'"
}
