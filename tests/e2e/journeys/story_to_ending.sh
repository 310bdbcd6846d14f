# The demo story from the title's start to its second ending, clicked through line by line: the
# commands run as the scripts hold them, the stage shows the backgrounds and the characters at
# their places (with Aoi's changed look), the text window the names and the lines, the counter
# its digits and the choice its unfolding frame; the disk audio carries the voices and the music;
# afterwards "save\read\" holds the read lists of the scenarios played and the choice taken.
export ZANTORIE_LOG=1
frames=2600
messagebox=yes
prologue=$(shots_between 645 715 5)
three=$(shots_between 890 925 5)
changed=$(shots_between 930 965 5)
side=$(shots_between 980 1080 10)
counter=$(shots_between 1115 1185 10)
choice=$(shots_between 1176 1224 2)
ending=$(shots_between 1250 1330 10)
shots="$prologue 780 $three $changed $side $counter $choice $ending"

# The scripts' commands in the order they run: the first flow chart plays the prologue, calls the
# side flow chart, runs again from its start when the call returns, shows the counter and the
# choice, and takes the choice's second branch to the second ending.
expected_trail()
{
    cat <<'END'
flow cfg\flow\0.txt: 2 3 18 4
END
    echo "scenario scr\\prologue.txt: $(seq -s ' ' 2 26)"
    echo 'flow cfg\flow\0.txt: 19 5 6 7 9'
    echo 'flow cfg\flow\side.txt: 6 2'
    echo "scenario scr\\side.txt: $(seq -s ' ' 2 22)"
    echo 'flow cfg\flow\side.txt: 7 3 4 5'
    echo 'flow cfg\flow\0.txt: 2 10 11 12 13 22 17'
    echo "scenario scr\\ending_b.txt: $(seq -s ' ' 2 16)"
    echo 'flow cfg\flow\0.txt: 23 24'
    echo end
}

# after TIME SECONDS: the time that many seconds later.
after() { awk -v t="$1" -v d="$2" 'BEGIN { print t + d }'; }
# expect_loud_between FROM TO SECONDS WHAT: the sound between the times is loud for that long.
expect_loud_between()
{
    local out loud
    out=$(e2e_sound --from "$1" --to "$2") || e2e_fail "no sound of $4 between $1 s and $2 s"
    loud=$(echo "$out" | awk '{ print $8 }')
    awk -v l="$loud" -v m="$3" 'BEGIN { exit !(l >= m) }' || e2e_fail "$4 is loud for $loud s only: $out"
}

