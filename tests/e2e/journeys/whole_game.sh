# The whole game in one walk (see whole_game.txt): logos, title, menu, the settings, the story with
# a save on the way, the first choice, the counter, the first ending with its credits, the boot
# scene again, the saved slot loaded, the other choice and ending, the CG, replay and anime
# galleries, a replay, the music room, the settings, and quit with the question.
# The data folder has the partial animation pack (so the title offers the anime gallery). The save
# folder holds only one setting: the ending's skip allowed (an ending was once left; the credits
# run for minutes otherwise). The replays are unlocked by playing the story.
export ZANTORIE_LOG=1
frames=7500
counter1=$(shots_between 1516 1568 4) choice1=$(shots_between 1570 1650 10)
counter2=$(shots_between 2628 2688 4) choice2=$(shots_between 2730 2830 10)
shots="90 280 600 780 1240 1330 $counter1 $choice1 1940 2470 $counter2 $choice2 3520 3640 3700 3960 4060 4480 4960 5160"
prepare()
{
    with anime-part
    mkdir -p "$work/save"
    "$(dirname "$probe")/zt-store" set "$work/save/cfg.sav" 2000 100 1=1 2=1 3=1 4=1 6=80 7=100 8=100 \
        9=100 10=100 11=100 12=100 13=100 17=1 || e2e_fail "cannot write the settings"
}
check()
{
    local store
    store="$(dirname "$probe")/zt-store"
    # The two logos; the title's menu (the complete edition's logo, darkened).
    expect_match 90 0 0 obj/a_000_000.bmp
    expect_match 280 0 0 obj/b_000_000.bmp
    expect_cell 600 329 159 obj/c_002_000.bmp 0
    expect_match 600 312 24 obj/c_003_001.bmp --dim 76 --tolerance 6
    # The mouse page with the save screen chosen for the right click.
    expect_cell 780 288 274 obj/i_003_002.bmp 2
    # The save screen over the story: its save header, before and after the save.
    expect_match 1240 292 32 obj/d_001_000.bmp
    expect_match 1330 292 32 obj/d_001_000.bmp
    # The counter, both times: day 01.
    expect_match_in "$counter1" 300 274 obj/j_000_000.bmp --tolerance 24
    expect_match_in "$counter1" 346 274 obj/j_000_001.bmp --tolerance 24
    expect_match_in "$counter2" 300 274 obj/j_000_000.bmp --tolerance 24
    # The choice, both times: its two rows.
    expect_match_in "$choice1" 158 149 obj/h_003_000.bmp --min-alpha 200 --tolerance 24
    expect_match_in "$choice1" 158 187 obj/h_003_001.bmp --min-alpha 200 --tolerance 24
    expect_match_in "$choice2" 158 149 obj/h_003_000.bmp --min-alpha 200 --tolerance 24
    # The credits: their frame over the noise.
    expect_match 1940 0 0 obj/K_002_000.bmp --from 0 0 800 50
    # The load page from the title.
    expect_match 2470 292 32 obj/d_001_001.bmp
    # The CG gallery: the prologue's dusk, the river bank, the movie's still unlocked.
    expect_match 3520 278 23 obj/e_000_000.bmp
    expect_match 3520 8 82 obj/small/bg/bg_002.bmp --from 0 0 144 80
    expect_match 3520 168 82 obj/small/bg/bg_005.bmp --from 0 0 144 80
    expect_match 3520 328 82 obj/small/ev/mov_001.bmp --from 0 0 144 80
    # The replay page: the prologue's scene unlocked, the side story's not; the replay leaves the
    # page and comes back to it.
    expect_match 3640 278 23 obj/e_000_001.bmp
    expect_match 3640 8 82 obj/small/bg/bg_002.bmp
    expect_match 3640 168 82 obj/small/bg/bg_005.bmp
    expect_match 3640 328 82 obj/small/ev/ev_002.bmp
    expect_match 3640 488 82 obj/small/bg/bg_003.bmp
    expect_no_match 3700 278 23 obj/e_000_001.bmp
    expect_match 3960 278 23 obj/e_000_001.bmp
    # The anime page: the first ending's movie unlocked.
    expect_match 4060 8 82 obj/small/ev/mov_001.bmp
    # The music room.
    expect_match 4480 278 23 obj/g_000_000.bmp
    # The screen page: full screen chosen.
    expect_cell 4960 333 186 obj/i_006_000.bmp 2
    # The quit question.
    expect_match 5160 248 213 obj/d_007_000.bmp --from 0 0 304 60
    expect_exit 0
    expect_ended_early
    expect_files_loaded

    # The story: the first pass to the first ending and its credits, the second from the slot
    # to the second ending.
    local trail
    trail=$(story_trail "$work/stderr.txt")
    echo "$trail"
    for stretch in "scenario scr\\prologue.txt: $(seq -s ' ' 2 26)" \
                   "scenario scr\\ending_a.txt: $(seq -s ' ' 2 18)" \
                   'flow cfg\flow\0.txt: 2 10 11 12 13 20 14' 'flow cfg\flow\0.txt: 21 15 16' \
                   "scenario scr\\ending_b.txt: $(seq -s ' ' 2 16)"; do
        grep -qxF "$stretch" <<< "$trail" || e2e_fail "the story did not run: $stretch"
    done
    [ "$(grep -cx end <<< "$trail")" = 2 ] || e2e_fail "the story did not end twice"
    # The sound: voices in the story, music in the music room.
    # (A frame's place in the file lies between its earliest place and its time at 60 a second.)
    e2e_sound --from "$(e2e_sound_time 960)" --to "$(awk 'BEGIN { print 1190 / 60 + 1 }')" || e2e_fail "no sound in the story"
    e2e_sound --from "$(e2e_sound_time 4350)" --to "$(awk 'BEGIN { print 4490 / 60 + 1 }')" ||
        e2e_fail "no sound in the music room"
    # The files: the slot saved with its thumbnail, the read lists, the settings changed.
    "$store" dump "$work/save/save01.sav" > /dev/null || e2e_fail "no slot 1"
    [ -s "$work/save/image01.bmp" ] || e2e_fail "no thumbnail of slot 1"
    for scenario in prologue side ending_a ending_b; do
        [ -s "$work/save/read/scr/$scenario.txt" ] || e2e_fail "no read list for $scenario"
    done
    local settings
    settings=$("$store" dump "$work/save/cfg.sav") || e2e_fail "cannot read cfg.sav"
    for item in '"3": 2,' '"6": 60,' '"14": 4,' '"551": 1,'; do
        grep -q "$item" <<< "$settings" || e2e_fail "cfg.sav lacks $item: $settings"
    done
    grep -q '"0": [1-9]' <<< "$settings" || e2e_fail "cfg.sav does not keep the full screen: $settings"
}
