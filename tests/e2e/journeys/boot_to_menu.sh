# Logos -> title -> menu -> quit: every screen shows its pictures, the backdrop moves, the pointer
# lights the button under it, and quitting asks with the dialog and ends the game with 0.
frames=2400
shots="90 240 420 470 540 600 680"
check()
{
    expect_match 90 0 0 obj/a_000_000.bmp
    expect_match 240 0 0 obj/b_000_000.bmp
    # The title: logo and strip over the backdrop at full brightness, which cross-fades on.
    expect_match 420 312 24 obj/c_001_000.bmp
    expect_match 420 0 568 obj/c_001_001.bmp
    expect_match 470 312 24 obj/c_001_000.bmp
    expect_differ 420 470 0 200 300 300
    # The menu: the darkened logo and strip, the five main buttons, nothing of the submenus.
    expect_match 540 312 24 obj/c_001_000.bmp --dim 76 --tolerance 6
    expect_match 540 0 568 obj/c_001_001.bmp --dim 76 --tolerance 6
    expect_cell 540 329 159 obj/c_002_000.bmp 0
    expect_cell 540 329 215 obj/c_002_003.bmp 0
    expect_cell 540 348 272 obj/c_002_004.bmp 0
    expect_cell 540 330 326 obj/c_002_008.bmp 0
    expect_cell 540 317 383 obj/c_002_009.bmp 0
    expect_no_match 540 334 156 obj/c_002_005.bmp --from 0 0 132 40
    # The pointer over load shows its hover cell; start stays normal.
    expect_cell 600 329 215 obj/c_002_003.bmp 1
    expect_no_match 600 329 215 obj/c_002_003.bmp --from 0 0 142 40
    expect_cell 600 329 159 obj/c_002_000.bmp 0
    # The quit question with its yes and no buttons.
    expect_match 680 248 213 obj/d_007_000.bmp --from 0 0 304 60
    expect_match 680 336 280 obj/d_009_000.bmp --from 8 4 48 24
    expect_match 680 416 280 obj/d_009_001.bmp --from 8 4 48 24
    # Yes ends the game at once, with 0.
    expect_exit 0
    expect_ended_early
}
