# Save and load across two runs on one save folder: a new game plays a few lines, saves into slot
# 3 from the story (the panel's settings, the save and load page, the save screen) with a typed
# comment, and closes; the second run loads slot 3 from the title and the story resumes at the
# same line, its stage and text as they were. "save03.sav" holds the live store and the comment,
# "image03.bmp" the stage's pictures as a thumbnail.
frames=2400
shots="1170 1300 1500"
messagebox=yes
store() { "$(dirname "$make_content")/zt-store" dump "$1" || e2e_fail "cannot read $1"; }
check()
{
    # The settings over the story offer saving; the saved row shows the thumbnail and comment.
    expect_cell 1300 326 184 obj/i_007_000.bmp 0
    expect_match 1500 292 32 obj/d_001_000.bmp
    expect_exit 0
    expect_ended_early

    local slot="$work/save/save03.sav" dump
    dump=$(store "$slot")
    local item
    for item in '"0": "cfg\\flow\\side.txt",' '"1": "scr\\side.txt",' '"141": 10,' '"145": 1,' '"150": 1,' \
                '"2": "bg\\bg_005.bmp",' '"4": "chara\\kei_01.bmp",' '"11": "bgm\\bgm07.ogg",' '"50": "河边的约定"'; do
        grep -qF "$item" <<< "$dump" || e2e_fail "save03.sav lacks $item: $dump"
    done
    # It is the live store as the game left it (save00.sav), but for the slot's date and comment.
    local live
    live=$(store "$work/save/save00.sav")
    diff <(grep -vE '"15[0-6]": |"50": "' <<< "$dump") <(grep -vE '"15[0-6]": |"50": "' <<< "$live") ||
        e2e_fail "save03.sav is not the live store"
    # The thumbnail: the small pictures of the background and of the two characters, Kei a quarter
    # left of the centre and Mio a quarter right, over him.
    local thumb="$work/save/image03.bmp" W w h x2 x3
    read -r W _ _ <<< "$("$probe" size "$thumb")"
    [ "$W" = 145 ] || e2e_fail "image03.bmp is $W pixels wide"
    read -r w h _ <<< "$("$probe" size "$data/obj/small/chara/mio_02.bmp")"
    x3=$(( (W - w) / 2 + W / 4 ))
    "$probe" match "$thumb" "$x3" 0 "$data/obj/small/chara/mio_02.bmp" --from 0 0 $(( W - x3 < w ? W - x3 : w )) "$h" ||
        e2e_fail "image03.bmp does not show Mio"
    read -r w h _ <<< "$("$probe" size "$data/obj/small/chara/kei_01.bmp")"
    x2=$(( (W - w) / 2 - W / 4 ))
    "$probe" match "$thumb" $(( x2 < 0 ? 0 : x2 )) 0 "$data/obj/small/chara/kei_01.bmp" \
        --from $(( x2 < 0 ? -x2 : 0 )) 0 $(( x3 - (x2 < 0 ? 0 : x2) )) "$h" || e2e_fail "image03.bmp does not show Kei"
    # The saved row shows that thumbnail.
    "$probe" match "$(e2e_shot 1500)" 104 330 "$thumb" --fraction 0.9 || e2e_fail "the row does not show image03.bmp"

    # The second run loads slot 3 from the title.
    cp "$work/shot_1170.bmp" "$work/saved.bmp"
    frames=900 shots="640 800" messagebox=""
    e2e_run "$here/journeys/saveload_resume_load.txt"
    expect_exit 0
    expect_match 640 292 32 obj/d_001_001.bmp
    "$probe" match "$(e2e_shot 640)" 104 330 "$thumb" --fraction 0.9 || e2e_fail "the load page does not show image03.bmp"
    # The same line on the same stage: the text region and the stage alike, pixel for pixel.
    local resumed
    resumed=$(e2e_shot 800)
    "$probe" match "$resumed" 30 436 "$work/saved.bmp" --from 30 436 550 110 --tolerance 4 --fraction 0.99 ||
        e2e_fail "the story did not resume at the saved line"
    "$probe" match "$resumed" 0 0 "$work/saved.bmp" --from 0 0 800 420 --tolerance 4 --fraction 0.99 ||
        e2e_fail "the story did not resume with the saved stage"
}