check()
{
    expect_exit 0
    expect_ended_early
    story_trail "$work/stderr.txt" > "$work/trail.txt"
    expected_trail | diff - "$work/trail.txt" || e2e_fail "the story did not run as its scripts hold it"
    expect_files_loaded

    # The prologue: Aoi in the centre (400 wide, so at x 200) over the dusk, smiling.
    expect_match_in "$prologue" 200 0 chara/aoi_01.bmp --from 0 0 400 420
    expect_match_in "$prologue" 350 185 chara/aoi_01.bmp --from 150 185 100 75
    expect_match_in "$prologue" 0 0 bg/bg_002.bmp --from 0 0 800 80
    # Her second line with her name on the plate, then the line without a name: the name plate
    # and the line change, the stage above the window does not; a line grows as it prints.
    expect_differ 675 695 40 442 44 24
    expect_differ 675 695 42 473 300 24
    expect_alike 675 695 0 0 800 420
    expect_differ 665 675 120 473 200 24
    # The window hidden while the music plays alone: Aoi whole down to the bottom edge.
    expect_match 780 200 420 chara/aoi_01.bmp --from 0 420 400 180
    # Kei on the left (x 0), Mio on the right (x 400, seen right of Aoi), Aoi in front.
    expect_match_in "$three" 0 0 chara/kei_01.bmp --from 0 0 190 420
    expect_match_in "$three" 610 0 chara/mio_01.bmp --from 210 0 190 420
    expect_match_in "$three" 200 0 chara/aoi_01.bmp --from 0 0 400 420
    # The same place changed to her surprised look.
    expect_match_in "$changed" 350 185 chara/aoi_02.bmp --from 150 185 100 75
    expect_no_match 900 350 185 chara/aoi_02.bmp --from 150 185 100 75
    # The side story: the river bank at night, Kei and a surprised Mio.
    expect_match_in "$side" 0 0 bg/bg_005.bmp --from 0 0 800 80
    expect_match_in "$side" 0 0 chara/kei_01.bmp --from 0 0 190 420
    expect_match_in "$side" 610 0 chara/mio_02.bmp --from 210 0 190 420
    # The counter: "01" and its suffix.
    expect_match_in "$counter" 300 274 obj/j_000_000.bmp
    expect_match_in "$counter" 346 274 obj/j_000_001.bmp
    expect_match_in "$counter" 392 274 obj/j_000_010.bmp
    # The choice frame (translucent, alpha 225) unfolds from its centre over 16 frames: its left
    # emblem shows once it has unfolded; 8 frames before, its middle is already there but not its
    # ends. Then the two choice pictures (alpha 235) stand in it.
    local unfolded
    unfolded=$(first_match "$choice" 86 164 obj/h_000_001.bmp --from 18 36 48 48 --dim 225 --min-alpha 220 \
               --tolerance 16) || e2e_fail "the choice frame never unfolded in frames $choice"
    local middle=$(( unfolded - 8 ))
    expect_no_match "$middle" 86 164 obj/h_000_001.bmp --from 18 36 48 48 --dim 225 --min-alpha 220 --tolerance 16
    expect_differ "$middle" "$(( unfolded - 20 ))" 300 160 200 60
    expect_match "$(( unfolded + 2 ))" 158 149 obj/h_003_000.bmp --dim 235 --min-alpha 230 --tolerance 20
    expect_match "$(( unfolded + 2 ))" 158 187 obj/h_003_001.bmp --dim 235 --min-alpha 230 --tolerance 20
    # The second ending: Aoi surprised in the night.
    expect_match_in "$ending" 0 0 bg/bg_003.bmp --from 0 0 800 80
    expect_match_in "$ending" 350 185 chara/aoi_02.bmp --from 150 185 100 75

    # The sound: after the start button's blip, the first thing heard is Aoi's voice; her lines
    # are passed, the line without a name (and without a voice) is silent, and then the music
    # comes in and plays alone through the wait. (The file may run a little slower than the
    # frames, so the stretches are taken well inside their places.)
    local blip voice
    blip=$(e2e_sound | awk '{ print $4 }')
    voice=$(e2e_sound --from "$(after "$blip" 0.5)" | awk '{ print $4 }')
    expect_loud_between "$voice" "$(after "$voice" 0.6)" 0.2 "Aoi's voice"
    if e2e_sound --from "$(after "$voice" 0.85)" --to "$(after "$voice" 1.05)" > /dev/null; then
        e2e_fail "no pause between the voices and the music"
    fi
    expect_loud_between "$(after "$voice" 1.8)" "$(after "$voice" 2.9)" 0.4 "the music"

    # The read lists hold every command of the scenarios played, and the end (0).
    for scenario in prologue:26 side:22 ending_b:16; do
        local name=${scenario%:*} last=${scenario#*:} list
        list=$(read_list "$work/save/read/scr/$name.txt") || e2e_fail "no read list for $name"
        [ "$list" = "$(seq -s ' ' 2 "$last") 0" ] || e2e_fail "the read list of $name is '$list'"
    done
    [ ! -e "$work/save/read/scr/ending_a.txt" ] || e2e_fail "the first ending was read"
    # The choice command (id 12) and the picture of the choice taken.
    [ "$(choice_history "$work/save/read/selection.sav")" = '12 obj\h_003_001.bmp' ] ||
        e2e_fail "the choice history holds: $(choice_history "$work/save/read/selection.sav")"
}
