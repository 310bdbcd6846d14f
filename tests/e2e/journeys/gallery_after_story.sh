# The CG gallery after the demo story has been played to its second ending in the same save folder:
# the pictures the story showed are unlocked (the prologue's dusk, the side story's river bank and
# the second ending's night), the others locked. The gallery is walked with gallery_cg's input.
frames=1100
shots="730 790 850"
input=gallery_cg.txt
prepare()
{
    # The story from the title menu's start button (400, 178), a click every 20 frames at
    # (400, 208) through its lines, the counter and the choice (the second one); it has ended by
    # frame 1300 and the game closes at 1500, writing the settings.
    {
        printf '1 move 20 20\n100 click left\n260 click left\n400 click left\n480 click left\n'
        printf '560 move 400 178\n561 click left\n562 move 400 208\n'
        for frame in $(seq 600 20 1400); do printf '%d click left\n' "$frame"; done
    } > "$work/story_input.txt"
    env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZANTORIE_TEST_FRAMES=1500 ZANTORIE_TEST_INPUT="$work/story_input.txt" \
        "$zantorie" --data "$data" --save-dir "$work/save" > "$work/story_stdout.txt" 2> "$work/story_stderr.txt" ||
        e2e_fail "the story run failed"
}
check()
{
    expect_exit 0
    # Cell 0: the prologue's dusk, 01 of 01.
    expect_match 730 8 82 obj/small/bg/bg_002.bmp --from 0 0 144 80
    expect_match 730 94 168 obj/e_002_001.bmp
    expect_match 730 138 168 obj/e_002_001.bmp
    # Cell 1: the river bank and the night seen, the fireworks not: 02 of 03.
    expect_match 730 168 82 obj/small/bg/bg_005.bmp --from 0 0 144 80
    expect_match 730 254 168 obj/e_002_002.bmp
    expect_match 730 298 168 obj/e_002_003.bmp
    # Cell 2: the second ending shows no movie; locked, no counts.
    expect_no_match 730 328 82 obj/small/ev/mov_001.bmp --from 0 0 144 80
    expect_no_match 730 400 168 obj/e_002_000.bmp
    # 3 of the 21 pictures: 14 percent.
    expect_match 730 156 563 obj/e_005_008.bmp
    expect_match 730 166 563 obj/e_005_011.bmp
    # The entry opens on its first seen picture and steps to the next seen one.
    expect_match 790 0 0 bg/bg_005.bmp
    expect_match 850 0 0 bg/bg_003.bmp
}
