# The save/load screen opened from the title: only its load page, with no save or load mode
# button; an empty row cannot be picked; its back button and Escape both bring the title menu
# back, and nothing is written to the save folder.
frames=1060
shots="640 700 800 900 1040"
check()
{
    # The load page's header, the back button, and no mode buttons.
    expect_match 640 292 32 obj/d_001_001.bmp
    expect_no_match 640 292 32 obj/d_001_000.bmp
    expect_cell 640 738 545 obj/d_003_008.bmp 0
    expect_no_match 640 738 434 obj/d_003_006.bmp --from 0 0 58 40
    expect_no_match 640 738 480 obj/d_003_007.bmp --from 0 0 58 40
    # The click on the empty row left the page as it was.
    expect_match 700 292 32 obj/d_001_001.bmp
    # Back: the title menu (its settings button), then the load page again, then Escape.
    expect_cell 800 330 326 obj/c_002_008.bmp 0
    expect_match 900 292 32 obj/d_001_001.bmp
    expect_cell 1040 330 326 obj/c_002_008.bmp 0
    expect_exit 0
    expect_ran_to_limit
    local f
    # (save00.sav is the live store, written when the game ends.)
    for f in "$work"/save/save[01][0-9].sav "$work"/save/save20.sav "$work"/save/image*.bmp; do
        [ "$f" = "$work/save/save00.sav" ] && continue
        [ -e "$f" ] && e2e_fail "the title's load screen wrote $f"
    done
    return 0
}
