# The CG gallery from the title's extras menu with some pictures of category 1 seen: unlocked cells
# show their thumbnails with the count seen of the total, locked ones a mosaic without counts; a
# picture opens full screen and steps on; the second page holds the last two entries.
frames=1100
shots="730 790 850 990 1090"
prepare()
{
    # Settings (2000 ints, 100 strings) with the defaults of items 0 to 15 and, seen: CG ids 0
    # (bg_002), 1 and 3 (bg_005 and ev_002 of the three-picture entry), 4 (mov_001), 11 to 13
    # (ev_101 to ev_103), and the first two replays.
    mkdir -p "$work/save"
    "$(dirname "$probe")/zt-store" set "$work/save/cfg.sav" 2000 100 1=1 2=1 3=1 4=1 6=80 7=100 8=100 \
        9=100 10=100 11=100 12=100 13=100 550=1 551=1 553=1 554=1 561=1 562=1 563=1 50=1 51=1 ||
        e2e_fail "cannot write the settings"
}
check()
{
    expect_exit 0
    # Page 1 at rest: the tab, mode and page buttons pressed that show the choice.
    expect_cell 730 240 545 obj/e_003_000.bmp 2
    expect_cell 730 576 545 obj/e_003_011.bmp 2
    expect_cell 730 504 560 obj/e_003_005.bmp 2
    expect_cell 730 532 560 obj/e_003_006.bmp 0
    expect_match 730 278 23 obj/e_000_000.bmp
    # Cell 0 and cell 1 unlocked (their thumbnails above the counts); cell 1 shows 02 of 03.
    expect_match 730 8 82 obj/small/bg/bg_002.bmp --from 0 0 144 80
    expect_match 730 168 82 obj/small/bg/bg_005.bmp --from 0 0 144 80
    expect_match 730 240 168 obj/e_002_000.bmp
    expect_match 730 254 168 obj/e_002_002.bmp
    expect_match 730 269 163 obj/e_002_010.bmp
    expect_match 730 284 168 obj/e_002_000.bmp
    expect_match 730 298 168 obj/e_002_003.bmp
    # Cell 3 locked: its thumbnail as a mosaic, and no counts.
    expect_no_match 730 488 82 obj/small/bg/bg_001.bmp --from 0 0 144 80
    expect_no_match 730 560 168 obj/e_002_000.bmp
    # 7 of the 21 pictures seen: 33 percent, no hundreds digit.
    expect_match 730 156 563 obj/e_005_010.bmp
    expect_match 730 166 563 obj/e_005_010.bmp
    expect_match 730 177 562 obj/e_005_017.bmp
    # The entry's first seen picture full screen, then its second.
    expect_match 790 0 0 bg/bg_005.bmp
    expect_match 850 0 0 ev/ev_002.bmp
    # Page 2: two locked cells, then bare frames.
    expect_cell 990 532 560 obj/e_003_006.bmp 2
    expect_cell 990 504 560 obj/e_003_005.bmp 0
    expect_match 990 320 64 obj/e_001_000.bmp
    expect_no_match 990 8 82 obj/e_001_000.bmp --from 8 18 144 80
    # Back in the title menu.
    expect_cell 1090 348 272 obj/c_002_004.bmp 0
}
